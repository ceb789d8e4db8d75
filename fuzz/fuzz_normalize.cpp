// normalizeLocales builds exactly the table its rules describe (DEFAULT, one key per language
// whose chosen locale is not the default, one key per available tag that is not its language's
// chosen locale, every list one non-empty tag); reading it back for an available tag that has a
// language gives that tag; a chain of n merges of such tables gives lists of exactly n tags; and
// the narrow family answers the narrowed wide answer.
//
// Input: newline-separated fields, in entities of an available set up to an empty field and
// preferences up to the next empty field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../src/narrow/convert.h"
#include "fuzz_support.h"

namespace {

using fuzz::narrow::detail::toNarrow;
using fuzz::narrow::detail::toWide;
namespace narrow = fuzz::narrow;
namespace wide = fuzz::wide;

constexpr std::size_t kMaxEntities = 6;

struct Entity {
  narrow::LocaleSet available;
  narrow::LocaleList preferences;
};

std::vector<Entity> parse(const std::vector<std::string>& fields) {
  std::vector<Entity> entities;
  std::size_t i = 0;
  while (i < fields.size() && entities.size() < kMaxEntities) {
    Entity entity;
    for (; i < fields.size() && !fields[i].empty(); ++i) entity.available.insert(fields[i]);
    for (++i; i < fields.size() && !fields[i].empty(); ++i) entity.preferences.push_back(fields[i]);
    ++i;
    entities.push_back(entity);
  }
  return entities;
}

// The table the rules call for, from the answers of the selection rules.
wide::NormalizedLocaleMap expectedTable(const wide::LocaleSet& available,
                                        const wide::LocaleList& preferences) {
  wide::NormalizedLocaleMap table;
  const wide::LocaleString fallback =
      wide::getFallbackForEntity(wide::LocaleString(), preferences, available, available);
  if (fallback.empty()) return table;
  table[wide::DEFAULT] = {fallback};
  for (const wide::LocaleString& tag : available) {
    const wide::LocaleString language = wide::localeToLanguage(tag);
    if (language.empty()) continue;
    const wide::LocaleString chosen = wide::getFallbackWithinLanguage(language, available);
    FUZZ_CHECK(!chosen.empty());
    if (chosen != fallback) table[language] = {chosen};
    if (tag != chosen) table[tag] = {tag};
  }
  return table;
}

void checkTable(const wide::NormalizedLocaleMap& table, const wide::LocaleSet& available,
                const wide::LocaleList& preferences) {
  FUZZ_CHECK(table == expectedTable(available, preferences));
  FUZZ_CHECK(table.empty() || table.count(wide::DEFAULT) == 1);
  for (const auto& entry : table) {
    FUZZ_CHECK(entry.second.size() == 1);
    FUZZ_CHECK(!entry.second.front().empty());
  }
  if (table.empty()) return;
  for (const wide::LocaleString& tag : available) {
    if (wide::localeToLanguage(tag).empty()) continue;
    FUZZ_CHECK(wide::getLocaleFromNormalizedLocales(tag, table) == wide::LocaleList{tag});
  }
}

void checkReadBack(const wide::LocaleSet& requested, const wide::NormalizedLocaleMap& map) {
  const wide::LocaleListSet answers = wide::getLocalesFromNormalizedLocales(requested, map);
  if (map.empty()) {
    FUZZ_CHECK(answers.empty());
    return;
  }
  wide::LocaleListSet expected;
  for (const wide::LocaleString& tag : requested) {
    expected.insert(wide::getLocaleFromNormalizedLocales(tag, map));
  }
  FUZZ_CHECK(answers == expected);
  FUZZ_CHECK(answers.size() <= requested.size());
}

void checkNarrow(const Entity& entity, const wide::NormalizedLocaleMap& wideTable,
                 const narrow::LocaleSet& requested) {
  const narrow::NormalizedLocaleMap table =
      narrow::normalizeLocales(entity.available, entity.preferences);
  FUZZ_CHECK(table == toNarrow(wideTable));
  FUZZ_CHECK(table.size() == wideTable.size());
  for (const narrow::LocaleString& tag : requested) {
    FUZZ_CHECK(narrow::getLocaleFromNormalizedLocales(tag, table) ==
               toNarrow(wide::getLocaleFromNormalizedLocales(toWide(tag), wideTable)));
  }
  FUZZ_CHECK(narrow::getLocalesFromNormalizedLocales(requested, table) ==
             toNarrow(wide::getLocalesFromNormalizedLocales(toWide(requested), wideTable)));
  FUZZ_CHECK(narrow::combineNormalizedLocales(table, table) ==
             toNarrow(wide::combineNormalizedLocales(wideTable, wideTable)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<Entity> entities = parse(fuzz::splitFields(data, size));

  // Every tag of the input, as a request.
  narrow::LocaleSet requested;
  for (const Entity& entity : entities) {
    requested.insert(entity.available.begin(), entity.available.end());
    requested.insert(entity.preferences.begin(), entity.preferences.end());
  }
  const wide::LocaleSet wideRequested = toWide(requested);

  wide::NormalizedLocaleMap chain;
  std::size_t merged = 0;
  for (const Entity& entity : entities) {
    const wide::LocaleSet available = toWide(entity.available);
    const wide::LocaleList preferences = toWide(entity.preferences);
    const wide::NormalizedLocaleMap table = wide::normalizeLocales(available, preferences);
    checkTable(table, available, preferences);
    checkReadBack(wideRequested, table);
    checkNarrow(entity, table, requested);
    if (table.empty()) continue;

    // The merged keys are the union of both tables' keys, each answered by both tables.
    const wide::NormalizedLocaleMap next = wide::combineNormalizedLocales(chain, table);
    for (const auto& entry : next) {
      FUZZ_CHECK(chain.count(entry.first) == 1 || table.count(entry.first) == 1);
    }
    for (const auto& entry : chain) FUZZ_CHECK(next.count(entry.first) == 1);
    for (const auto& entry : table) FUZZ_CHECK(next.count(entry.first) == 1);
    chain = next;
    ++merged;
    for (const auto& entry : chain) FUZZ_CHECK(entry.second.size() == merged);
    checkReadBack(wideRequested, chain);
  }
  return 0;
}
