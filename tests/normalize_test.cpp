// Normalized locale maps: building them, reading them back and merging them.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "family_adapters.h"

namespace {

using quorvel_test::MapRows;
using Tags = std::vector<std::string>;

// Each test runs once per family. F supplies the family's types and calls, and its helpers build
// values from plain strings, so a row is written once for both. The test framework makes a new
// fixture for each test, so the maps a and b are built afresh. Test bodies reach members through
// this->, because the base class depends on the template parameter.
template <typename Family>
class NormalizeTest : public ::testing::Test {
 protected:
  using F = Family;
  using String = typename F::String;
  using List = typename F::List;
  using Set = typename F::Set;
  using Map = typename F::Map;

  // The two entities of the worked examples.
  const Map a =
      F::normalizeLocales(F::set({"de_DE", "en_GB", "en_US", "fr_FR"}), F::list({"fr_FR"}));
  // The default fr_FR is also the chosen locale of "fr", so "fr" has no key. fr_CA differs from
  // that choice and gets its own, and "en" maps to en_US.
  const Map b = F::normalizeLocales(F::set({"en_US", "fr_CA", "fr_FR"}), F::list({"fr_FR"}));

  // The shape of a map made by normalizeLocales, checked against its definition: DEFAULT holds
  // the entity's default D; a language L of an available tag has a key exactly when its chosen
  // locale b(L) differs from D; an available tag t of language L has a key exactly when it
  // differs from b(L); every list is one non-empty tag; nothing else is a key.
  static void expectNormalizedShape(const Set& available, const List& preferences, const Map& map) {
    // The requested tag is empty, so it names no locale, and the default comes from the
    // preferences and the available set. The set fills both set positions of the call.
    const String d = F::getFallbackForEntity(String(), preferences, available, available);
    if (d.empty()) {
      EXPECT_TRUE(map.empty());
      return;
    }
    Map expected;
    expected[F::defaultKey()] = List{d};
    for (const String& tag : available) {
      const String language = F::localeToLanguage(tag);
      // A tag without a language, such as SOURCE or xx_YY, adds no key even when it is the
      // default.
      if (language.empty()) continue;
      const String chosen = F::getFallbackWithinLanguage(language, available);
      EXPECT_FALSE(chosen.empty()) << "a met language always has a chosen locale";
      // Tags of one language share the same chosen locale, so meeting the language again stores
      // the same value.
      if (chosen != d) expected[language] = List{chosen};
      // Both assignments can apply to one tag. With fr_CA and fr_FR available and fr_CA preferred,
      // the default is fr_CA and the chosen locale fr_FR, so fr_CA leads to the key "fr" for fr_FR
      // and to a key of its own.
      if (tag != chosen) expected[tag] = List{tag};
    }
    EXPECT_EQ(map, expected);
    for (const auto& entry : map) {
      // Fatal, because front() is read next. A failed assertion leaves this helper, not the test
      // that called it.
      ASSERT_EQ(entry.second.size(), 1u);
      EXPECT_FALSE(entry.second.front().empty());
      EXPECT_NE(entry.first, F::source());
    }
    // An upper-case 'D' sorts before the lower-case first letters of the other keys, so DEFAULT
    // leads the map.
    EXPECT_EQ(map.begin()->first, F::defaultKey());
    // Read back, every available tag with a language is served as itself.
    for (const String& tag : available) {
      // Without a language, a tag has no entry of its own and would be answered by DEFAULT,
      // possibly with another tag.
      if (F::localeToLanguage(tag).empty()) continue;
      // A key is left out only where a later step of the lookup gives the same answer. In map a,
      // en_US is found under "en", and fr_FR, with no "fr" key, is found under DEFAULT.
      EXPECT_EQ(F::getLocaleFromNormalizedLocales(tag, map), List{tag});
    }
  }

