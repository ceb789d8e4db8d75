#include "registry_scan.h"

#include <vector>

#include "quorvel400.h"

namespace quorvel_tool {
namespace {

namespace q = quorvel400;

void addIfLanguage(const std::string& tag, std::set<std::string>& languages,
                   std::vector<std::string>& unexplored) {
  if (q::isKnownLanguage(tag) && languages.insert(tag).second) unexplored.push_back(tag);
}

// Calls `visit` with every string of `length` characters from [first, last].
template <typename Visit>
void forEachCode(std::size_t length, char first, char last, Visit visit) {
  std::string code(length, first);
  for (;;) {
    visit(code);
    std::size_t i = length;
    while (i > 0 && code[i - 1] == last) code[--i] = first;
    if (i == 0) return;
    ++code[i - 1];
  }
}

}  // namespace

// The library offers no way to list its registry, only questions about single tags, so the
// languages are found by asking. Registry tags have two forms: a language code of two or three
// lower-case letters, and a locale written as such a code, "_" and two upper-case letters; a
// few languages (zh_CN, zh_TW) have the second form. The scan therefore
//   1. asks isKnownLanguage about every code of two and three letters (18,252 questions), and
//      about every two-letter code with every region (456,976 questions; the whole scan takes
//      some 20 ms);
//   2. then follows the registry's own links from each language found: every element of its
//      priority list that is a language, and the language of every element that is a locale.
// Step 2 reaches the three-letter languages written like locales that step 1 leaves out (the
// full space would be 11.9 million questions), as long as a priority list or a locale leads to
// them, which is how the registry ties its languages together.
std::set<std::string> registeredLanguages() {
  std::set<std::string> languages;
  std::vector<std::string> unexplored;
  const auto ask = [&](const std::string& tag) { addIfLanguage(tag, languages, unexplored); };

  forEachCode(2, 'a', 'z', ask);
  forEachCode(3, 'a', 'z', ask);
  forEachCode(2, 'a', 'z', [&](const std::string& language) {
    forEachCode(2, 'A', 'Z', [&](const std::string& region) { ask(language + "_" + region); });
  });

  while (!unexplored.empty()) {
    const std::string language = unexplored.back();
    unexplored.pop_back();
    for (const auto& element : q::lookupPerLangPriorityList(language)) {
      ask(element);
      const std::string ownLanguage = q::lookupLanguageForLocale(element);
      if (!ownLanguage.empty()) ask(ownLanguage);
    }
  }
  return languages;
}

}  // namespace quorvel_tool
