// Listing the registry through its public queries, which answer questions about single tags
// only. One walk for every caller: the tool, the tests (some of which reach the library through
// loaded symbols rather than by linking it) and the benchmarks, in either width.
#ifndef QUORVEL_TOOLS_REGISTRY_WALK_H
#define QUORVEL_TOOLS_REGISTRY_WALK_H

#include <cstddef>
#include <set>
#include <vector>

namespace quorvel_tool {

// What the walk finds, in the registry's key order.
template <typename String>
struct RegistryTags {
  std::set<String> languages;  // every tag that isKnownLanguage accepts
  std::set<String> tags;       // the languages and every element of their priority lists
};

namespace detail {

// Calls `visit` with every string of `length` units from [first, last].
template <typename String, typename Visit>
void forEachCode(std::size_t length, char first, char last, Visit visit) {
  using Unit = typename String::value_type;
  String code(length, static_cast<Unit>(first));
  for (;;) {
    visit(code);
    std::size_t i = length;
    while (i > 0 && code[i - 1] == static_cast<Unit>(last)) code[--i] = static_cast<Unit>(first);
    if (i == 0) return;
    ++code[i - 1];
  }
}

}  // namespace detail

// Registry tags have two forms: a language code of two or three lower-case letters, and a
// locale written as such a code, "_" and two upper-case letters; a few languages (zh_CN, zh_TW)
// have the second form. The walk therefore
//   1. asks `isKnownLanguage` about every code of two and three letters (18,252 questions), and
//      about every two-letter code with every region (456,976 questions);
//   2. then follows the registry's own links from each language found: every element of its
//      priority list that is a language, and the language of every element that is a locale.
// Step 2 reaches the three-letter languages written like locales that step 1 leaves out (the
// full space would be 11.9 million questions), as long as a priority list or a locale leads to
// them, which is how the registry ties its languages together.
//
// The queries are callables of the width of `String`: `isKnownLanguage(tag)` -> bool,
// `priorityList(language)` -> a range of tags, empty for a tag that is no language, and
// `languageOfLocale(tag)` -> the language of a registered locale, else empty.
template <typename String, typename IsKnownLanguage, typename PriorityList,
          typename LanguageOfLocale>
RegistryTags<String> walkRegistry(IsKnownLanguage isKnownLanguage, PriorityList priorityList,
                                  LanguageOfLocale languageOfLocale) {
  using Unit = typename String::value_type;
  RegistryTags<String> found;
  std::vector<String> unexplored;
  const auto ask = [&](const String& tag) {
    if (isKnownLanguage(tag) && found.languages.insert(tag).second) unexplored.push_back(tag);
  };

  detail::forEachCode<String>(2, 'a', 'z', ask);
  detail::forEachCode<String>(3, 'a', 'z', ask);
  const String separator(1, static_cast<Unit>('_'));
  detail::forEachCode<String>(2, 'a', 'z', [&](const String& language) {
    const String prefix = language + separator;
    detail::forEachCode<String>(2, 'A', 'Z', [&](const String& region) { ask(prefix + region); });
  });

  while (!unexplored.empty()) {
    const String language = unexplored.back();
    unexplored.pop_back();
    for (const String& element : priorityList(language)) {
      found.tags.insert(element);
      ask(element);
      const String ownLanguage = languageOfLocale(element);
      if (!ownLanguage.empty()) ask(ownLanguage);
    }
  }
  found.tags.insert(found.languages.begin(), found.languages.end());
  return found;
}

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REGISTRY_WALK_H
