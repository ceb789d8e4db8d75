// The selection rules (within a language, by locale, by dominance) and entity fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity_cases.h"
#include "family_adapters.h"

namespace {

using Tags = std::vector<std::string>;

// The fixture holds no state. Each typed test body is compiled once per family, and the type
// parameter is an adapter whose static calls and types hide whether the tags are narrow or wide,
// so an expectation written here binds both families alike.
template <typename Family>
class FallbackTest : public ::testing::Test {};
TYPED_TEST_SUITE(FallbackTest, quorvel_test::BothFamilies, quorvel_test::FamilyName);

// Selects which adapter call applyRule makes for a row, so that one table can drive all three
// operations.
enum class Rule { WithinLanguage, ByLocale, ByDominance };

// Dominance takes no tag, so the tag is ignored for that rule. ByDominance leaves the switch and
// is answered by the return below it, which also gives every path a result. A new enumerator needs
// its own case, because a value without one would be answered by dominance too.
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

// One expectation in narrow text, converted to the family's own types when the test runs. The tags
// are std::string rather than C strings so that an embedded NUL survives. The order of available
// carries no meaning, because the tags end up in a set.
struct SelectionRow {
  const char* name;
  Rule rule;
  std::string tag;  // unused by ByDominance
  Tags available;
  // Empty when the rule finds no tag.
  std::string expected;
};

// For en_NZ by locale against en_GB and en_US there is no exact match, so the language en is used
// and its priority list reaches en_US before en_GB. Strings with a NUL need the explicit length: a
// constructor given only the literal would stop at the NUL, while length 6 keeps it as the sixth
// unit of en_US plus NUL.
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
    // Tags with an embedded NUL or a byte above 0x7F are ordinary tags that the registry does
    // not hold: found only when asked for exactly, never through a language, never dominant.
    {"NUL-suffixed tag asked exactly",
     Rule::ByLocale,
     std::string("en_US\0", 6),
     {std::string("en_US\0", 6), "en_GB"},
     std::string("en_US\0", 6)},
    {"NUL-suffixed tag is not the locale",
     Rule::ByLocale,
     "en_US",
     {std::string("en_US\0", 6), "en_GB"},
     "en_GB"},
    {"NUL-suffixed language has no list", Rule::ByLocale, std::string("en\0", 3), {"en_GB"}, ""},
    {"NUL-suffixed member never in a list",
     Rule::WithinLanguage,
     "en",
     {std::string("en\0", 3), "en_AU"},
     "en_AU"},
    {"high unit asked exactly", Rule::ByLocale, "\xE9", {"\xE9", "fr_FR"}, "\xE9"},
    {"high unit within its own set", Rule::WithinLanguage, "\xE9", {"\xE9"}, "\xE9"},
    {"NUL and high units never dominant",
     Rule::ByDominance,
     "",
     {std::string(1, '\0'), "de_DE\xE9", "fr_FR"},
     "fr_FR"},
};

TYPED_TEST(FallbackTest, SelectionRules) {
  using F = TypeParam;
  for (const SelectionRow& row : kSelectionRows) {
    SCOPED_TRACE(row.name);
    const typename F::String tag = F::text(row.tag);
    const typename F::Set available = F::set(row.available);
    // F must be spelled out, since the parameter types are nested in it and cannot be deduced.
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    EXPECT_EQ(applyRule<F>(row.rule, tag, available), F::text(row.expected));
    EXPECT_EQ(tag, F::text(row.tag)) << "the tag changed";
    EXPECT_EQ(available, F::set(row.available)) << "the set changed";
  }
}

// Walks each list from its end, so every inserted tag ranks ahead of all those already in the set
// and must be the new answer. For no, whose list is no_NO, nb, nb_NO, the answers are nb_NO, then
// nb, then no_NO. This relies on a language not standing behind another tag in its own list,
// because an available language beats its list.
TYPED_TEST(FallbackTest, WithinLanguageFollowsEveryPriorityList) {
  using F = TypeParam;
  // With only the last element of a list available, each earlier element is passed over.
  for (const char* language : {"ar", "de", "en", "es", "fr", "zh", "zh_TW", "no", "nb"}) {
    SCOPED_TRACE(language);
    const typename F::List list = F::priorityListCopy(F::text(language));
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(list.empty());
    typename F::Set available;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      available.insert(*it);
      EXPECT_EQ(F::getFallbackWithinLanguage(F::text(language), available), *it);
    }
  }
}

