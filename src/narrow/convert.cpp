/*
 * Converts strings code unit by code unit, and containers by passing their tags through the string
 * overload, so results are new objects that share nothing with the argument. Widened sets and maps
 * are filled strictly at the end, while narrowed ones go through two helpers, because dropping
 * high bits can reorder or merge keys.
 */
#include "convert.h"

#include <iterator>
#include <utility>

namespace quorvel400 {
namespace detail {

namespace {

// Inserts keeping the first of equal values; the hint makes sorted input linear.
template <typename Container, typename Value>
void insertKeepingFirst(Container& into, Value&& value) {
  // Strictly smaller only: an equal or smaller value takes the searching insert, which does
  // nothing when the value is present. Wide 0x0042 sorts before 0x0141, yet they narrow to 0x42
  // and then 0x41, so the second must be searched for.
  if (into.empty() || *std::prev(into.end()) < value) {
    into.emplace_hint(into.end(), std::forward<Value>(value));
  } else {
    into.insert(std::forward<Value>(value));
  }
}

template <typename Map, typename Entry>
void insertEntryKeepingFirst(Map& into, Entry&& entry) {
  // Only keys are compared. When 0x0041 and 0x0141 both narrow to 0x41, the second entry is
  // dropped with its list; the lists are not joined.
  if (into.empty() || std::prev(into.end())->first < entry.first) {
    into.emplace_hint(into.end(), std::forward<Entry>(entry));
  } else {
    into.insert(std::forward<Entry>(entry));
  }
}

}  // namespace

wide::LocaleString toWide(const LocaleString& text) {
  wide::LocaleString result(text.size(), wide::LocaleChar());
  for (std::size_t i = 0; i < text.size(); ++i) result[i] = widenUnit(text[i]);
  return result;
}

wide::LocaleList toWide(const LocaleList& list) {
  wide::LocaleList result;
  for (const LocaleString& tag : list) result.push_back(toWide(tag));
  return result;
}

wide::LocaleSet toWide(const LocaleSet& set) {
  // Widening keeps order, so every element goes in at the end.
  wide::LocaleSet result;
  for (const LocaleString& tag : set) result.emplace_hint(result.end(), toWide(tag));
  return result;
}

wide::NormalizedLocaleMap toWide(const NormalizedLocaleMap& map) {
  wide::NormalizedLocaleMap result;
  for (const auto& entry : map) {
    result.emplace_hint(result.end(), toWide(entry.first), toWide(entry.second));
  }
  return result;
}

LocaleString toNarrow(const wide::LocaleString& text) {
  LocaleString result(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) result[i] = narrowUnit(text[i]);
  return result;
}

LocaleList toNarrow(const wide::LocaleList& list) {
  LocaleList result;
  for (const wide::LocaleString& tag : list) result.push_back(toNarrow(tag));
  return result;
}

NormalizedLocaleMap toNarrow(const wide::NormalizedLocaleMap& map) {
  // Several wide keys may narrow to one key: the entry whose wide key sorts first is kept.
  NormalizedLocaleMap result;
  for (const auto& entry : map) {
    insertEntryKeepingFirst(
        result, NormalizedLocaleMap::value_type(toNarrow(entry.first), toNarrow(entry.second)));
  }
  return result;
}

LocaleListSet toNarrow(const wide::LocaleListSet& lists) {
  LocaleListSet result;
  // Lists that differ only in high bits become equal here, so the result can hold fewer lists than
  // the argument.
  for (const wide::LocaleList& list : lists) insertKeepingFirst(result, toNarrow(list));
  return result;
}

}  // namespace detail
}  // namespace quorvel400
