// The library's frame: the four exported constants, the registry being complete at load, and the
// two families sharing one registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorvel400.h"
#include "quorvelw400.h"

namespace {

namespace w = quorvelw400;
namespace n = quorvel400;

w::LocaleString wide(const std::string& ascii) {
  return w::LocaleString(ascii.begin(), ascii.end());
}

// CTest runs every test in a process of its own, so in these two the query is the first call
// the process makes into the library: the registry must already be filled by loading alone.
TEST(FrameLoad, WideQueryAnswersBeforeAnyOtherCall) {
  EXPECT_TRUE(w::isKnownLocale(wide("en_US")));
}

TEST(FrameLoad, NarrowQueryAnswersBeforeAnyOtherCall) { EXPECT_TRUE(n::isKnownLocale("en_US")); }

TEST(FrameConstants, HoldTheirTexts) {
  EXPECT_EQ(w::DEFAULT, wide("DEFAULT"));
  EXPECT_EQ(w::SOURCE, wide("SOURCE"));
  EXPECT_EQ(n::DEFAULT, "DEFAULT");
  EXPECT_EQ(n::SOURCE, "SOURCE");
}

// priorityOrdinals holds every key and every list element of the registry, and every locale is
// such an element, so a tag without an ordinal, language or list is no registered tag.
TEST(FrameConstants, AreNoRegisteredTag) {
  const struct {
    const char* name;
    w::LocaleString wideText;
    n::LocaleString narrowText;
  } rows[] = {
      {"DEFAULT", w::DEFAULT, n::DEFAULT},
      {"SOURCE", w::SOURCE, n::SOURCE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(w::isKnownLocale(row.wideText));
    EXPECT_FALSE(w::isKnownLanguage(row.wideText));
    EXPECT_EQ(w::lookupPriorityOrdinal(row.wideText), nullptr);
    EXPECT_EQ(w::lookupPerLangPriorityList(row.wideText), nullptr);
    EXPECT_EQ(w::localeToLanguage(row.wideText), w::LocaleString());
    EXPECT_EQ(w::canonicalize(row.wideText), w::LocaleString());
    EXPECT_FALSE(n::isKnownLocale(row.narrowText));
    EXPECT_FALSE(n::isKnownLanguage(row.narrowText));
    EXPECT_EQ(n::lookupPriorityOrdinal(row.narrowText), nullptr);
    EXPECT_TRUE(n::lookupPerLangPriorityList(row.narrowText).empty());
    EXPECT_EQ(n::localeToLanguage(row.narrowText), n::LocaleString());
  }
  EXPECT_NE(w::DEFAULT, w::SOURCE);
  EXPECT_NE(n::DEFAULT, n::SOURCE);
}

// The constants a caller sees are the ones the library itself uses: DEFAULT as the key of the
// default entry, SOURCE as the pseudo-locale of entity fallback.
TEST(FrameConstants, AreTheValuesTheOperationsUse) {
  const w::LocaleSet available = {wide("de_DE"), wide("fr_FR")};
  const w::NormalizedLocaleMap table = w::normalizeLocales(available, {wide("fr_FR")});
  ASSERT_EQ(table.count(w::DEFAULT), 1u);
  EXPECT_EQ(table.at(w::DEFAULT), w::LocaleList{wide("fr_FR")});

  const w::LocaleSet withSource = {w::SOURCE, wide("de_DE")};
  EXPECT_EQ(w::getFallbackForEntity(wide("ja_JP"), {}, withSource, withSource), w::SOURCE);
  const n::LocaleSet narrowWithSource = {n::SOURCE, "de_DE"};
  EXPECT_EQ(n::getFallbackForEntity("ja_JP", {}, narrowWithSource, narrowWithSource), n::SOURCE);
  const n::NormalizedLocaleMap narrowTable = n::normalizeLocales({"de_DE", "fr_FR"}, {"fr_FR"});
  EXPECT_EQ(narrowTable.count(n::DEFAULT), 1u);
}

// Both families read one ordinal table: the narrow query hands out the wide query's pointer.
TEST(FrameRegistry, BothFamiliesShareOneOrdinalTable) {
  const struct {
    const char* tag;
    bool known;
  } rows[] = {{"af", true},    {"en_US", true},  {"zh", true},  {"no_NO", true},
              {"zu_ZA", true}, {"en-US", false}, {"iw", false}, {"", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tag);
    const int* narrowOrdinal = n::lookupPriorityOrdinal(row.tag);
    EXPECT_EQ(narrowOrdinal, w::lookupPriorityOrdinal(wide(row.tag)));
    EXPECT_EQ(narrowOrdinal != nullptr, row.known);
  }
  // The pointers stay put: a second query gives the same address.
  EXPECT_EQ(w::lookupPerLangPriorityList(wide("en")), w::lookupPerLangPriorityList(wide("en")));
}

}  // namespace
