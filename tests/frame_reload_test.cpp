// Loading, unloading and loading the library again gives the same registry, and a thousand
// load cycles give the same answers and leave the heap as it was.
//
// This program does not link the library: it loads it (dlopen() or LoadLibraryW()), reaches the
// operations under their mangled names (the ABI, as tests/exports/expected_symbols.txt and
// tests/windows/expected_dll_exports.txt list it) and unloads it again. A program that linked
// the library would keep it loaded and unloading would do nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "cli/registry_walk.h"
#include "quorvel400.h"
#include "quorvelw400.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "windows/beside_program.h"
#ifndef QUORVEL_LIBRARY_NAME
#error "QUORVEL_LIBRARY_NAME must name the DLL, which lies beside this program"
#endif
// The mangled code of the wide code unit, wchar_t.
#define QUORVEL_WIDE_UNIT "w"
#else
#include <dlfcn.h>
#ifndef QUORVEL_LIBRARY_PATH
#error "QUORVEL_LIBRARY_PATH must name the built shared library"
#endif
// The mangled code of the wide code unit, char16_t.
#define QUORVEL_WIDE_UNIT "Ds"
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_UNDER_ASAN 1
#endif
#endif
#if !defined(_WIN32)
// Defined by the sanitizer runtimes, whose allocators glibc's statistics do not see, when the
// program is built with one.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
#endif

// The mangled parameter lists of the operations that take one tag, of each width.
#define QUORVEL_WIDE_TAG_PARAMETER                                                       \
  "ERKNSt7__cxx1112basic_stringI" QUORVEL_WIDE_UNIT "St11char_traitsI" QUORVEL_WIDE_UNIT \
  "ESaI" QUORVEL_WIDE_UNIT "EEE"
#define QUORVEL_NARROW_STRING "NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"
#define QUORVEL_NARROW_TAG_PARAMETER "ERK" QUORVEL_NARROW_STRING
// The narrow namespace's prefix and the narrow lookupPriorityOrdinal, which two readers take.
#define QUORVEL_NARROW_NAMESPACE "_ZN10quorvel400"
#define QUORVEL_NARROW_LOOKUP_PRIORITY_ORDINAL \
  QUORVEL_NARROW_NAMESPACE "21lookupPriorityOrdinal" QUORVEL_NARROW_TAG_PARAMETER

namespace {

namespace w = quorvelw400;
namespace n = quorvel400;

w::LocaleString wide(const std::string& ascii) {
  return w::LocaleString(ascii.begin(), ascii.end());
}

#if defined(_WIN32)

// The DLL is found beside this program, as the loader itself would find it.
std::wstring libraryPath() { return quorvel_test::besideThisProgram(QUORVEL_LIBRARY_NAME); }

// Returns whether the DLL is in the process; GetModuleHandleW() takes no reference.
bool isMapped() { return GetModuleHandleW(libraryPath().c_str()) != nullptr; }

// One LoadLibraryW() of the DLL; the destructor frees it.
class OpenedLibrary {
 public:
  OpenedLibrary() : handle_(LoadLibraryW(libraryPath().c_str())) {
    if (handle_ == nullptr) ADD_FAILURE() << "LoadLibraryW: error " << GetLastError();
  }
  ~OpenedLibrary() { close(); }
  OpenedLibrary(const OpenedLibrary&) = delete;
  OpenedLibrary& operator=(const OpenedLibrary&) = delete;

  bool isOpen() const { return handle_ != nullptr; }
  void close() {
    if (handle_ != nullptr && !FreeLibrary(handle_)) {
      ADD_FAILURE() << "FreeLibrary: error " << GetLastError();
    }
    handle_ = nullptr;
  }
  // Returns the export as a T (a function pointer or an object pointer), or null.
  template <typename T>
  T symbol(const char* mangledName) const {
    const FARPROC procedure = GetProcAddress(handle_, mangledName);
    if (procedure == nullptr) {
      ADD_FAILURE() << "GetProcAddress " << mangledName << ": error " << GetLastError();
    }
    // An export is only an address; constants are exported as data, so copy the bits rather
    // than cast between function and object pointers.
    static_assert(sizeof(T) == sizeof(procedure), "an export is one address");
    T address;
    std::memcpy(&address, &procedure, sizeof address);
    return address;
  }

