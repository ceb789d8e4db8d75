// Reading normalized maps back and merging them. All three operations answer through one
// lookup chain: the tag's own key, else its language's key, else DEFAULT.
#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// The entries of a map already answered, told apart by address in one open-addressing table,
// so that a repeat costs neither a copy nor a comparison of its list.
class AnsweredEntries {
 public:
  // `most` bounds the distinct entries; the table stays at most half full.
  explicit AnsweredEntries(std::size_t most) {
    std::size_t capacity = 16;
    while (capacity < 2 * most) capacity *= 2;
    slots_.assign(capacity, nullptr);
  }

  // True the first time an entry is given, false every later time.
  bool firstTime(const LocaleList* entry) {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(entry);
    for (std::size_t i = static_cast<std::size_t>((address * 0x9E3779B97F4A7C15u) >> 32) & mask;;
         i = (i + 1) & mask) {
      if (slots_[i] == entry) return false;
      if (slots_[i] == nullptr) {
        slots_[i] = entry;
        return true;
      }
    }
  }

 private:
  std::vector<const LocaleList*> slots_;
};

// Adds a list the set may hold already; lists that come in ascending order go in at the end.
void insertAnswer(LocaleListSet& answers, const LocaleList& list) {
  if (answers.empty() || *answers.rbegin() < list) {
    answers.emplace_hint(answers.end(), list);
    return;
  }
  auto at = answers.lower_bound(list);
  if (*at != list) answers.emplace_hint(at, list);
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
  // list: each entry is taken once, so the cost follows the distinct answers and not the tags
  // times the length of their lists. Tags are taken in order, so that answers that ascend with
  // them go in at the end.
  AnsweredEntries answered(std::min(requested.size(), map.size()));
  bool emptyAnswered = false;
  for (const LocaleString& tag : requested) {
    const LocaleList* answer = findAnswer(tag, map);
    if (answer == nullptr) {
      if (!emptyAnswered) answers.emplace_hint(answers.begin());
      emptyAnswered = true;
    } else if (answered.firstTime(answer)) {
      insertAnswer(answers, *answer);
    }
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
