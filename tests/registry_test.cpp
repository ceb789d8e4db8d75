// The built-in registry's contents and the six registry queries.
//
// The expected contents are written out here from the locale table, independently of the
// library's own table, and compared through the public queries only.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "family_adapters.h"

namespace {

using quorvel_test::Wide;
using quorvel_test::wideText;
using quorvel_test::wideUnits;

// Languages with one locale: the language is the part before the underscore.
const std::vector<std::string> kSingleLocales = {
    "af_ZA",  "az_AZ", "be_BY", "bg_BG", "bn_IN", "bs_BA", "ca_ES", "cs_CZ", "cy_GB", "da_DK",
    "el_GR",  "et_EE", "eu_ES", "fa_IR", "fi_FI", "fo_FO", "gl_ES", "gu_IN", "he_IL", "hi_IN",
    "hr_HR",  "hu_HU", "hy_AM", "id_ID", "is_IS", "ja_JP", "ka_GE", "kk_KZ", "kn_IN", "ko_KR",
    "kok_IN", "lt_LT", "lv_LV", "mk_MK", "ml_IN", "mn_MN", "mr_IN", "mt_MT", "nb_NO", "nn_NO",
    "pa_IN",  "pl_PL", "ro_RO", "ru_RU", "se_NO", "sk_SK", "sl_SI", "sq_AL", "sw_KE", "syr_SY",
    "ta_IN",  "te_IN", "th_TH", "tn_ZA", "tr_TR", "uk_UA", "uz_UZ", "vi_VN", "xh_ZA", "zu_ZA"};

struct MultiLocaleLanguage {
  std::string language;
  std::vector<std::string> locales;  // the primary locale first, then the others in tag order
};

const std::vector<MultiLocaleLanguage> kMultiLocaleLanguages = {
    {"ar",
     {"ar_SA", "ar_AE", "ar_BH", "ar_DZ", "ar_EG", "ar_IQ", "ar_JO", "ar_KW", "ar_LB", "ar_LY",
      "ar_MA", "ar_OM", "ar_QA", "ar_SY", "ar_TN", "ar_YE"}},
    {"de", {"de_DE", "de_AT", "de_CH", "de_LI", "de_LU"}},
    {"en",
     {"en_US", "en_AU", "en_BZ", "en_CA", "en_GB", "en_IE", "en_JM", "en_NZ", "en_PH", "en_TT",
      "en_VI", "en_ZA", "en_ZW"}},
    {"es",
     {"es_ES", "es_AR", "es_BO", "es_CL", "es_CO", "es_CR", "es_DO", "es_EC", "es_GT", "es_HN",
      "es_MX", "es_NI", "es_PA", "es_PE", "es_PR", "es_PY", "es_SV", "es_UY", "es_VE"}},
    {"fr", {"fr_FR", "fr_BE", "fr_CA", "fr_CH", "fr_LU", "fr_MC"}},
    {"it", {"it_IT", "it_CH"}},
    {"ms", {"ms_MY", "ms_BN"}},
    {"nl", {"nl_NL", "nl_BE"}},
    {"pt", {"pt_BR", "pt_PT"}},
    {"sr", {"sr_CS", "sr_BA"}},
    {"sv", {"sv_SE", "sv_FI"}},
    {"zh_CN", {"zh_CN", "zh_SG"}},
    {"zh_TW", {"zh_TW", "zh_HK", "zh_MO"}},
};

// The five lists that the Chinese and Norwegian adjustments leave.
const std::map<std::string, std::vector<std::string>> kAdjustedLists = {
    {"zh", {"zh_CN", "zh_SG", "zh_TW", "zh_HK", "zh_MO"}},
    {"zh_CN", {"zh_CN", "zh_SG", "zh"}},
    {"zh_TW", {"zh_TW", "zh_HK", "zh_MO", "zh"}},
    {"no", {"no_NO", "nb", "nb_NO"}},
    {"nb", {"nb_NO", "no", "no_NO"}},
};

struct BuiltinRow {
  std::string locale;
  std::string language;
};

std::vector<BuiltinRow> builtinRows() {
  std::vector<BuiltinRow> rows;
  for (const std::string& locale : kSingleLocales) {
    rows.push_back({locale, locale.substr(0, locale.find('_'))});
  }
  for (const MultiLocaleLanguage& language : kMultiLocaleLanguages) {
    for (const std::string& locale : language.locales) rows.push_back({locale, language.language});
  }
  return rows;
}

// Every language with its final priority list, ordered as the registry orders its keys.
std::map<std::string, std::vector<std::string>> expectedPriorityLists() {
  std::map<std::string, std::vector<std::string>> lists;
  for (const std::string& locale : kSingleLocales) {
    lists[locale.substr(0, locale.find('_'))] = {locale};
  }
  for (const MultiLocaleLanguage& language : kMultiLocaleLanguages) {
    lists[language.language] = language.locales;
  }
  for (const auto& adjusted : kAdjustedLists) lists[adjusted.first] = adjusted.second;
  return lists;
}

// The numbering walk over the expected lists: keys in ascending order, each key then its
// list; a tag met again keeps its last number.
std::map<std::string, int> expectedOrdinals() {
  std::map<std::string, int> ordinals;
  int counter = 0;
  for (const auto& entry : expectedPriorityLists()) {
    ordinals[entry.first] = counter++;
    for (const std::string& tag : entry.second) ordinals[tag] = counter++;
  }
  return ordinals;
}

TEST(RegistryTestData, MatchesTheBuiltinTableShape) {
  // Guards the expectations below rather than the library.
  EXPECT_EQ(kSingleLocales.size(), 60u);
  EXPECT_EQ(kMultiLocaleLanguages.size(), 13u);
  const std::vector<BuiltinRow> rows = builtinRows();
  EXPECT_EQ(rows.size(), 136u);
  std::set<std::string> distinct;
  for (const BuiltinRow& row : rows) distinct.insert(row.locale);
  EXPECT_EQ(distinct.size(), 136u);
  EXPECT_EQ(expectedPriorityLists().size(), 75u);
  EXPECT_EQ(expectedOrdinals().size(), 210u);
}

TEST(RegistryContents, EveryBuiltinLocaleIsKnownUnderItsLanguage) {
  for (const BuiltinRow& row : builtinRows()) {
    SCOPED_TRACE(row.locale);
    EXPECT_TRUE(quorvelw400::isKnownLocale(wideText(row.locale)));
    EXPECT_EQ(quorvelw400::lookupLanguageForLocale(wideText(row.locale)), wideText(row.language));
    EXPECT_TRUE(quorvelw400::isKnownLanguage(wideText(row.language)));
    // Each built-in locale stands exactly once in its own language's list.
    const quorvelw400::LocaleList* list =
        quorvelw400::lookupPerLangPriorityList(wideText(row.language));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::count(list->begin(), list->end(), wideText(row.locale)), 1);
    // No locale belongs to the umbrella language "zh".
    EXPECT_NE(quorvelw400::lookupLanguageForLocale(wideText(row.locale)), wideText("zh"));
  }
  EXPECT_TRUE(quorvelw400::isKnownLocale(wideText("no_NO")));
  EXPECT_EQ(quorvelw400::lookupLanguageForLocale(wideText("no_NO")), wideText("no"));
}