 private:
  HMODULE handle_;
};

#else

// Returns whether the library is in the process; RTLD_NOLOAD loads nothing, but a handle it
// returns holds a reference that must be given back.
bool isMapped() {
  void* handle = dlopen(QUORVEL_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

// One dlopen() of the library; the destructor closes it.
class OpenedLibrary {
 public:
  OpenedLibrary() : handle_(dlopen(QUORVEL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) ADD_FAILURE() << "dlopen: " << dlerror();
  }
  ~OpenedLibrary() { close(); }
  OpenedLibrary(const OpenedLibrary&) = delete;
  OpenedLibrary& operator=(const OpenedLibrary&) = delete;

  bool isOpen() const { return handle_ != nullptr; }
  void close() {
    if (handle_ != nullptr && dlclose(handle_) != 0) ADD_FAILURE() << "dlclose: " << dlerror();
    handle_ = nullptr;
  }
  // Returns the symbol as a T (a function pointer or an object pointer), or null.
  template <typename T>
  T symbol(const char* mangledName) const {
    void* address = dlsym(handle_, mangledName);
    if (address == nullptr) ADD_FAILURE() << "dlsym " << mangledName << ": " << dlerror();
    return reinterpret_cast<T>(address);
  }

 private:
  void* handle_;
};

#endif

// Everything the registry answers, copied out of the library so that it outlives the unload.
struct RegistryContent {
  std::map<w::LocaleString, w::LocaleList> priorityLists;
  std::map<w::LocaleString, int> ordinals;
  std::map<w::LocaleString, w::LocaleString> languages;
  w::LocaleString wideDefault, wideSource;
  n::LocaleString narrowDefault, narrowSource;
  bool narrowSharesOrdinals = true;
};

using WideBoolQuery = bool (*)(const w::LocaleString&);
using WideListQuery = const w::LocaleList* (*)(const w::LocaleString&);
using WideOrdinalQuery = const int* (*)(const w::LocaleString&);
using WideStringQuery = w::LocaleString (*)(const w::LocaleString&);
using NarrowOrdinalQuery = const int* (*)(const n::LocaleString&);
using NarrowBoolQuery = bool (*)(const n::LocaleString&);
using NarrowStringQuery = n::LocaleString (*)(const n::LocaleString&);
using NarrowEntityFallback = n::LocaleString (*)(const n::LocaleString&, const n::LocaleList&,
                                                 const n::LocaleSet&, const n::LocaleSet&);
using NarrowNormalize = n::NormalizedLocaleMap (*)(const n::LocaleSet&, const n::LocaleList&);

// Reads the whole registry through the exported queries, walking it as the tool does.
RegistryContent readRegistry(const OpenedLibrary& library) {
  const auto isKnownLanguage =
      library.symbol<WideBoolQuery>("_ZN11quorvelw40015isKnownLanguage" QUORVEL_WIDE_TAG_PARAMETER);
  const auto lookupPerLangPriorityList = library.symbol<WideListQuery>(
      "_ZN11quorvelw40025lookupPerLangPriorityList" QUORVEL_WIDE_TAG_PARAMETER);
  const auto lookupPriorityOrdinal = library.symbol<WideOrdinalQuery>(
      "_ZN11quorvelw40021lookupPriorityOrdinal" QUORVEL_WIDE_TAG_PARAMETER);
  const auto lookupLanguageForLocale = library.symbol<WideStringQuery>(
      "_ZN11quorvelw40023lookupLanguageForLocale" QUORVEL_WIDE_TAG_PARAMETER);
  const auto narrowLookupPriorityOrdinal =
      library.symbol<NarrowOrdinalQuery>(QUORVEL_NARROW_LOOKUP_PRIORITY_ORDINAL);
  const auto wideDefault =
      library.symbol<const w::LocaleString*>("_ZN11quorvelw4007DEFAULTB5cxx11E");
  const auto wideSource = library.symbol<const w::LocaleString*>("_ZN11quorvelw4006SOURCEB5cxx11E");
  const auto narrowDefault =
      library.symbol<const n::LocaleString*>(QUORVEL_NARROW_NAMESPACE "7DEFAULTB5cxx11E");
  const auto narrowSource =
      library.symbol<const n::LocaleString*>(QUORVEL_NARROW_NAMESPACE "6SOURCEB5cxx11E");
  RegistryContent content;
  if (!isKnownLanguage || !lookupPerLangPriorityList || !lookupPriorityOrdinal ||
      !lookupLanguageForLocale || !narrowLookupPriorityOrdinal || !wideDefault || !wideSource ||
      !narrowDefault || !narrowSource) {
    return content;
  }

  const quorvel_tool::RegistryTags<w::LocaleString> found =
      quorvel_tool::walkRegistry<w::LocaleString>(
          isKnownLanguage,
          [&](const w::LocaleString& language) {
            const w::LocaleList* list = lookupPerLangPriorityList(language);
            return list ? *list : w::LocaleList();
          },
          lookupLanguageForLocale);
  for (const w::LocaleString& language : found.languages) {
    const w::LocaleList* list = lookupPerLangPriorityList(language);
    if (list == nullptr) {
      ADD_FAILURE() << "a known language without a priority list";
      continue;
    }
    content.priorityLists[language] = *list;
  }
  for (const w::LocaleString& tag : found.tags) {
    if (const int* ordinal = lookupPriorityOrdinal(tag)) {
      content.ordinals[tag] = *ordinal;
      const std::string narrowTag(tag.begin(), tag.end());
      if (narrowLookupPriorityOrdinal(narrowTag) != ordinal) content.narrowSharesOrdinals = false;
    }
    const w::LocaleString language = lookupLanguageForLocale(tag);
    if (!language.empty()) content.languages[tag] = language;
  }

  content.wideDefault = *wideDefault;
  content.wideSource = *wideSource;
  content.narrowDefault = *narrowDefault;
  content.narrowSource = *narrowSource;
  return content;
}

TEST(FrameReload, SecondLoadGivesTheSameRegistry) {
  ASSERT_FALSE(isMapped()) << "the test program must not link the library";

  RegistryContent first;
  {
    OpenedLibrary library;
    ASSERT_TRUE(library.isOpen());
    first = readRegistry(library);
  }
  ASSERT_FALSE(isMapped()) << "the library is still loaded, so nothing was unloaded";

  // The content read is the whole registry, not some part of it.
  EXPECT_EQ(first.priorityLists.size(), 75u);
  EXPECT_EQ(first.ordinals.size(), 210u);
  EXPECT_EQ(first.languages.size(), 137u);
  EXPECT_EQ(first.ordinals[wide("af")], 0);
  EXPECT_EQ(first.ordinals[wide("en_US")], 46);
  EXPECT_EQ(first.ordinals[wide("zh")], 220);
  EXPECT_EQ(first.ordinals[wide("zu_ZA")], 222);
  EXPECT_EQ(first.languages[wide("no_NO")], wide("no"));
  EXPECT_EQ(first.priorityLists[wide("no")],
            (w::LocaleList{wide("no_NO"), wide("nb"), wide("nb_NO")}));
  EXPECT_EQ(first.wideDefault, wide("DEFAULT"));
  EXPECT_EQ(first.wideSource, wide("SOURCE"));
  EXPECT_EQ(first.narrowDefault, "DEFAULT");
  EXPECT_EQ(first.narrowSource, "SOURCE");
  EXPECT_TRUE(first.narrowSharesOrdinals);

  OpenedLibrary again;
  ASSERT_TRUE(again.isOpen());
  const RegistryContent second = readRegistry(again);
  EXPECT_TRUE(second.priorityLists == first.priorityLists);
  EXPECT_TRUE(second.ordinals == first.ordinals);
  EXPECT_TRUE(second.languages == first.languages);
  EXPECT_EQ(second.wideDefault, first.wideDefault);
  EXPECT_EQ(second.wideSource, first.wideSource);
  EXPECT_EQ(second.narrowDefault, first.narrowDefault);
  EXPECT_EQ(second.narrowSource, first.narrowSource);
  EXPECT_TRUE(second.narrowSharesOrdinals);
  again.close();
  EXPECT_FALSE(isMapped());
}

// What a fresh load answers: whether en_US is known, asked of each family before anything else,
// then answers that pass through canonicalization, fallback and normalization.
struct FirstAnswers {
  bool wideKnowsEnUs = false;
  bool narrowKnowsEnUs = false;
  int enUsOrdinal = -1;
  n::LocaleString canonical;
  n::LocaleString served;
  n::NormalizedLocaleMap map;

  bool operator==(const FirstAnswers& other) const {
    return wideKnowsEnUs == other.wideKnowsEnUs && narrowKnowsEnUs == other.narrowKnowsEnUs &&
           enUsOrdinal == other.enUsOrdinal && canonical == other.canonical &&
           served == other.served && map == other.map;
  }
};

FirstAnswers askFirst(const OpenedLibrary& library) {
  const auto wideIsKnownLocale =
      library.symbol<WideBoolQuery>("_ZN11quorvelw40013isKnownLocale" QUORVEL_WIDE_TAG_PARAMETER);
  const auto isKnownLocale = library.symbol<NarrowBoolQuery>(
      QUORVEL_NARROW_NAMESPACE "13isKnownLocale" QUORVEL_NARROW_TAG_PARAMETER);
  const auto lookupPriorityOrdinal =
      library.symbol<NarrowOrdinalQuery>(QUORVEL_NARROW_LOOKUP_PRIORITY_ORDINAL);
  const auto canonicalize = library.symbol<NarrowStringQuery>(
      QUORVEL_NARROW_NAMESPACE "12canonicalize" QUORVEL_NARROW_TAG_PARAMETER);
  // The tag parameter, then the list and the two sets as back-references to its parts.
  const auto getFallbackForEntity = library.symbol<NarrowEntityFallback>(
      QUORVEL_NARROW_NAMESPACE "20getFallbackForEntity" QUORVEL_NARROW_TAG_PARAMETER
                               "RKNS0_4listIS5_SaIS5_EEERKSt3setIS5_St4lessIS5_ES9_ESI_");
  const auto normalizeLocales = library.symbol<NarrowNormalize>(
      QUORVEL_NARROW_NAMESPACE "16normalizeLocalesERKSt3setI" QUORVEL_NARROW_STRING
                               "St4lessIS6_ESaIS6_EERKNS1_4listIS6_S9_EE");
  FirstAnswers answers;
  if (!wideIsKnownLocale || !isKnownLocale || !lookupPriorityOrdinal || !canonicalize ||
      !getFallbackForEntity || !normalizeLocales) {
    return answers;
  }
  answers.wideKnowsEnUs = wideIsKnownLocale(wide("en_US"));
  answers.narrowKnowsEnUs = isKnownLocale("en_US");
  const int* ordinal = lookupPriorityOrdinal("en_US");
  answers.enUsOrdinal = ordinal ? *ordinal : -1;
  answers.canonical = canonicalize("EN-nz");
  const n::LocaleSet available = {"de_DE", "en_GB", "en_US", "fr_FR"};
  const n::LocaleList preferences = {"fr_FR"};
  answers.served = getFallbackForEntity(answers.canonical, preferences, available, available);
  answers.map = normalizeLocales(available, preferences);
  return answers;
}

// Returns the bytes the heap holds now, or -1 where the figure cannot tell a leak.
long long liveHeapBytes() {
#if defined(QUORVEL_UNDER_ASAN)
  // AddressSanitizer's __cxa_atexit registers a handler of its own with the program for every
  // destructor a load registers, and those stay until exit, so the heap grows with every cycle
  // whatever the library does. LeakSanitizer finds that build's leaks at exit instead: what an
  // unload failed to free is unreachable once the library's memory is gone.
  return -1;
#endif
#if !defined(_WIN32)
  if (&__sanitizer_get_current_allocated_bytes != nullptr) {
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
  }
#endif
#if defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
#else
  return -1;
#endif
}

TEST(FrameReload, ThousandLoadCyclesGiveTheSameAnswersAndKeepTheHeap) {
  constexpr int kCycles = 1000;
  // The loader's own first-time allocations are made by then.
  constexpr int kWarmUpCycles = 10;
  // Less than one small string per cycle over the cycles after the warm-up.
  constexpr long long kMostHeapGrowth = 8 * (kCycles - kWarmUpCycles);

  FirstAnswers first;
  RegistryContent firstRegistry;
  long long heapAfterWarmUp = -1;
  int differing = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    {
      OpenedLibrary library;
      ASSERT_TRUE(library.isOpen()) << "cycle " << cycle;
      const FirstAnswers answers = askFirst(library);
      if (cycle == 0) {
        first = answers;
        firstRegistry = readRegistry(library);
      } else if (!(answers == first) && ++differing <= 5) {
        ADD_FAILURE() << "cycle " << cycle << " answers unlike the first load";
      }
      if (cycle == kCycles - 1) {
        const RegistryContent lastRegistry = readRegistry(library);
        EXPECT_TRUE(lastRegistry.priorityLists == firstRegistry.priorityLists);
        EXPECT_TRUE(lastRegistry.ordinals == firstRegistry.ordinals);
        EXPECT_TRUE(lastRegistry.languages == firstRegistry.languages);
      }
    }
    ASSERT_FALSE(isMapped()) << "cycle " << cycle << " left the library loaded";
    if (cycle == kWarmUpCycles - 1) heapAfterWarmUp = liveHeapBytes();
  }
  EXPECT_EQ(differing, 0) << "cycles whose answers differ from the first load's";

  // The first load's answers are the right ones, so the same answers are right every time.
  EXPECT_TRUE(first.wideKnowsEnUs);
  EXPECT_TRUE(first.narrowKnowsEnUs);
  EXPECT_EQ(first.enUsOrdinal, 46);
  EXPECT_EQ(first.canonical, "en_NZ");
  EXPECT_EQ(first.served, "en_US");
  EXPECT_EQ(
      first.map,
      (n::NormalizedLocaleMap{
          {"DEFAULT", {"fr_FR"}}, {"de", {"de_DE"}}, {"en", {"en_US"}}, {"en_GB", {"en_GB"}}}));
  EXPECT_EQ(firstRegistry.ordinals.size(), 210u);

  const long long heapAtEnd = liveHeapBytes();
  if (heapAtEnd >= 0) {
    EXPECT_LE(heapAtEnd - heapAfterWarmUp, kMostHeapGrowth)
        << "the heap grew from " << heapAfterWarmUp << " to " << heapAtEnd << " bytes over "
        << kCycles - kWarmUpCycles << " load cycles";
    std::printf("%d load cycles; live heap after cycle %d: %lld bytes, at the end: %lld bytes\n",
                kCycles, kWarmUpCycles, heapAfterWarmUp, heapAtEnd);
  } else {
    std::printf("%d load cycles; live heap not measured in this build\n", kCycles);
  }
}

}  // namespace
