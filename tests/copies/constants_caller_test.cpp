// A program that reads the four constants directly, as a caller of the library may. It is built
// several ways: as a position-independent or a fixed-address program that reaches the constants
// directly, where the linker moves the objects into the program (copy relocations) and the
// library must still construct them there, and with access through the global offset table,
// where they stay in the library. In each the constants hold their texts and are the values the
// library's operations use, before and after a second copy of the library comes and goes.
#include <gtest/gtest.h>

#include <string>

#include "quorvel400.h"
#include "quorvelw400.h"
#include "second_copy.h"

#if !defined(QUORVEL_CALLER_SUITE) || !defined(QUORVEL_CONSTANTS_IN_PROGRAM) || \
    !defined(QUORVEL_COPY_IN_OTHER_DIRECTORY) || !defined(QUORVEL_COPY_WITH_OTHER_NAME)
#error "QUORVEL_CALLER_SUITE (the build's test suite name), QUORVEL_CONSTANTS_IN_PROGRAM (0 or 1)"
#error "and the paths of the two copies must be defined"
#endif

// Each build names its own test suite, so that the builds' tests have names of their own. The
// second macro expands the suite's name before TEST pastes it.
#define QUORVEL_CALLER_TEST(name) QUORVEL_CALLER_TEST_IN(QUORVEL_CALLER_SUITE, name)
#define QUORVEL_CALLER_TEST_IN(suite, name) TEST(suite, name)

namespace {

namespace w = quorvelw400;
namespace n = quorvel400;

w::LocaleString wide(const std::string& ascii) {
  return w::LocaleString(ascii.begin(), ascii.end());
}

// Whether the object lies in this program rather than in a library.
bool inThisProgram(const void* object) {
#if defined(_WIN32)
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      static_cast<LPCWSTR>(object), &module);
  return module != nullptr && module == GetModuleHandleW(nullptr);
#else
  static const int programObject = 0;
  Dl_info objectInfo{}, programInfo{};
  return dladdr(object, &objectInfo) != 0 && dladdr(&programObject, &programInfo) != 0 &&
         objectInfo.dli_fbase == programInfo.dli_fbase;
#endif
}

void expectConstantsAsTheLibraryUsesThem() {
  EXPECT_EQ(w::DEFAULT, wide("DEFAULT"));
  EXPECT_EQ(w::SOURCE, wide("SOURCE"));
  EXPECT_EQ(n::DEFAULT, "DEFAULT");
  EXPECT_EQ(n::SOURCE, "SOURCE");

  // The default entry comes first in the map, before any language key.
  const w::NormalizedLocaleMap wideMap =
      w::normalizeLocales({wide("de_DE"), wide("fr_FR")}, {wide("fr_FR")});
  ASSERT_FALSE(wideMap.empty());
  EXPECT_EQ(wideMap.begin()->first, w::DEFAULT);
  const n::NormalizedLocaleMap narrowMap = n::normalizeLocales({"de_DE", "fr_FR"}, {"fr_FR"});
  ASSERT_FALSE(narrowMap.empty());
  EXPECT_EQ(narrowMap.begin()->first, n::DEFAULT);

  const w::LocaleSet wideWithSource = {w::SOURCE, wide("de_DE")};
  EXPECT_EQ(w::getFallbackForEntity(wide("ja_JP"), {}, wideWithSource, wideWithSource), w::SOURCE);
  const n::LocaleSet narrowWithSource = {n::SOURCE, "de_DE"};
  EXPECT_EQ(n::getFallbackForEntity("ja_JP", {}, narrowWithSource, narrowWithSource), n::SOURCE);
}

// Shows that the build reaches the constants the way it is meant to, so that the test below
// covers that case.
QUORVEL_CALLER_TEST(LiveWhereThisBuildPutsThem) {
  const bool inProgram = QUORVEL_CONSTANTS_IN_PROGRAM != 0;
  EXPECT_EQ(inThisProgram(&w::DEFAULT), inProgram);
  EXPECT_EQ(inThisProgram(&w::SOURCE), inProgram);
  EXPECT_EQ(inThisProgram(&n::DEFAULT), inProgram);
  EXPECT_EQ(inThisProgram(&n::SOURCE), inProgram);
}

QUORVEL_CALLER_TEST(HoldTheirTextsBeforeAndAfterASecondCopy) {
  expectConstantsAsTheLibraryUsesThem();
  for (const char* path : {QUORVEL_COPY_IN_OTHER_DIRECTORY, QUORVEL_COPY_WITH_OTHER_NAME}) {
    SCOPED_TRACE(path);
    {
      const copies::SecondCopy copy(path);
      ASSERT_TRUE(copy.isOpen());
      EXPECT_EQ(copy.faults(), 0);
      expectConstantsAsTheLibraryUsesThem();
    }
    expectConstantsAsTheLibraryUsesThem();
  }
}

}  // namespace
