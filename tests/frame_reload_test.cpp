// Loading, unloading and loading the library again gives the same registry.
//
// This program does not link the library: it loads it (dlopen() or LoadLibraryW()), reaches the
// operations under their mangled names (the ABI, as tests/exports/expected_symbols.txt and
// tests/windows/expected_dll_exports.txt list it) and unloads it again. A program that linked
// the library would keep it loaded and unloading would do nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "quorvel400.h"
#include "quorvelw400.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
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

// The mangled parameter list of the wide operations that take one tag.
#define QUORVEL_WIDE_TAG_PARAMETER                                                       \
  "ERKNSt7__cxx1112basic_stringI" QUORVEL_WIDE_UNIT "St11char_traitsI" QUORVEL_WIDE_UNIT \
  "ESaI" QUORVEL_WIDE_UNIT "EEE"

namespace {

namespace w = quorvelw400;
namespace n = quorvel400;

w::LocaleString wide(const std::string& ascii) {
  return w::LocaleString(ascii.begin(), ascii.end());
}

#if defined(_WIN32)

// The DLL is found beside this program, as the loader itself would find it.
std::wstring libraryPath() {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::wstring path(buffer, length > 0 && length < MAX_PATH ? length : 0);
  path.erase(path.find_last_of(L"\\/") + 1);
  const std::string name = QUORVEL_LIBRARY_NAME;
  return path + std::wstring(name.begin(), name.end());
}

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

// Reads the whole registry through the exported queries. There is no way to list it, so the
// languages are found by asking for every code of two and three letters and then following the
// priority lists, which reach the languages written like locales (zh_CN, zh_TW) as well.
RegistryContent readRegistry(const OpenedLibrary& library) {
  const auto isKnownLanguage =
      library.symbol<WideBoolQuery>("_ZN11quorvelw40015isKnownLanguage" QUORVEL_WIDE_TAG_PARAMETER);
  const auto lookupPerLangPriorityList = library.symbol<WideListQuery>(
      "_ZN11quorvelw40025lookupPerLangPriorityList" QUORVEL_WIDE_TAG_PARAMETER);
  const auto lookupPriorityOrdinal = library.symbol<WideOrdinalQuery>(
      "_ZN11quorvelw40021lookupPriorityOrdinal" QUORVEL_WIDE_TAG_PARAMETER);
  const auto lookupLanguageForLocale = library.symbol<WideStringQuery>(
      "_ZN11quorvelw40023lookupLanguageForLocale" QUORVEL_WIDE_TAG_PARAMETER);
  const auto narrowLookupPriorityOrdinal = library.symbol<NarrowOrdinalQuery>(
      "_ZN10quorvel40021lookupPriorityOrdinalERKNSt7__cxx1112basic_stringIcSt11char_"
      "traitsIcESaIcEEE");
  const auto wideDefault =
      library.symbol<const w::LocaleString*>("_ZN11quorvelw4007DEFAULTB5cxx11E");
  const auto wideSource = library.symbol<const w::LocaleString*>("_ZN11quorvelw4006SOURCEB5cxx11E");
  const auto narrowDefault =
      library.symbol<const n::LocaleString*>("_ZN10quorvel4007DEFAULTB5cxx11E");
  const auto narrowSource =
      library.symbol<const n::LocaleString*>("_ZN10quorvel4006SOURCEB5cxx11E");
  RegistryContent content;
  if (!isKnownLanguage || !lookupPerLangPriorityList || !lookupPriorityOrdinal ||
      !lookupLanguageForLocale || !narrowLookupPriorityOrdinal || !wideDefault || !wideSource ||
      !narrowDefault || !narrowSource) {
    return content;
  }

  std::map<w::LocaleString, bool> pending;  // languages found, and whether they were expanded
  for (char first = 'a'; first <= 'z'; ++first) {
    for (char second = 'a'; second <= 'z'; ++second) {
      const w::LocaleString pair = wide({first, second});
      if (isKnownLanguage(pair)) pending.emplace(pair, false);
      for (char third = 'a'; third <= 'z'; ++third) {
        const w::LocaleString triple = wide({first, second, third});
        if (isKnownLanguage(triple)) pending.emplace(triple, false);
      }
    }
  }
  auto record = [&](const w::LocaleString& tag) {
    if (const int* ordinal = lookupPriorityOrdinal(tag)) {
      content.ordinals[tag] = *ordinal;
      const std::string narrowTag(tag.begin(), tag.end());
      if (narrowLookupPriorityOrdinal(narrowTag) != ordinal) content.narrowSharesOrdinals = false;
    }
    const w::LocaleString language = lookupLanguageForLocale(tag);
    if (!language.empty()) content.languages[tag] = language;
    if (isKnownLanguage(tag)) pending.emplace(tag, false);
  };
  for (bool expanded = true; expanded;) {
    expanded = false;
    for (auto& [language, done] : pending) {
      if (done) continue;
      done = expanded = true;
      const w::LocaleList* list = lookupPerLangPriorityList(language);
      if (list == nullptr) {
        ADD_FAILURE() << "a known language without a priority list";
        continue;
      }
      content.priorityLists[language] = *list;
      record(language);
      for (const w::LocaleString& tag : *list) record(tag);
      break;  // the map may have grown: walk it again from the start
    }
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

}  // namespace
