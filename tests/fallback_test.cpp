// The selection rules (within a language, by locale, by dominance) and entity fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family_adapters.h"

namespace {

using Tags = std::vector<std::string>;

template <typename Family>
class FallbackTest : public ::testing::Test {};
TYPED_TEST_SUITE(FallbackTest, quorvel_test::BothFamilies, quorvel_test::FamilyName);

enum class Rule { WithinLanguage, ByLocale, ByDominance };

template <typename F>
typename F::String applyRule(Rule rule, const typename F::String& tag,
                             const typename F::Set& available) {
  switch (rule) {
    case Rule::WithinLanguage:
      return F::getFallbackWithinLanguage(tag, available);
    case Rule::ByLocale:
      return F::getFallbackByLocale(tag, available);
    case Rule::ByDominance:
      break;
  }
  return F::getFallbackByDominance(available);
}

struct SelectionRow {
  const char* name;
  Rule rule;
  const char* tag;  // unused by ByDominance
  Tags available;
  const char* expected;
};

const std::vector<SelectionRow> kSelectionRows = {
    // Documented examples.
    {"language itself available", Rule::WithinLanguage, "en", {"en", "en_GB"}, "en"},
    {"priority list decides", Rule::WithinLanguage, "en", {"en_AU", "en_GB"}, "en_AU"},
    {"other language only", Rule::WithinLanguage, "en", {"de_DE"}, ""},
    {"unknown language", Rule::WithinLanguage, "xx", {"xx_YY"}, ""},
    {"exact locale", Rule::ByLocale, "en_NZ", {"en_NZ", "en_US"}, "en_NZ"},
    {"locale through language", Rule::ByLocale, "en_NZ", {"en_GB", "en_US"}, "en_US"},
    {"sibling locale", Rule::ByLocale, "pt_PT", {"pt_BR"}, "pt_BR"},
    {"language as locale", Rule::ByLocale, "en", {"en_GB"}, "en_GB"},
    {"no canonicalization", Rule::ByLocale, "en-nz", {"en_US"}, ""},
    {"first language wins", Rule::ByDominance, "", {"fr_FR", "en_US", "de_CH"}, "de_CH"},
    {"primary locale wins", Rule::ByDominance, "", {"en_GB", "en_US"}, "en_US"},
    {"language tag wins", Rule::ByDominance, "", {"en", "en_US"}, "en"},
    {"no ordinals", Rule::ByDominance, "", {"SOURCE", "xx"}, ""},
    // Empty tag and empty set.
    {"empty set within language", Rule::WithinLanguage, "en", {}, ""},
    {"empty set by locale", Rule::ByLocale, "en_US", {}, ""},
    {"empty set by dominance", Rule::ByDominance, "", {}, ""},
    {"empty tag within language", Rule::WithinLanguage, "", {"en_US"}, ""},
    {"empty tag by locale", Rule::ByLocale, "", {"en_US"}, ""},
    {"empty member found by empty tag", Rule::ByLocale, "", {"", "en_US"}, ""},
    {"empty member never dominant", Rule::ByDominance, "", {"", "xx"}, ""},
    // Tags the registry does not hold.
    {"unknown tag asked exactly", Rule::ByLocale, "xx_YY", {"xx_YY"}, "xx_YY"},
    {"unknown tag not reached by language", Rule::ByLocale, "xx_ZZ", {"xx_YY"}, ""},
    {"unknown tag never dominant", Rule::ByDominance, "", {"xx_YY", "zu_ZA"}, "zu_ZA"},
    {"SOURCE alone never dominant", Rule::ByDominance, "", {"SOURCE"}, ""},
    {"case-sensitive membership", Rule::ByLocale, "EN_US", {"en_US"}, ""},
    // Locales and languages.
    {"exact match beats primary", Rule::ByLocale, "en_GB", {"en_GB", "en_US"}, "en_GB"},
    {"language beats its locales", Rule::WithinLanguage, "fr", {"fr", "fr_FR"}, "fr"},
    {"locale has no list", Rule::WithinLanguage, "en_US", {"en_GB"}, ""},
    {"Chinese locale is a language", Rule::WithinLanguage, "zh_TW", {"zh_MO"}, "zh_MO"},
    {"Chinese falls to umbrella", Rule::WithinLanguage, "zh_CN", {"zh"}, "zh"},
    {"umbrella finds Taiwan", Rule::ByLocale, "zh", {"zh_HK", "zh_TW"}, "zh_TW"},
    {"Hong Kong through zh_TW", Rule::ByLocale, "zh_HK", {"zh_MO", "zh"}, "zh_MO"},
    {"Norwegian locale through no", Rule::ByLocale, "no_NO", {"nb_NO"}, "nb_NO"},
    {"Bokmal falls to no", Rule::ByLocale, "nb_NO", {"no_NO"}, "no_NO"},
    {"no ranks before nb", Rule::ByDominance, "", {"nb", "nb_NO", "no_NO"}, "no_NO"},
    {"zh_CN ranks before zh", Rule::ByDominance, "", {"zh", "zh_TW", "zh_CN"}, "zh_CN"},
    {"Hong Kong ranks before zh", Rule::ByDominance, "", {"zh", "zh_HK"}, "zh_HK"},
    {"zu locale after all", Rule::ByDominance, "", {"zu_ZA", "xh_ZA"}, "xh_ZA"},
};

TYPED_TEST(FallbackTest, SelectionRules) {
  using F = TypeParam;
  for (const SelectionRow& row : kSelectionRows) {
    SCOPED_TRACE(row.name);
    const typename F::String tag = F::text(row.tag);
    const typename F::Set available = F::set(row.available);
    EXPECT_EQ(applyRule<F>(row.rule, tag, available), F::text(row.expected));
    EXPECT_EQ(available, F::set(row.available)) << "the set changed";
  }
}

TYPED_TEST(FallbackTest, WithinLanguageFollowsEveryPriorityList) {
  using F = TypeParam;
  // With only the last element of a list available, each earlier element is passed over.
  for (const char* language : {"ar", "de", "en", "es", "fr", "zh", "zh_TW", "no", "nb"}) {
    SCOPED_TRACE(language);
    const typename F::List list = F::priorityListCopy(F::text(language));
    ASSERT_FALSE(list.empty());
    typename F::Set available;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      available.insert(*it);
      EXPECT_EQ(F::getFallbackWithinLanguage(F::text(language), available), *it);
    }
  }
}