// Rows marked sameSet run twice, once with a single object for both sets and once with two equal
// objects. The operation may take a shortcut for the first form, and both must give the same
// answer.
TYPED_TEST(FallbackTest, EntityFallback) {
  using F = TypeParam;
  for (const quorvel_test::EntityCase& row : quorvel_test::kEntityCases) {
    SCOPED_TRACE(row.name);
    const typename F::String requested = F::text(row.requested);
    const typename F::List preferences = F::list(row.preferences);
    const typename F::Set first = F::set(row.firstSet);
    // For a sameSet row secondSet is ignored and the first set's tags are built again as a
    // separate object.
    const typename F::Set second = F::set(row.sameSet ? row.firstSet : row.secondSet);
    if (row.sameSet) {
      EXPECT_EQ(F::getFallbackForEntity(requested, preferences, first, first),
                F::text(row.expected))
          << "one set passed twice";
    }
    EXPECT_EQ(F::getFallbackForEntity(requested, preferences, first, second), F::text(row.expected))
        << (row.sameSet ? "two distinct equal sets" : "two sets");
    // The inputs are compared with values built afresh from the row, so a change made through the
    // const references would show.
    EXPECT_EQ(requested, F::text(row.requested));
    EXPECT_EQ(preferences, F::list(row.preferences));
    EXPECT_EQ(first, F::set(row.firstSet));
    EXPECT_EQ(second, F::set(row.sameSet ? row.firstSet : row.secondSet));
  }
}

// Checks a property instead of exact answers: a tag that is served must be in both sets, whichever
// rule chose it.
TYPED_TEST(FallbackTest, EntityResultIsAvailableOrSourceOrEmpty) {
  using F = TypeParam;
  for (const quorvel_test::EntityCase& row : quorvel_test::kEntityCases) {
    SCOPED_TRACE(row.name);
    const typename F::Set first = F::set(row.firstSet);
    const typename F::Set second = F::set(row.sameSet ? row.firstSet : row.secondSet);
    const typename F::String result =
        F::getFallbackForEntity(F::text(row.requested), F::list(row.preferences), first, second);
    // These two results are allowed without being members of either set.
    if (result.empty() || result == F::source()) continue;
    EXPECT_EQ(first.count(result), 1u);
    EXPECT_EQ(second.count(result), 1u);
  }
}

// Wide code units above 0xFF whose low byte spells a registered tag are other tags.
TEST(FallbackWide, LowByteLookalikesAreOtherTags) {
  using quorvel_test::wideText;
  using quorvel_test::wideUnits;
  // The low byte of 0x0155 is 0x55, the letter U, so cutting the units to bytes would turn this
  // tag into en_US.
  const quorvelw400::LocaleString lookalike = wideUnits({'e', 'n', '_', 0x0155, 'S'});
  const quorvelw400::LocaleSet available = {lookalike, wideText("en_GB")};
  EXPECT_EQ(quorvelw400::getFallbackByLocale(lookalike, available), lookalike);
  // A byte-wise comparison would accept the lookalike as en_US here. Instead the language en leads
  // to en_GB.
  EXPECT_EQ(quorvelw400::getFallbackByLocale(wideText("en_US"), available), wideText("en_GB"));
  // The reverse direction: the lookalike has no language, so it cannot reach en_US.
  EXPECT_EQ(quorvelw400::getFallbackByLocale(lookalike, {wideText("en_US")}),
            quorvelw400::LocaleString());
  // The real en_US would beat en_GB by dominance, so this answer shows that the lookalike received
  // no ordinal.
  EXPECT_EQ(quorvelw400::getFallbackByDominance(available), wideText("en_GB"));
  // The low bytes 0x65 and 0x6E spell en, yet the tag has no rank and nothing is chosen.
  EXPECT_EQ(quorvelw400::getFallbackByDominance({wideUnits({0x0165, 0x016E})}),
            quorvelw400::LocaleString());
  // The low byte of 0x0145 is 0x45, the letter E, which would complete SOURCE.
  const quorvelw400::LocaleSet sourceLookalike = {wideUnits({'S', 'O', 'U', 'R', 'C', 0x0145}),
                                                  wideText("de_DE")};
  // Neither ja_JP nor the empty preference list leads to a member, so de_DE is left as the answer
  // and the lookalike is not served as SOURCE.
  EXPECT_EQ(
      quorvelw400::getFallbackForEntity(wideText("ja_JP"), {}, sourceLookalike, sourceLookalike),
      wideText("de_DE"));
}

}  // namespace
