// A second copy of the library, loaded by path beside the one the test program links, and the
// few of its exports the tests ask it directly.
#ifndef QUORVEL_TESTS_COPIES_SECOND_COPY_H
#define QUORVEL_TESTS_COPIES_SECOND_COPY_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "quorvel400.h"
#include "quorvelw400.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "../windows/beside_program.h"
#else
#include <dlfcn.h>
#endif

namespace copies {

// Mangled names of the exports a test reads from the second copy.
constexpr const char* kWideDefault = "_ZN11quorvelw4007DEFAULTB5cxx11E";
constexpr const char* kNarrowDefault = "_ZN10quorvel4007DEFAULTB5cxx11E";
constexpr const char* kNarrowSource = "_ZN10quorvel4006SOURCEB5cxx11E";
constexpr const char* kNarrowLookupPriorityOrdinal =
    "_ZN10quorvel40021lookupPriorityOrdinalERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE";
constexpr const char* kNarrowNormalizeLocales =
    "_ZN10quorvel40016normalizeLocalesERKSt3setINSt7__cxx1112basic_stringIcSt11char_"
    "traitsIcESaIcEEESt4lessIS6_ESaIS6_EERKNS1_4listIS6_S9_EE";

using NarrowOrdinalQuery = const int* (*)(const quorvel400::LocaleString&);
using NarrowNormalize = quorvel400::NormalizedLocaleMap (*)(const quorvel400::LocaleSet&,
                                                            const quorvel400::LocaleList&);

// One load of a copy of the library; the destructor unloads it. On Windows the path is relative
// to the directory of the test program (written with '/'), elsewhere it is the file's path.
class SecondCopy {
 public:
  explicit SecondCopy(const std::string& path) {
#if defined(_WIN32)
    std::wstring file = quorvel_test::besideThisProgram(path);
    for (wchar_t& c : file) {
      if (c == L'/') c = L'\\';
    }
    handle_ = LoadLibraryW(file.c_str());
    if (handle_ == nullptr) ADD_FAILURE() << "LoadLibraryW " << path << ": " << GetLastError();
#else
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) ADD_FAILURE() << "dlopen: " << dlerror();
#endif
  }
  ~SecondCopy() {
    if (handle_ == nullptr) return;
#if defined(_WIN32)
    if (!FreeLibrary(handle_)) ADD_FAILURE() << "FreeLibrary: " << GetLastError();
#else
    if (dlclose(handle_) != 0) ADD_FAILURE() << "dlclose: " << dlerror();
#endif
  }
  SecondCopy(const SecondCopy&) = delete;
  SecondCopy& operator=(const SecondCopy&) = delete;

  bool isOpen() const { return handle_ != nullptr; }

  // The export as a T (an object or a function pointer), or null.
  template <typename T>
  T symbol(const char* mangledName) const {
    if (handle_ == nullptr) return nullptr;
#if defined(_WIN32)
    const FARPROC address = GetProcAddress(handle_, mangledName);
#else
    void* address = dlsym(handle_, mangledName);
#endif
    if (address == nullptr) ADD_FAILURE() << "no export " << mangledName;
    // Constants are exported as data, so copy the address rather than cast between function
    // and object pointers.
    static_assert(sizeof(T) == sizeof address, "an export is one address");
    T typed;
    std::memcpy(&typed, &address, sizeof typed);
    return typed;
  }

  // The number of ways in which this copy's own constants, its registry and a map it builds
  // differ from what they must be: 0 when the copy works and is not the linked copy.
  int faults() const {
    const auto* wideDefault = symbol<const quorvelw400::LocaleString*>(kWideDefault);
    const auto* narrowDefault = symbol<const quorvel400::LocaleString*>(kNarrowDefault);
    const auto* narrowSource = symbol<const quorvel400::LocaleString*>(kNarrowSource);
    const auto lookupPriorityOrdinal = symbol<NarrowOrdinalQuery>(kNarrowLookupPriorityOrdinal);
    const auto normalize = symbol<NarrowNormalize>(kNarrowNormalizeLocales);
    if (!wideDefault || !narrowDefault || !narrowSource || !lookupPriorityOrdinal || !normalize) {
      return 1;
    }
    int faults = 0;
    // A registry of its own: the same ordinal, at another address than the linked copy's.
    const int* ordinal = lookupPriorityOrdinal("en_US");
    if (ordinal == nullptr || *ordinal != 46 ||
        ordinal == quorvel400::lookupPriorityOrdinal("en_US")) {
      ++faults;
    }
    const std::string text = "DEFAULT";
    if (*wideDefault != quorvelw400::LocaleString(text.begin(), text.end())) ++faults;
    if (*narrowDefault != text) ++faults;
    if (*narrowSource != "SOURCE") ++faults;
    const quorvel400::NormalizedLocaleMap map = normalize({"de_DE", "fr_FR"}, {"fr_FR"});
    if (map != quorvel400::NormalizedLocaleMap{{"DEFAULT", {"fr_FR"}}, {"de", {"de_DE"}}}) {
      ++faults;
    }
    return faults;
  }

 private:
#if defined(_WIN32)
  HMODULE handle_ = nullptr;
#else
  void* handle_ = nullptr;
#endif
};

}  // namespace copies

#endif  // QUORVEL_TESTS_COPIES_SECOND_COPY_H