struct EntityRow {
  const char* name;
  const char* requested;
  Tags preferences;
  Tags firstSet;
  Tags secondSet;
  bool sameSet;  // one set object passed as both sets; secondSet is then unused
  const char* expected;
};

const std::vector<EntityRow> kEntityRows = {
    // Documented examples.
    {"request through language", "en_NZ", {}, {"en_US", "fr_FR"}, {}, true, "en_US"},
    {"first preference resolves",
     "it_IT",
     {"fr_CA", "de_DE"},
     {"de_AT", "fr_FR"},
     {},
     true,
     "fr_FR"},
    {"empty request goes to preferences", "", {"de_CH"}, {"de_DE", "en_US"}, {}, true, "de_DE"},
    {"SOURCE before dominance", "ja_JP", {}, {"SOURCE", "de_DE"}, {}, true, "SOURCE"},
    {"dominance", "ja_JP", {}, {"fr_FR", "de_DE"}, {}, true, "de_DE"},
    {"SOURCE request skips preferences",
     "SOURCE",
     {"fr_FR"},
     {"fr_FR", "de_DE"},
     {},
     true,
     "de_DE"},
    {"request only in first set",
     "en_US",
     {},
     {"en_US", "fr_FR"},
     {"fr_FR", "SOURCE"},
     false,
     "SOURCE"},
    {"SOURCE only in first set", "ja_JP", {}, {"SOURCE", "de_DE"}, {"de_DE"}, false, "de_DE"},
    {"nothing has an ordinal", "xx", {"yy"}, {"zz"}, {}, true, ""},
    // Empty inputs.
    {"empty sets", "en_US", {"en_US"}, {}, {}, true, ""},
    {"empty available, SOURCE in second",
     "en_US",
     {"fr_FR"},
     {"en_US"},
     {"SOURCE", "fr_FR"},
     false,
     "SOURCE"},
    {"disjoint sets", "en_US", {"de_DE"}, {"en_US"}, {"de_DE"}, false, ""},
    {"empty request and preferences", "", {}, {"fr_FR", "en_GB"}, {}, true, "en_GB"},
    {"empty preference skipped", "", {"", "fr"}, {"fr_CA", "en_US"}, {}, true, "fr_CA"},
    // Preferences.
    {"first resolving preference wins",
     "ja_JP",
     {"de_CH", "en_GB"},
     {"de_AT", "en_GB"},
     {},
     true,
     "de_AT"},
    {"unresolved preference passed over",
     "ja_JP",
     {"xx_YY", "ko_KR", "en_GB"},
     {"en_GB", "fr_FR"},
     {},
     true,
     "en_GB"},
    {"language preference available", "ja_JP", {"fr"}, {"fr", "fr_FR"}, {}, true, "fr"},
    {"language preference to its first locale",
     "ja_JP",
     {"fr"},
     {"fr_CH", "fr_CA"},
     {},
     true,
     "fr_CA"},
    {"request beats preferences", "en_AU", {"fr_FR"}, {"en_GB", "fr_FR"}, {}, true, "en_GB"},
    {"SOURCE request without SOURCE to dominance",
     "SOURCE",
     {"en_US"},
     {"en_US", "de_DE"},
     {"en_US", "de_DE"},
     false,
     "de_DE"},
    {"SOURCE outranks dominance", "ja_JP", {"ko_KR"}, {"de_DE", "SOURCE"}, {}, true, "SOURCE"},
    {"SOURCE requested and available", "SOURCE", {}, {"SOURCE", "de_DE"}, {}, true, "SOURCE"},
    // Exact comparison with SOURCE: other spellings are ordinary tags.
    {"lower-case source is a tag", "source", {"fr_FR"}, {"fr_FR", "de_DE"}, {}, true, "fr_FR"},
    {"Source is a tag", "Source", {"fr_FR"}, {"fr_FR", "de_DE"}, {}, true, "fr_FR"},
    {"source available exactly", "source", {}, {"source", "de_DE"}, {}, true, "source"},
    {"SOURCE as a preference is a tag",
     "ja_JP",
     {"SOURCE"},
     {"SOURCE", "de_DE"},
     {"de_DE"},
     false,
     "de_DE"},
};