  // The merge's definition: the union of the keys, each with the first map's answer followed
  // by the second map's answer.
  static void expectMergeOf(const Map& first, const Map& second, const Map& merged) {
    // A set, so a key present in both maps counts once in the size check.
    std::set<String> keys;
    for (const auto& entry : first) keys.insert(entry.first);
    for (const auto& entry : second) keys.insert(entry.first);
    ASSERT_EQ(merged.size(), keys.size());
    for (const String& key : keys) {
      // The answers come from the lookup chain and not from the stored entries. A key absent from
      // one map still gets that map's fallback: for fr_CA, map a gives fr_FR from DEFAULT and map
      // b gives fr_CA.
      List expected = F::getLocaleFromNormalizedLocales(key, first);
      const List back = F::getLocaleFromNormalizedLocales(key, second);
      expected.insert(expected.end(), back.begin(), back.end());
      auto found = merged.find(key);
      // Fatal, because the iterator is dereferenced next.
      ASSERT_NE(found, merged.end());
      EXPECT_EQ(found->second, expected);
    }
  }
};
TYPED_TEST_SUITE(NormalizeTest, quorvel_test::BothFamilies, quorvel_test::FamilyName);

// The order of available and expected does not matter, since they become a set and a map; the
// order of preferences does.
struct NormalizeRow {
  const char* name;
  Tags available;
  Tags preferences;
  MapRows expected;
};

// The set of zh_HK and zh_SG shows the rule with Chinese tags. The default is zh_SG, which is also
// the choice for zh_CN, so zh_CN gets no key. zh_TW chooses zh_HK, which differs from the default
// and gets the key zh_TW; zh_HK is that choice, so it needs no key.
const std::vector<NormalizeRow> kNormalizeRows = {
    // Documented examples.
    {"available preference is the default",
     {"de_DE", "en_GB", "en_US", "fr_FR"},
     {"fr_FR"},
     {{"DEFAULT", {"fr_FR"}}, {"de", {"de_DE"}}, {"en", {"en_US"}}, {"en_GB", {"en_GB"}}}},
    {"lowest ordinal is the default",
     {"de_DE", "en_GB", "en_US", "fr_FR"},
     {},
     {{"DEFAULT", {"de_DE"}}, {"en", {"en_US"}}, {"en_GB", {"en_GB"}}, {"fr", {"fr_FR"}}}},
    {"preference falls back within its language",
     {"en_GB", "en_US", "fr_CA"},
     {"de_DE", "fr_FR"},
     {{"DEFAULT", {"fr_CA"}}, {"en", {"en_US"}}, {"en_GB", {"en_GB"}}}},
    {"SOURCE is the default",
     {"SOURCE", "de_DE", "en_GB"},
     {"ja_JP"},
     {{"DEFAULT", {"SOURCE"}}, {"de", {"de_DE"}}, {"en", {"en_GB"}}}},
    {"default that is not the chosen locale",
     {"fr_CA", "fr_FR"},
     {"fr_CA"},
     {{"DEFAULT", {"fr_CA"}}, {"fr", {"fr_FR"}}, {"fr_CA", {"fr_CA"}}}},
    {"language tag available", {"en", "en_GB"}, {}, {{"DEFAULT", {"en"}}, {"en_GB", {"en_GB"}}}},
    {"no default", {"xx_YY"}, {}, {}},
    {"unregistered preference available", {"xx_YY"}, {"xx_YY"}, {{"DEFAULT", {"xx_YY"}}}},
    // Further cases.
    {"empty available set", {}, {"fr_FR", "en_US"}, {}},
    {"only unregistered tags", {"xx_YY", "yy", "source"}, {"fr_FR", "zz"}, {}},
    {"SOURCE alone", {"SOURCE"}, {}, {{"DEFAULT", {"SOURCE"}}}},
    {"repeated preference changes nothing",
     {"fr_CA", "fr_FR"},
     {"fr_CA", "fr_CA", "fr_FR"},
     {{"DEFAULT", {"fr_CA"}}, {"fr", {"fr_FR"}}, {"fr_CA", {"fr_CA"}}}},
    {"only the first resolving preference counts",
     {"de_AT", "en_US"},
     {"xx", "de_DE", "en_US"},
     {{"DEFAULT", {"de_AT"}}, {"en", {"en_US"}}}},
    {"Chinese languages",
     {"zh_CN", "zh_HK", "zh_TW"},
     {},
     {{"DEFAULT", {"zh_CN"}}, {"zh_HK", {"zh_HK"}}, {"zh_TW", {"zh_TW"}}}},
    {"umbrella Chinese", {"zh", "zh_SG"}, {"zh_HK"}, {{"DEFAULT", {"zh"}}, {"zh_CN", {"zh_SG"}}}},
    // zh_HK and zh_MO belong to zh_TW, zh_SG to zh_CN: languages met out of ascending order.
    {"Chinese language met before a smaller one",
     {"zh_HK", "zh_SG"},
     {},
     {{"DEFAULT", {"zh_SG"}}, {"zh_TW", {"zh_HK"}}}},
    {"Chinese language met again after a larger one",
     {"zh_CN", "zh_HK", "zh_MO", "zh_SG", "zh_TW"},
     {},
     {{"DEFAULT", {"zh_CN"}},
      {"zh_HK", {"zh_HK"}},
      {"zh_MO", {"zh_MO"}},
      {"zh_SG", {"zh_SG"}},
      {"zh_TW", {"zh_TW"}}}},
    {"Norwegian languages", {"nb_NO", "no_NO"}, {}, {{"DEFAULT", {"no_NO"}}, {"nb", {"nb_NO"}}}},
    {"unregistered tags produce no keys",
     {"de_CH", "xx_YY", "de_LU"},
     {"ja"},
     {{"DEFAULT", {"de_CH"}}, {"de_LU", {"de_LU"}}}},
    {"NUL and high-byte tags produce no keys",
     {"de_DE", std::string("de_AT\0", 6), "\xE9", std::string(1, '\0')},
     {},
     {{"DEFAULT", {"de_DE"}}}},
    {"NUL-suffixed preference becomes the default",
     {"fr_FR", std::string("fr_FR\0", 6)},
     {std::string("fr_FR\0", 6)},
     {{"DEFAULT", {std::string("fr_FR\0", 6)}}, {"fr", {"fr_FR"}}}},
};

TYPED_TEST(NormalizeTest, NormalizeLocales) {
  using F = TypeParam;
  for (const NormalizeRow& row : kNormalizeRows) {
    SCOPED_TRACE(row.name);
    const typename F::Set available = F::set(row.available);
    const typename F::List preferences = F::list(row.preferences);
    const typename F::Map map = F::normalizeLocales(available, preferences);
    EXPECT_EQ(map, F::map(row.expected));
    // The second check derives the map from the fallback functions, so a row's written result and
    // the definition must agree.
    this->expectNormalizedShape(available, preferences, map);
    EXPECT_EQ(available, F::set(row.available));
    EXPECT_EQ(preferences, F::list(row.preferences));
  }
}

// The lookup tries the tag itself, then its language, then DEFAULT. In map a, en_GB has its own
// key, en_AU reaches "en", and fr_CA finds neither itself nor "fr" and gets fr_FR. The match is
// exact in case, so EN_GB has no language and also ends at DEFAULT.
TYPED_TEST(NormalizeTest, LookupChain) {
  using F = TypeParam;
  struct Row {
    const char* tag;
    Tags expected;
  };
  const std::vector<Row> rows = {
      {"en_GB", {"en_GB"}}, {"en_AU", {"en_US"}}, {"en_US", {"en_US"}}, {"de", {"de_DE"}},
      {"de_AT", {"de_DE"}}, {"fr_CA", {"fr_FR"}}, {"ja_JP", {"fr_FR"}}, {"DEFAULT", {"fr_FR"}},
      {"EN_GB", {"fr_FR"}}, {"En", {"fr_FR"}},    {"", {"fr_FR"}},      {"SOURCE", {"fr_FR"}},
      {"xx_YY", {"fr_FR"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    EXPECT_EQ(F::getLocaleFromNormalizedLocales(F::text(row.tag), this->a), F::list(row.expected));
    // With no entries the last step fails too, and the answer is an empty list.
    EXPECT_TRUE(F::getLocaleFromNormalizedLocales(F::text(row.tag), typename F::Map()).empty());
  }
}

TYPED_TEST(NormalizeTest, LookupInMapsNotMadeByNormalize) {
  using F = TypeParam;
  struct Row {
    const char* name;
    MapRows map;
    const char* tag;
    Tags expected;
  };
  // An unregistered tag has the empty string as its language, so the second step of the lookup
  // finds this entry before DEFAULT is tried. ko_KR has the language "ko", misses it, and goes on
  // to DEFAULT.
  const MapRows emptyKey = {
      {"", {"xx"}}, {"DEFAULT", {"fr_FR"}}, {"en", {"en_US"}}, {"ja_JP", {"ja_JP", "en_US"}}};
  const std::vector<Row> rows = {
      {"no DEFAULT, own language", {{"en", {"en_US"}}}, "en_GB", {"en_US"}},
      {"no DEFAULT, unmatched", {{"en", {"en_US"}}}, "ja_JP", {}},
      {"empty list stops the chain", {{"DEFAULT", {"fr_FR"}}, {"en", {}}}, "en_GB", {}},
      {"empty own list", {{"DEFAULT", {"fr_FR"}}, {"en_GB", {}}}, "en_GB", {}},
      {"empty-string key for unregistered tag", emptyKey, "xx_YY", {"xx"}},
      {"empty-string key for wrong case", emptyKey, "EN_GB", {"xx"}},
      {"empty-string key for empty tag", emptyKey, "", {"xx"}},
      {"registered language still DEFAULT", emptyKey, "ko_KR", {"fr_FR"}},
      {"longer list as stored", emptyKey, "ja_JP", {"ja_JP", "en_US"}},
      {"long list through language",
       {{"de", {"de_DE", "de_DE", "fr_FR"}}},
       "de_CH",
       {"de_DE", "de_DE", "fr_FR"}},
  };
  // An entry that is found ends the lookup even if its list is empty: en_GB with an empty "en"
  // entry gives nothing, not the fr_FR of DEFAULT.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(F::getLocaleFromNormalizedLocales(F::text(row.tag), F::map(row.map)),
              F::list(row.expected));
  }
}

TYPED_TEST(NormalizeTest, SetQuery) {
  using F = TypeParam;
  const typename F::Map ab = F::combineNormalizedLocales(this->a, this->b);
  // Here en_AU reaches "en", en_GB and fr_CA have their own keys, and ja_JP goes to DEFAULT, so
  // four tags give four different lists. They are expected in sorted order, not in the order of
  // the tags.
  EXPECT_EQ(
      F::getLocalesFromNormalizedLocales(F::set({"en_AU", "en_GB", "fr_CA", "ja_JP"}), ab),
      F::listSet({{"en_GB", "en_US"}, {"en_US", "en_US"}, {"fr_FR", "fr_CA"}, {"fr_FR", "fr_FR"}}));
  // en_AU and en_US both end at the "en" entry, so three tags give two answers.
  EXPECT_EQ(F::getLocalesFromNormalizedLocales(F::set({"en_AU", "en_US", "ja_JP"}), this->a),
            F::listSet({{"en_US"}, {"fr_FR"}}));

  // Nothing for an empty map or an empty tag set.
  EXPECT_TRUE(
      F::getLocalesFromNormalizedLocales(F::set({"en_US", "", "DEFAULT"}), typename F::Map())
          .empty());
  EXPECT_TRUE(F::getLocalesFromNormalizedLocales(typename F::Set(), this->a).empty());

  // Without DEFAULT an unmatched tag contributes the empty list, which sorts first.
  const typename F::Map noDefault = F::map({{"en", {"en_US"}}, {"fr", {}}});
  const auto answers =
      F::getLocalesFromNormalizedLocales(F::set({"en_GB", "ja_JP", "xx", "fr_CA"}), noDefault);
  // ja_JP and xx match nothing, and fr_CA finds the stored empty list of "fr". The three empty
  // answers merge into one member, which is indistinguishable from a stored empty list.
  EXPECT_EQ(answers, F::listSet({{}, {"en_US"}}));
  ASSERT_FALSE(answers.empty());
  EXPECT_TRUE(answers.begin()->empty());

  // Entries holding equal lists give one answer, and many tags on one entry give it once.
  const typename F::Map equalLists =
      F::map({{"DEFAULT", {"en_US", "fr_FR"}}, {"de", {"de_DE"}}, {"fr", {"de_DE"}}});
  // The German tags read "de" and the French ones "fr", two entries with equal lists; the other
  // three read DEFAULT. Seven tags therefore give two answers.
  EXPECT_EQ(F::getLocalesFromNormalizedLocales(
                F::set({"de_AT", "de_CH", "fr_CA", "fr_FR", "ja_JP", "ko_KR", "xx"}), equalLists),
            F::listSet({{"de_DE"}, {"en_US", "fr_FR"}}));

  // Never more answers than tags, and every answer is the chain's answer for some tag.
  const typename F::Set tags = F::set({"de", "de_CH", "en_ZA", "it_IT", "DEFAULT", "xx"});
  const auto fromA = F::getLocalesFromNormalizedLocales(tags, this->a);
  EXPECT_LE(fromA.size(), tags.size());
  // The two German tags give de_DE and en_ZA gives en_US, while it_IT, DEFAULT and xx share fr_FR.
  EXPECT_EQ(fromA, F::listSet({{"de_DE"}, {"en_US"}, {"fr_FR"}}));
}

TYPED_TEST(NormalizeTest, MergeOfTheWorkedExamples) {
  using F = TypeParam;
  EXPECT_EQ(
      this->a,
      F::map({{"DEFAULT", {"fr_FR"}}, {"de", {"de_DE"}}, {"en", {"en_US"}}, {"en_GB", {"en_GB"}}}));
  EXPECT_EQ(this->b, F::map({{"DEFAULT", {"fr_FR"}}, {"en", {"en_US"}}, {"fr_CA", {"fr_CA"}}}));

  const typename F::Map ab = F::combineNormalizedLocales(this->a, this->b);
  // Map b has no "de" key, so its part of that list is its default, fr_FR. The repeated fr_FR
  // under DEFAULT is kept, because each position stands for one map.
  EXPECT_EQ(ab, F::map({{"DEFAULT", {"fr_FR", "fr_FR"}},
                        {"de", {"de_DE", "fr_FR"}},
                        {"en", {"en_US", "en_US"}},
                        {"en_GB", {"en_GB", "en_US"}},
                        {"fr_CA", {"fr_FR", "fr_CA"}}}));
  this->expectMergeOf(this->a, this->b, ab);

  const typename F::Map ba = F::combineNormalizedLocales(this->b, this->a);
  // Swapping the arguments keeps the keys and reverses the two parts of each list, so callers must
  // keep the order of their merges.
  EXPECT_EQ(ba, F::map({{"DEFAULT", {"fr_FR", "fr_FR"}},
                        {"de", {"fr_FR", "de_DE"}},
                        {"en", {"en_US", "en_US"}},
                        {"en_GB", {"en_US", "en_GB"}},
                        {"fr_CA", {"fr_CA", "fr_FR"}}}));
  this->expectMergeOf(this->b, this->a, ba);
}

TYPED_TEST(NormalizeTest, MergeWithEmptyAndWithItself) {
  using F = TypeParam;
  const typename F::Map empty;
  // An empty map adds no keys and answers each lookup with an empty list, so the other map comes
  // back unchanged.
  EXPECT_EQ(F::combineNormalizedLocales(this->a, empty), this->a);
  EXPECT_EQ(F::combineNormalizedLocales(empty, this->a), this->a);
  EXPECT_TRUE(F::combineNormalizedLocales(empty, empty).empty());

  // One object is passed in both positions; each list is doubled instead of being recognised as a
  // duplicate.
  const typename F::Map doubled = F::combineNormalizedLocales(this->a, this->a);
  EXPECT_EQ(doubled, F::map({{"DEFAULT", {"fr_FR", "fr_FR"}},
                             {"de", {"de_DE", "de_DE"}},
                             {"en", {"en_US", "en_US"}},
                             {"en_GB", {"en_GB", "en_GB"}}}));
  // The arguments are untouched, also when both are one object.
  EXPECT_EQ(
      this->a,
      F::map({{"DEFAULT", {"fr_FR"}}, {"de", {"de_DE"}}, {"en", {"en_US"}}, {"en_GB", {"en_GB"}}}));
}

TYPED_TEST(NormalizeTest, MergeOfMapsNotMadeByNormalize) {
  using F = TypeParam;
  struct Row {
    const char* name;
    MapRows first;
    MapRows second;
    MapRows expected;
  };
  // In the first row the first map has no DEFAULT and adds nothing to that key, while "en" gets
  // en_US followed by the second map's default. In the third row the first map answers xx_YY
  // through its empty-string key, which gives xx and then xx_YY.
  const std::vector<Row> rows = {
      {"empty answers add nothing",
       {{"en", {"en_US"}}},
       {{"DEFAULT", {"fr_FR"}}},
       {{"DEFAULT", {"fr_FR"}}, {"en", {"en_US", "fr_FR"}}}},
      {"empty lists stay empty", {{"de", {}}}, {{"de", {}}, {"fr", {}}}, {{"de", {}}, {"fr", {}}}},
      {"empty-string key answers unregistered keys",
       {{"", {"xx"}}, {"en", {"en_GB"}}},
       {{"xx_YY", {"xx_YY"}}, {"en_AU", {"en_AU"}}},
       {{"", {"xx"}},
        {"en", {"en_GB"}},
        {"en_AU", {"en_GB", "en_AU"}},
        {"xx_YY", {"xx", "xx_YY"}}}},
      {"long lists concatenate",
       {{"DEFAULT", {"de_DE", "fr_FR"}}},
       {{"DEFAULT", {"en_US"}}, {"ja", {"ja_JP"}}},
       {{"DEFAULT", {"de_DE", "fr_FR", "en_US"}}, {"ja", {"de_DE", "fr_FR", "ja_JP"}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const typename F::Map first = F::map(row.first);
    const typename F::Map second = F::map(row.second);
    const typename F::Map merged = F::combineNormalizedLocales(first, second);
    EXPECT_EQ(merged, F::map(row.expected));
    // Checks the same result against the definition of the merge, independently of the written
    // row.
    this->expectMergeOf(first, second, merged);
  }
}

TYPED_TEST(NormalizeTest, ChainOfMergesGivesOneElementPerMap) {
  using F = TypeParam;
  // Each entity must have a default, even the last one, whose unregistered tag is its own
  // preference. A map without DEFAULT could answer with an empty list, and the count of one
  // element per map would no longer hold.
  const std::vector<std::pair<Tags, Tags>> entities = {
      {{"de_DE", "en_GB", "en_US", "fr_FR"}, {"fr_FR"}},
      {{"en_US", "fr_CA", "fr_FR"}, {"fr_FR"}},
      {{"SOURCE", "ja_JP"}, {}},
      {{"zh_CN", "zh_HK", "zh_TW"}, {"zh_TW"}},
      {{"no_NO", "nb_NO", "nn_NO"}, {}},
      {{"pt_PT"}, {"pt_BR"}},
      {{"xx_YY"}, {"xx_YY"}},
  };
  std::vector<typename F::Map> maps;
  for (const auto& entity : entities) {
    maps.push_back(F::normalizeLocales(F::set(entity.first), F::list(entity.second)));
    ASSERT_FALSE(maps.back().empty());
  }
  typename F::Map merged = maps.front();
  // Here n is the number of maps merged once the step is done, so the map added is maps[n - 1],
  // starting with the second.
  for (std::size_t n = 2; n <= maps.size(); ++n) {
    SCOPED_TRACE(n);
    const typename F::Map next = F::combineNormalizedLocales(merged, maps[n - 1]);
    this->expectMergeOf(merged, maps[n - 1], next);
    merged = next;
    // Each new map answers a key with exactly one tag, its DEFAULT if nothing closer matches. A
    // key that first appears at step n takes n - 1 elements from the merged DEFAULT or a language
    // entry, and one from the new map.
    for (const auto& entry : merged) EXPECT_EQ(entry.second.size(), n);
  }
  // Element i of every list is map i's own answer for the key.
  for (const auto& entry : merged) {
    // The list and the maps are walked in step, which needs one list element for each of the seven
    // maps.
    auto element = entry.second.begin();
    for (const typename F::Map& map : maps) {
      // Merging from the left keeps the order of the maps, so the first element belongs to
      // maps.front() and the last to the map merged last.
      EXPECT_EQ(typename F::List{*element}, F::getLocaleFromNormalizedLocales(entry.first, map));
      ++element;
    }
  }
}

}  // namespace
