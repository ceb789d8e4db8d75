// Reading normalized maps back and merging them. All three operations answer through one
// lookup chain: the tag's own key, else its language's key, else DEFAULT.
#include <algorithm>
#include <functional>
#include <vector>

#include "../frame/constants.h"
#include "quorvelw400.h"

namespace quorvelw400 {

namespace {

const LocaleList* findAnswer(const LocaleString& tag, const NormalizedLocaleMap& map) {
  auto it = map.find(tag);
  if (it != map.end()) return &it->second;
  // Made even for an empty language: a map may answer through an empty-string key.
  it = map.find(localeToLanguage(tag));
  if (it != map.end()) return &it->second;
  it = map.find(detail::wideDefault());
  if (it != map.end()) return &it->second;
  return nullptr;
}

LocaleList concatenated(const LocaleList* front, const LocaleList* back) {
  LocaleList result;
  if (front) result = *front;
  if (back) result.insert(result.end(), back->begin(), back->end());
  return result;
}

}  // namespace

LocaleList getLocaleFromNormalizedLocales(const LocaleString& requested,
                                          const NormalizedLocaleMap& map) {
  const LocaleList* answer = findAnswer(requested, map);
  return answer ? *answer : LocaleList();
}

LocaleListSet getLocalesFromNormalizedLocales(const LocaleSet& requested,
                                              const NormalizedLocaleMap& map) {
  LocaleListSet answers;
  if (map.empty()) return answers;
  // Many tags reach the same entry (DEFAULT, most often), and one entry always gives the same
  // list: each entry reached is taken once, so the cost follows the distinct answers and not
  // the tags times the length of their lists. Null stands for the empty answer.
  std::vector<const LocaleList*> reached;
  reached.reserve(requested.size());
  for (const LocaleString& tag : requested) reached.push_back(findAnswer(tag, map));
  std::sort(reached.begin(), reached.end(), std::less<const LocaleList*>());
  reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
  const LocaleList noAnswer;
  for (const LocaleList* answer : reached) {
    const LocaleList& list = answer ? *answer : noAnswer;
    // Two entries may hold equal lists: the list is copied only when it is new.
    auto at = answers.lower_bound(list);
    if (at == answers.end() || *at != list) answers.emplace_hint(at, list);
  }
  return answers;
}

NormalizedLocaleMap combineNormalizedLocales(const NormalizedLocaleMap& first,
                                             const NormalizedLocaleMap& second) {
  // One walk over both key sequences at once, so that the result's keys arrive in ascending
  // order and each goes in at the end. A key of both maps answers from each map's own entry.
  NormalizedLocaleMap result;
  auto a = first.begin();
  auto b = second.begin();
  while (a != first.end() || b != second.end()) {
    if (b == second.end() || (a != first.end() && a->first < b->first)) {
      result.emplace_hint(result.end(), a->first,
                          concatenated(&a->second, findAnswer(a->first, second)));
      ++a;
    } else if (a == first.end() || b->first < a->first) {
      result.emplace_hint(result.end(), b->first,
                          concatenated(findAnswer(b->first, first), &b->second));
      ++b;
    } else {
      result.emplace_hint(result.end(), a->first, concatenated(&a->second, &b->second));
      ++a;
      ++b;
    }
  }
  return result;
}

}  // namespace quorvelw400
