// Load cost: dlopen, one call and dlclose of the library against an empty C++ library, and the
// heap allocations made while the library loads against the nodes its tables need.
//
// This is a binary of its own: the main benchmark binary links the library, so a dlopen there
// would only count a reference to the copy already loaded.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <list>
#include <map>
#include <set>
#include <string>

#include "allocation_hook.h"
#include "quorvelw400.h"

namespace {

namespace w = quorvelw400;

// The functions are looked up by their mangled names, as a plugin host would.
constexpr const char* kIsEmptyTag =
    "_ZN19quorvel_bench_empty10isEmptyTagERKNSt7__cxx1112basic_stringIDsSt11char_"
    "traitsIDsESaIDsEEE";
constexpr const char* kIsKnownLocale =
    "_ZN11quorvelw40013isKnownLocaleERKNSt7__cxx1112basic_stringIDsSt11char_traitsIDsESaIDsEEE";
constexpr const char* kIsKnownLanguage =
    "_ZN11quorvelw40015isKnownLanguageERKNSt7__cxx1112basic_stringIDsSt11char_traitsIDsESaIDsEEE";
constexpr const char* kLookupPerLangPriorityList =
    "_ZN11quorvelw40025lookupPerLangPriorityListERKNSt7__cxx1112basic_stringIDsSt11char_"
    "traitsIDsESaIDsEEE";

using TagPredicate = bool (*)(const w::LocaleString&);
using ListLookup = const w::LocaleList* (*)(const w::LocaleString&);

template <typename Fn>
Fn symbol(void* library, const char* name) {
  return reinterpret_cast<Fn>(dlsym(library, name));
}

bool isLoaded(const char* path) {
  void* library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (library != nullptr) dlclose(library);
  return library != nullptr;
}

void loadCallClose(benchmark::State& state, const char* path, const char* function) {
  const w::LocaleString tag = u"en_US";
  for (auto _ : state) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      state.SkipWithError(dlerror());
      return;
    }
    const auto call = symbol<TagPredicate>(library, function);
    if (call == nullptr) {
      state.SkipWithError(dlerror());
      dlclose(library);
      return;
    }
    bool answer = call(tag);
    benchmark::DoNotOptimize(answer);
    dlclose(library);
  }
  // A library the loader cannot unload (a unique symbol marks it so) would make every
  // iteration after the first a reference count.
  if (isLoaded(path)) state.SkipWithError("the library stayed loaded after dlclose");

  const quorvel_test::AllocationCount before = quorvel_test::allocationsSoFar();
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  const quorvel_test::AllocationCount after = quorvel_test::allocationsSoFar();
  state.counters["load_allocs"] = static_cast<double>(after.calls - before.calls);
  state.counters["load_bytes"] = static_cast<double>(after.bytes - before.bytes);
  if (function == kIsKnownLocale) {
    // What the tables need: one node per entry of each of the three tables and one per element
    // of every priority list, enumerated through the library's own queries.
    const auto isKnownLocale = symbol<TagPredicate>(library, kIsKnownLocale);
    const auto isKnownLanguage = symbol<TagPredicate>(library, kIsKnownLanguage);
    const auto lookupList = symbol<ListLookup>(library, kLookupPerLangPriorityList);
    std::set<w::LocaleString> languages;
    w::LocaleString code;
    for (std::size_t length = 2; length <= 3; ++length) {
      code.assign(length, u'a');
      for (;;) {
        if (isKnownLanguage(code)) languages.insert(code);
        std::size_t i = length;
        while (i > 0 && code[i - 1] == u'z') code[--i] = u'a';
        if (i == 0) break;
        ++code[i - 1];
      }
    }
    std::set<w::LocaleString> locales, ordinalTags;
    std::size_t listNodes = 0;
    for (const w::LocaleString& language : std::set<w::LocaleString>(languages)) {
      ordinalTags.insert(language);
      for (const w::LocaleString& tag : *lookupList(language)) {
        ordinalTags.insert(tag);
        if (isKnownLocale(tag)) locales.insert(tag);
        if (isKnownLanguage(tag)) languages.insert(tag);
      }
    }
    for (const w::LocaleString& language : languages) listNodes += lookupList(language)->size();
    state.counters["locales"] = static_cast<double>(locales.size());
    state.counters["languages"] = static_cast<double>(languages.size());
    state.counters["ordinal_tags"] = static_cast<double>(ordinalTags.size());
    state.counters["list_nodes"] = static_cast<double>(listNodes);
    state.counters["needed_allocs"] =
        static_cast<double>(locales.size() + languages.size() + ordinalTags.size() + listNodes);
    // The node types are libstdc++'s own; its debug mode wraps the containers in others.
#if defined(__GLIBCXX__) && !defined(_GLIBCXX_DEBUG)
    using LocaleNode = std::_Rb_tree_node<std::pair<const w::LocaleString, w::LocaleString>>;
    using LanguageNode = std::_Rb_tree_node<std::pair<const w::LocaleString, w::LocaleList>>;
    using OrdinalNode = std::_Rb_tree_node<std::pair<const w::LocaleString, int>>;
    using ListNode = std::_List_node<w::LocaleString>;
    state.counters["needed_bytes"] = static_cast<double>(
        locales.size() * sizeof(LocaleNode) + languages.size() * sizeof(LanguageNode) +
        ordinalTags.size() * sizeof(OrdinalNode) + listNodes * sizeof(ListNode));
#endif
  }
  dlclose(library);
}

void BM_LoadEmpty(benchmark::State& state) {
  loadCallClose(state, QUORVEL_BENCH_EMPTY_LIBRARY, kIsEmptyTag);
}
void BM_LoadLibrary(benchmark::State& state) {
  loadCallClose(state, QUORVEL_BENCH_LIBRARY, kIsKnownLocale);
}

}  // namespace

BENCHMARK(BM_LoadEmpty)->Name("L/dlopen+call+dlclose/empty");
BENCHMARK(BM_LoadLibrary)->Name("L/dlopen+call+dlclose/quorvel");

BENCHMARK_MAIN();
