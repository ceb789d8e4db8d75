// Reading normalized maps back and merging them. All three operations answer through one
// lookup chain: the tag's own key, else its language's key, else DEFAULT.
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
  for (const LocaleString& tag : requested) {
    const LocaleList* answer = findAnswer(tag, map);
    answers.insert(answer ? *answer : LocaleList());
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