TEST(RegistryContents, PriorityListsAreTheBuiltinListsWithTheAdjustments) {
  for (const auto& entry : expectedPriorityLists()) {
    SCOPED_TRACE(entry.first);
    const quorvelw400::LocaleList* list =
        quorvelw400::lookupPerLangPriorityList(wideText(entry.first));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, Wide::list(entry.second));
  }
}

TEST(RegistryContents, AdjustedListsAreExact) {
  for (const auto& entry : kAdjustedLists) {
    SCOPED_TRACE(entry.first);
    EXPECT_EQ(Wide::priorityListCopy(wideText(entry.first)), Wide::list(entry.second));
  }
  // Nynorsk and Sami are left alone by the Norwegian adjustment.
  EXPECT_EQ(Wide::priorityListCopy(wideText("nn")), Wide::list({"nn_NO"}));
  EXPECT_EQ(Wide::priorityListCopy(wideText("se")), Wide::list({"se_NO"}));
}

TEST(RegistryContents, OrdinalsAreDistinctAndCoverExactlyTheNumberedRange) {
  std::set<int> gaps = {146, 147, 148, 149, 206, 207, 208, 209, 210, 211, 212, 215, 216};
  std::set<int> expected;
  for (int ordinal = 0; ordinal <= 222; ++ordinal) {
    if (gaps.count(ordinal) == 0) expected.insert(ordinal);
  }
  ASSERT_EQ(expected.size(), 210u);

  // Every key and every list element of the registry has an ordinal, and no two share one.
  std::set<std::string> tags;
  for (const auto& entry : expectedPriorityLists()) {
    tags.insert(entry.first);
    tags.insert(entry.second.begin(), entry.second.end());
  }
  std::set<int> seen;
  for (const std::string& tag : tags) {
    SCOPED_TRACE(tag);
    const int* ordinal = quorvelw400::lookupPriorityOrdinal(wideText(tag));
    ASSERT_NE(ordinal, nullptr);
    EXPECT_TRUE(seen.insert(*ordinal).second) << "ordinal " << *ordinal << " is shared";
  }
  EXPECT_EQ(tags.size(), 210u);
  EXPECT_EQ(seen, expected);
}

