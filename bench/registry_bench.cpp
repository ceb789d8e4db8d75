// Registry queries in both families, beside the floor: the bare std::map finds on tables with
// the same keys that a query needs (a locale-to-language table, a priority-list table, an
// ordinal table, shaped as the library's own).
#include <map>

#include "inputs.h"
#include "registration.h"

namespace bench {

namespace {

// Times single registry queries against plain std::map lookups on the same keys. The reference
// tables are filled once, during registration, from the library's own answers widened to the wide
// string type. Each query is then registered through addCase, which yields the W/, N/ and C/
// benchmarks, and through addFloor, which yields F/ under the same name, so the four can be read
// side by side. The lookup lambdas share ownership of the tables, because they run after
// registration has returned.
struct FloorTables {
  std::map<w::LocaleString, w::LocaleString> locales;
  std::map<w::LocaleString, w::LocaleList> languages;
  std::map<w::LocaleString, int> ordinals;
};

// Asks the narrow lookups and widens both key and answer; the result points to const, so the
// benchmarks can share the tables but not change them.
std::shared_ptr<const FloorTables> makeFloorTables() {
  auto tables = std::make_shared<FloorTables>();
  const RegistryTags& tags = registryTags();
  for (const std::string& locale : tags.locales) {
    tables->locales.emplace(toWide(locale), toWide(n::lookupLanguageForLocale(locale)));
  }
  for (const std::string& language : tags.languages) {
    tables->languages.emplace(toWide(language), toWide(n::lookupPerLangPriorityList(language)));
  }
  for (const std::string& tag : tags.ordinalTags) {
    // The lookup's result is dereferenced at once, so every entry of ordinalTags needs an ordinal.
    tables->ordinals.emplace(toWide(tag), *n::lookupPriorityOrdinal(tag));
  }
  return tables;
}

using TagRows = std::vector<std::tuple<std::string>>;

// Widens the keys before registering, so the timed loop holds the finds and no conversion. Each
// row is a one-element tuple, hence fn takes a single wide tag.
template <typename Fn>
void addFloor(const std::string& name, const TagRows& keys, Fn fn) {
  addLoop("F/" + name, fn, widenRows(keys));
}

// The documented examples of each query, hits and misses.
const TagRows kIsKnownLocaleTable = {{"en_US"}, {"zh_CN"}, {"zh_TW"}, {"no_NO"}, {"en"},
                                     {"zh"},    {"no"},    {"EN_US"}, {"en-US"}, {""}};
const TagRows kIsKnownLanguageTable = {{"en"}, {"zh"},    {"zh_CN"}, {"zh_TW"}, {"no"},
                                       {"nb"}, {"en_US"}, {"iw"},    {""}};
const TagRows kLanguageForLocaleTable = {{"de_AT"}, {"zh_SG"}, {"zh_HK"}, {"zh_CN"},
                                         {"no_NO"}, {"nb_NO"}, {"en"}};
const TagRows kLocaleToLanguageTable = {{"en_GB"}, {"en"}, {"zh"}, {"zh_MO"},
                                        {"no_NO"}, {"no"}, {"xx"}, {""}};
const TagRows kPriorityOrdinalTable = {{"af"}, {"en_US"}, {"zh"}, {"iw"}, {"en-US"}};
const TagRows kPriorityListTable = {{"no"}, {"pt"}, {"en_US"}, {""}};

}  // namespace

void registerRegistryBenchmarks() {
  const std::shared_ptr<const FloorTables> floor = makeFloorTables();
  // Reports only whether the key is present and leaves the mapped value unread. The captured
  // shared_ptr keeps the tables alive for each registered copy.
  auto findLocale = [floor](const w::LocaleString& key) {
    return floor->locales.find(key) != floor->locales.end();
  };
  auto findLanguage = [floor](const w::LocaleString& key) {
    return floor->languages.find(key) != floor->languages.end();
  };
  auto findOrdinal = [floor](const w::LocaleString& key) {
    return floor->ordinals.find(key) != floor->ordinals.end();
  };
  // A locale's language is one find; any other tag needs a miss there before the second table.
  auto findLocaleThenLanguage = [floor](const w::LocaleString& key) {
    // The || stops at the first hit: a key in locales costs one find, a key in neither table costs
    // two. The 8 rows of kLocaleToLanguageTable therefore cost between 8 and 16 finds per
    // iteration.
    return floor->locales.find(key) != floor->locales.end() ||
           floor->languages.find(key) != floor->languages.end();
  };

  addCase("isKnownLocale/table", &w::isKnownLocale, &n::isKnownLocale, kIsKnownLocaleTable);
  addFloor("isKnownLocale/table", kIsKnownLocaleTable, findLocale);
  addCase("isKnownLanguage/table", &w::isKnownLanguage, &n::isKnownLanguage, kIsKnownLanguageTable);
  addFloor("isKnownLanguage/table", kIsKnownLanguageTable, findLanguage);
  addCase("lookupLanguageForLocale/table", &w::lookupLanguageForLocale, &n::lookupLanguageForLocale,
          kLanguageForLocaleTable);
  // One find in locales both proves membership and reaches the language, so this query has the
  // same floor as isKnownLocale.
  addFloor("lookupLanguageForLocale/table", kLanguageForLocaleTable, findLocale);
  addCase("localeToLanguage/table", &w::localeToLanguage, &n::localeToLanguage,
          kLocaleToLanguageTable);
  addFloor("localeToLanguage/table", kLocaleToLanguageTable, findLocaleThenLanguage);
  addCase("lookupPriorityOrdinal/table", &w::lookupPriorityOrdinal, &n::lookupPriorityOrdinal,
          kPriorityOrdinalTable);
  addFloor("lookupPriorityOrdinal/table", kPriorityOrdinalTable, findOrdinal);
  addCase("lookupPerLangPriorityList/table", &w::lookupPerLangPriorityList,
          &n::lookupPerLangPriorityList, kPriorityListTable);
  addFloor("lookupPerLangPriorityList/table", kPriorityListTable, findLanguage);

  // The key is a std::string, not a const char*, so that + builds the name and addCase deduces a
  // row of one string. An iteration here makes one call, where isKnownLocale/table makes 10.
  for (const std::string key : {"en_US", "zh_TW", "xx_YY"}) {
    addCase("isKnownLocale/" + key, &w::isKnownLocale, &n::isKnownLocale, key);
    addFloor("isKnownLocale/" + key, {{key}}, findLocale);
    addCase("lookupLanguageForLocale/" + key, &w::lookupLanguageForLocale,
            &n::lookupLanguageForLocale, key);
    addFloor("lookupLanguageForLocale/" + key, {{key}}, findLocale);
    addCase("lookupPriorityOrdinal/" + key, &w::lookupPriorityOrdinal, &n::lookupPriorityOrdinal,
            key);
    addFloor("lookupPriorityOrdinal/" + key, {{key}}, findOrdinal);
  }
  for (const std::string key : {"en", "zh_TW", "xx"}) {
    addCase("isKnownLanguage/" + key, &w::isKnownLanguage, &n::isKnownLanguage, key);
    addFloor("isKnownLanguage/" + key, {{key}}, findLanguage);
    addCase("lookupPerLangPriorityList/" + key, &w::lookupPerLangPriorityList,
            &n::lookupPerLangPriorityList, key);
    addFloor("lookupPerLangPriorityList/" + key, {{key}}, findLanguage);
  }
  for (const std::string key : {"en_US", "en", "xx_YY"}) {
    addCase("localeToLanguage/" + key, &w::localeToLanguage, &n::localeToLanguage, key);
    addFloor("localeToLanguage/" + key, {{key}}, findLocaleThenLanguage);
  }
}

}  // namespace bench