TYPED_TEST(FallbackTest, EntityFallback) {
  using F = TypeParam;
  for (const EntityRow& row : kEntityRows) {
    SCOPED_TRACE(row.name);
    const typename F::String requested = F::text(row.requested);
    const typename F::List preferences = F::list(row.preferences);
    const typename F::Set first = F::set(row.firstSet);
    const typename F::Set second = F::set(row.sameSet ? row.firstSet : row.secondSet);
    if (row.sameSet) {
      EXPECT_EQ(F::getFallbackForEntity(requested, preferences, first, first),
                F::text(row.expected))
          << "one set passed twice";
    }
    EXPECT_EQ(F::getFallbackForEntity(requested, preferences, first, second), F::text(row.expected))
        << (row.sameSet ? "two distinct equal sets" : "two sets");
    EXPECT_EQ(requested, F::text(row.requested));
    EXPECT_EQ(preferences, F::list(row.preferences));
    EXPECT_EQ(first, F::set(row.firstSet));
  }
}

TYPED_TEST(FallbackTest, EntityResultIsAvailableOrSourceOrEmpty) {
  using F = TypeParam;
  for (const EntityRow& row : kEntityRows) {
    SCOPED_TRACE(row.name);
    const typename F::Set first = F::set(row.firstSet);
    const typename F::Set second = F::set(row.sameSet ? row.firstSet : row.secondSet);
    const typename F::String result =
        F::getFallbackForEntity(F::text(row.requested), F::list(row.preferences), first, second);
    if (result.empty() || result == F::source()) continue;
    EXPECT_EQ(first.count(result), 1u);
    EXPECT_EQ(second.count(result), 1u);
  }
}