TEST(RegistryContents, OrdinalsFollowTheNumberingWalk) {
  for (const auto& entry : expectedOrdinals()) {
    SCOPED_TRACE(entry.first);
    const int* ordinal = quorvelw400::lookupPriorityOrdinal(wideText(entry.first));
    ASSERT_NE(ordinal, nullptr);
    EXPECT_EQ(*ordinal, entry.second);
  }
}

TEST(RegistryContents, StatedOrdinals) {
  struct Row {
    const char* tag;
    int ordinal;
  };
  const std::vector<Row> rows = {
      {"af", 0},      {"af_ZA", 1},   {"ar", 2},      {"ar_SA", 3},   {"ar_AE", 4},
      {"ar_YE", 18},  {"az", 19},     {"de", 37},     {"de_DE", 38},  {"de_AT", 39},
      {"en", 45},     {"en_US", 46},  {"en_AU", 47},  {"es", 59},     {"es_ES", 60},
      {"nl", 150},    {"nl_NL", 151}, {"nl_BE", 152}, {"no", 155},    {"no_NO", 156},
      {"nb", 157},    {"nb_NO", 158}, {"pt", 163},    {"pt_BR", 164}, {"pt_PT", 165},
      {"xh_ZA", 205}, {"zh_CN", 213}, {"zh_SG", 214}, {"zh_TW", 217}, {"zh_HK", 218},
      {"zh_MO", 219}, {"zh", 220},    {"zu", 221},    {"zu_ZA", 222},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    const int* ordinal = quorvelw400::lookupPriorityOrdinal(wideText(row.tag));
    ASSERT_NE(ordinal, nullptr);
    EXPECT_EQ(*ordinal, row.ordinal);
  }
}

TEST(RegistryContents, LanguagesRankBeforeTheirLocalesAndThePrimaryFirst) {
  const std::set<std::string> renumbered = {"zh", "zh_CN", "zh_TW", "nb", "no"};
  for (const auto& entry : expectedPriorityLists()) {
    if (renumbered.count(entry.first) != 0) continue;
    SCOPED_TRACE(entry.first);
    const int language = *quorvelw400::lookupPriorityOrdinal(wideText(entry.first));
    const int primary = *quorvelw400::lookupPriorityOrdinal(wideText(entry.second.front()));
    EXPECT_LT(language, primary);
    for (const std::string& tag : entry.second) {
      if (tag != entry.second.front()) {
        EXPECT_LT(primary, *quorvelw400::lookupPriorityOrdinal(wideText(tag))) << tag;
      }
    }
  }
}