// Tags with an embedded NUL or a byte above 0x7F are ordinary tags that the registry does not
// hold: found only when asked for exactly, never through a language, never dominant.
TYPED_TEST(FallbackTest, TagsWithNulAndNonAsciiUnits) {
  using F = TypeParam;
  const std::string enUSNul("en_US\0", 6);
  const std::string enNul("en\0", 3);
  const std::string nul(1, '\0');
  const std::string high("\xE9");
  const std::string sourceNul("SOURCE\0", 7);
  const std::string prefNul("xx\0yy", 5);

  struct Row {
    const char* name;
    Rule rule;
    std::string tag;
    Tags available;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"NUL-suffixed tag asked exactly", Rule::ByLocale, enUSNul, {enUSNul, "en_GB"}, enUSNul},
      {"NUL-suffixed tag is not the locale", Rule::ByLocale, "en_US", {enUSNul, "en_GB"}, "en_GB"},
      {"NUL-suffixed language has no list", Rule::ByLocale, enNul, {"en_GB"}, ""},
      {"NUL-suffixed member never in a list",
       Rule::WithinLanguage,
       "en",
       {enNul, "en_AU"},
       "en_AU"},
      {"high unit asked exactly", Rule::ByLocale, high, {high, "fr_FR"}, high},
      {"high unit within its own set", Rule::WithinLanguage, high, {high}, high},
      {"NUL and high units never dominant",
       Rule::ByDominance,
       "",
       {nul, "de_DE" + high, "fr_FR"},
       "fr_FR"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const typename F::Set available = F::set(row.available);
    const typename F::String tag = F::text(row.tag);
    EXPECT_EQ(applyRule<F>(row.rule, tag, available), F::text(row.expected));
    EXPECT_EQ(tag, F::text(row.tag)) << "the tag changed";
    EXPECT_EQ(available, F::set(row.available)) << "the set changed";
  }

  struct EntityCase {
    const char* name;
    std::string requested;
    Tags preferences;
    Tags firstSet;
    Tags secondSet;
    std::string expected;
  };
  const std::vector<EntityCase> entities = {
      {"unavailable request, NUL preference",
       "de_DE" + high,
       {prefNul},
       {prefNul, "de_DE"},
       {prefNul, "de_DE"},
       prefNul},
      {"high unit only in first set", high, {}, {high, "de_DE"}, {"de_DE"}, "de_DE"},
      {"common high unit without ordinal", "", {}, {high, "de_DE"}, {high}, ""},
      {"SOURCE with NUL is a tag",
       sourceNul,
       {"fr_FR"},
       {sourceNul, "de_DE"},
       {sourceNul, "de_DE"},
       sourceNul},
      {"SOURCE with NUL is no SOURCE",
       "ja_JP",
       {},
       {sourceNul, "de_DE"},
       {sourceNul, "de_DE"},
       "de_DE"},
  };
  for (const EntityCase& row : entities) {
    SCOPED_TRACE(row.name);
    const typename F::Set first = F::set(row.firstSet);
    const typename F::Set second = F::set(row.secondSet);
    EXPECT_EQ(
        F::getFallbackForEntity(F::text(row.requested), F::list(row.preferences), first, second),
        F::text(row.expected));
    if (row.firstSet == row.secondSet) {
      EXPECT_EQ(
          F::getFallbackForEntity(F::text(row.requested), F::list(row.preferences), first, first),
          F::text(row.expected))
          << "one set passed twice";
    }
    EXPECT_EQ(first, F::set(row.firstSet));
    EXPECT_EQ(second, F::set(row.secondSet));
  }
}

// Wide code units above 0xFF whose low byte spells a registered tag are other tags.
TEST(FallbackWide, LowByteLookalikesAreOtherTags) {
  using quorvel_test::wideText;
  using quorvel_test::wideUnits;
  const quorvelw400::LocaleString lookalike = wideUnits({'e', 'n', '_', 0x0155, 'S'});
  const quorvelw400::LocaleSet available = {lookalike, wideText("en_GB")};
  EXPECT_EQ(quorvelw400::getFallbackByLocale(lookalike, available), lookalike);
  EXPECT_EQ(quorvelw400::getFallbackByLocale(wideText("en_US"), available), wideText("en_GB"));
  EXPECT_EQ(quorvelw400::getFallbackByLocale(lookalike, {wideText("en_US")}),
            quorvelw400::LocaleString());
  EXPECT_EQ(quorvelw400::getFallbackByDominance(available), wideText("en_GB"));
  EXPECT_EQ(quorvelw400::getFallbackByDominance({wideUnits({0x0165, 0x016E})}),
            quorvelw400::LocaleString());
  const quorvelw400::LocaleSet sourceLookalike = {wideUnits({'S', 'O', 'U', 'R', 'C', 0x0145}),
                                                  wideText("de_DE")};
  EXPECT_EQ(
      quorvelw400::getFallbackForEntity(wideText("ja_JP"), {}, sourceLookalike, sourceLookalike),
      wideText("de_DE"));
}

}  // namespace