// The queries' documented answers, run through both families.
template <typename Family>
class RegistryQueryTest : public ::testing::Test {};
TYPED_TEST_SUITE(RegistryQueryTest, quorvel_test::BothFamilies, quorvel_test::FamilyName);

TYPED_TEST(RegistryQueryTest, KnownLocalesAndLanguages) {
  using F = TypeParam;
  struct Row {
    const char* tag;
    bool locale;
    bool language;
  };
  const std::vector<Row> rows = {
      {"en_US", true, false},   {"zh_CN", true, true},   {"zh_TW", true, true},
      {"no_NO", true, false},   {"nb_NO", true, false},  {"en", false, true},
      {"zh", false, true},      {"no", false, true},     {"nb", false, true},
      {"EN_US", false, false},  {"en-US", false, false}, {"en_us", false, false},
      {"iw", false, false},     {"ji", false, false},    {"in", false, false},
      {"yi", false, false},     {"zh_HK", true, false},  {"", false, false},
      {" en", false, false},    {"en ", false, false},   {"DEFAULT", false, false},
      {"SOURCE", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    EXPECT_EQ(F::isKnownLocale(F::text(row.tag)), row.locale);
    EXPECT_EQ(F::isKnownLanguage(F::text(row.tag)), row.language);
  }
}

TYPED_TEST(RegistryQueryTest, LanguageOfLocaleAndTag) {
  using F = TypeParam;
  struct Row {
    const char* tag;
    const char* languageForLocale;  // lookupLanguageForLocale
    const char* language;           // localeToLanguage
  };
  const std::vector<Row> rows = {
      {"de_AT", "de", "de"},
      {"zh_SG", "zh_CN", "zh_CN"},
      {"zh_HK", "zh_TW", "zh_TW"},
      {"zh_MO", "zh_TW", "zh_TW"},
      {"zh_TW", "zh_TW", "zh_TW"},
      {"zh_CN", "zh_CN", "zh_CN"},
      {"no_NO", "no", "no"},
      {"nb_NO", "nb", "nb"},
      {"en_GB", "en", "en"},
      {"he_IL", "he", "he"},
      {"kok_IN", "kok", "kok"},
      {"en", "", "en"},
      {"zh", "", "zh"},
      {"no", "", "no"},
      {"xx", "", ""},
      {"xx_YY", "", ""},
      {"EN_GB", "", ""},
      {"", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    EXPECT_EQ(F::lookupLanguageForLocale(F::text(row.tag)), F::text(row.languageForLocale));
    EXPECT_EQ(F::localeToLanguage(F::text(row.tag)), F::text(row.language));
  }
}

TYPED_TEST(RegistryQueryTest, OrdinalsAndPriorityLists) {
  using F = TypeParam;
  for (const auto& entry : expectedOrdinals()) {
    SCOPED_TRACE(entry.first);
    const int* ordinal = F::lookupPriorityOrdinal(F::text(entry.first));
    ASSERT_NE(ordinal, nullptr);
    EXPECT_EQ(*ordinal, entry.second);
  }
  for (const char* tag : {"iw", "en-US", "EN_US", "", "SOURCE", "DEFAULT", "yi"}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(F::lookupPriorityOrdinal(F::text(tag)), nullptr);
  }

  EXPECT_EQ(F::priorityListCopy(F::text("no")), F::list({"no_NO", "nb", "nb_NO"}));
  EXPECT_EQ(F::priorityListCopy(F::text("pt")), F::list({"pt_BR", "pt_PT"}));
  EXPECT_TRUE(F::priorityListCopy(F::text("en_US")).empty());
  EXPECT_TRUE(F::priorityListCopy(F::text("")).empty());
}

// Every registered tag and tags one step away from one (another letter case, a unit more or
// less, another separator): each operation that looks a tag up in the registry on its own
// answers as the exact queries do.
TYPED_TEST(RegistryQueryTest, TagsAndNearMissesAnswerAsTheQueries) {
  using F = TypeParam;
  std::vector<std::string> tags;
  for (const auto& entry : expectedOrdinals()) {
    const std::string& tag = entry.first;
    std::string otherCase = tag;
    for (char& c : otherCase) c = static_cast<char>(c ^ 0x20);
    std::string hyphen = tag;
    std::replace(hyphen.begin(), hyphen.end(), '_', '-');
    tags.insert(tags.end(), {tag, otherCase, tag + "A", tag + "a", tag.substr(0, tag.size() - 1),
                             "x" + tag, hyphen});
  }
  for (const std::string& tag : tags) {
    SCOPED_TRACE(tag);
    const typename F::String t = F::text(tag);
    const typename F::String language = F::isKnownLocale(t)
                                            ? F::lookupLanguageForLocale(t)
                                            : (F::isKnownLanguage(t) ? t : typename F::String());
    EXPECT_EQ(F::localeToLanguage(t), language);
    const bool ranked = F::lookupPriorityOrdinal(t) != nullptr;
    EXPECT_EQ(F::getFallbackByDominance(F::set({tag, "SOURCE"})),
              ranked ? t : typename F::String());
    // A tag without a priority list is chosen within its language only as itself.
    if (F::priorityListCopy(t).empty()) {
      EXPECT_EQ(F::getFallbackWithinLanguage(t, F::set({tag, "SOURCE"})), t);
      EXPECT_EQ(F::getFallbackWithinLanguage(t, F::set({"SOURCE"})), typename F::String());
    }
  }
}

// Dominance over all registered tags, taking the winner away each time, meets them in the
// order of their ordinals.
TYPED_TEST(RegistryQueryTest, DominanceMeetsEveryTagInOrdinalOrder) {
  using F = TypeParam;
  std::vector<std::pair<int, std::string>> byOrdinal;
  for (const auto& entry : expectedOrdinals()) byOrdinal.emplace_back(entry.second, entry.first);
  std::sort(byOrdinal.begin(), byOrdinal.end());
  std::vector<std::string> tags;
  for (const auto& entry : byOrdinal) tags.push_back(entry.second);
  typename F::Set remaining = F::set(tags);
  for (const std::string& tag : tags) {
    SCOPED_TRACE(tag);
    ASSERT_EQ(F::getFallbackByDominance(remaining), F::text(tag));
    remaining.erase(F::text(tag));
  }
  EXPECT_EQ(F::getFallbackByDominance(remaining), typename F::String());
}

TEST(RegistryQueries, PointerResultsPointIntoTheRegistry) {
  EXPECT_EQ(quorvelw400::lookupPerLangPriorityList(wideText("en_US")), nullptr);
  EXPECT_EQ(quorvelw400::lookupPerLangPriorityList(wideText("")), nullptr);
  const quorvelw400::LocaleList* pt = quorvelw400::lookupPerLangPriorityList(wideText("pt"));
  ASSERT_NE(pt, nullptr);
  EXPECT_EQ(quorvelw400::lookupPerLangPriorityList(wideText("pt")), pt);
  // A copy of the argument finds the same entry: the lookup does not depend on the object.
  const quorvelw400::LocaleString en = wideText("en_US");
  EXPECT_EQ(quorvelw400::lookupPriorityOrdinal(en),
            quorvelw400::lookupPriorityOrdinal(quorvelw400::LocaleString(en)));
}

// Tags the registry does not hold, as code unit values; a family runs the rows whose units it
// can hold (a narrow byte 0x80-0xFF widens to 0xFF80-0xFFFF, a wide unit is taken as it is).
struct NeutralRow {
  std::string name;
  std::vector<unsigned> units;
};

// The bytes of `text` as code unit values, then `last` if given.
std::vector<unsigned> unitsOf(const std::string& text, std::vector<unsigned> last = {}) {
  std::vector<unsigned> units;
  for (char c : text) units.push_back(static_cast<unsigned char>(c));
  units.insert(units.end(), last.begin(), last.end());
  return units;
}

std::vector<NeutralRow> neutralRows() {
  std::vector<NeutralRow> rows = {
      {"empty", {}},
      // Embedded NULs are ordinary code units: no prefix or suffix match.
      {"en_US NUL", unitsOf(std::string("en_US\0", 6))},
      {"en NUL _US", unitsOf(std::string("en\0_US", 6))},
      {"NUL en", unitsOf(std::string("\0en", 3))},
      {"NUL", {0}},
      // Code units whose low byte spells a registered tag are different tags.
      {"en + 0x100", {0x165, 0x16E}},
      {"en + 0xFF00", {0xFF65, 0xFF6E}},
      {"en 0x015F US", {0x65, 0x6E, 0x15F, 0x55, 0x53}},
      {"en_U 0xFF53", {0x65, 0x6E, 0x5F, 0x55, 0xFF53}},
      {"2^20 letters", std::vector<unsigned>(1u << 20, 'a')},
      {"en_US and 100000 letters", unitsOf("en_US" + std::string(100000, 'x'))},
  };
  // Each unit 0x80-0xFF alone, after a locale and inside a language code.
  for (unsigned unit = 0x80; unit <= 0xFF; ++unit) {
    const std::string name = quorvel_test::describe(wideUnits({unit}));
    rows.push_back({name, {unit}});
    rows.push_back({"en_US " + name, unitsOf("en_US", {unit})});
    rows.push_back({"e " + name, unitsOf("e", {unit})});
  }
  return rows;
}

// Every query gives its neutral answer for a tag that is not registered.
TYPED_TEST(RegistryQueryTest, MalformedTagsGiveNeutralAnswers) {
  using F = TypeParam;
  for (const NeutralRow& row : neutralRows()) {
    if (std::any_of(row.units.begin(), row.units.end(),
                    [](unsigned unit) { return unit > F::kLargestUnit; })) {
      continue;
    }
    SCOPED_TRACE(row.name);
    const typename F::String tag = F::fromUnits(row.units);
    EXPECT_FALSE(F::isKnownLocale(tag));
    EXPECT_FALSE(F::isKnownLanguage(tag));
    EXPECT_TRUE(F::lookupLanguageForLocale(tag).empty());
    EXPECT_EQ(F::lookupPriorityOrdinal(tag), nullptr);
    EXPECT_FALSE(F::hasPriorityList(tag));
    EXPECT_TRUE(F::localeToLanguage(tag).empty());
  }
}

TEST(RegistryQueries, EveryNonAsciiCodeUnitMakesAnUnknownTag) {
  for (unsigned unit = 0x80; unit <= 0xFFFF; ++unit) {
    const auto c = static_cast<quorvelw400::LocaleChar>(unit);
    quorvelw400::LocaleString alone(1, c);
    quorvelw400::LocaleString afterLocale = wideText("en_US") + c;
    quorvelw400::LocaleString inLanguage = wideText("e") + c;
    // Checked in one condition so that the loop stays quiet unless something fails.
    if (quorvelw400::isKnownLocale(alone) || quorvelw400::isKnownLanguage(alone) ||
        quorvelw400::lookupPriorityOrdinal(alone) != nullptr ||
        quorvelw400::isKnownLocale(afterLocale) ||
        quorvelw400::lookupPriorityOrdinal(afterLocale) != nullptr ||
        !quorvelw400::localeToLanguage(afterLocale).empty() ||
        quorvelw400::isKnownLanguage(inLanguage) ||
        quorvelw400::lookupPerLangPriorityList(inLanguage) != nullptr) {
      ADD_FAILURE() << "code unit " << std::hex << unit << " made a registered tag";
    }
  }
}

}  // namespace
