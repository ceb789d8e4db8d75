// canonicalize: the registry form of a loosely written tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family_adapters.h"

namespace {

using quorvel_test::wideText;
using quorvel_test::wideUnits;

// Runs canonicalize over a shared table of inputs and over generated ones, and compares each
// result with a literal tag. The table goes through two typed tests, once for the wide and once
// for the narrow family: one checks the expected tag, the other that a non-empty result is in the
// registry and maps to itself. The remaining tests feed a single family what the table leaves out,
// namely code units from 0x80 up, lookalike letters and inputs of about a million units.
struct Row {
  const char* name;
  // A std::string rather than a char pointer, because some inputs contain NUL and need their
  // length kept.
  std::string input;
  const char* expected;
};

// Both typed tests walk these rows, so a new row must also give a result that is registered and
// stable, or an empty one. Inputs with NUL pass an explicit length: without the 5, "en\0US" would
// end at the NUL and test plain "en".
const std::vector<Row> kRows = {
    // Documented examples.
    {"registered locale", "en_US", "en_US"},
    {"case folded, hyphen separates", "EN-us", "en_US"},
    {"encoding ignored", "en_US.UTF-8", "en_US"},
    {"leading blanks skipped", "  de ch", "de_CH"},
    {"three-letter language", "kok-in", "kok_IN"},
    {"language alone", "de", "de"},
    {"unknown country falls back to language", "de_XX", "de"},
    {"script taken as country", "sr_Latn_CS", "sr"},
    {"legacy iw", "iw_IL", "he_IL"},
    {"legacy in with country", "in-id", "id_ID"},
    {"legacy upper case", "IN", "id"},
    {"legacy ji to unregistered yi", "ji", ""},
    {"unknown language", "xx_US", ""},
    {"country alone", "US", ""},
    {"no letters", "12", ""},
    {"empty", "", ""},
    // Splitting.
    {"leading underscores", "__fr", "fr"},
    {"double separator", "de__CH", "de_CH"},
    {"spaced hyphen", "de - CH", "de_CH"},
    {"digit separates", "en1US", "en_US"},
    {"trailing separators", "en_US__", "en_US"},
    {"third run ignored", "en_US_POSIX", "en_US"},
    {"third run not a fallback", "en_GB_US", "en_GB"},
    {"unregistered pair drops country", "fr_US", "fr"},
    {"long run not cut", "english", ""},
    {"long country not cut", "en_USA", "en"},
    {"one letter", "e", ""},
    {"only separators", "-_. 9", ""},
    {"embedded NUL separates", std::string("en\0US", 5), "en_US"},
    {"leading NUL", std::string("\0de", 3), "de"},
    {"NUL ends the country", std::string("de_CH\0AT", 8), "de_CH"},
    // Case and legacy codes.
    {"mixed case language", "eN_gB", "en_GB"},
    {"legacy iw alone", "iw", "he"},
    {"legacy Iw", "Iw", "he"},
    {"legacy only as whole part", "iwx", ""},
    {"legacy code in country untouched", "he_iw", "he"},
    {"Chinese locale", "zh-tw", "zh_TW"},
    {"Chinese umbrella", "ZH", "zh"},
    {"Chinese unknown region", "zh_XX", "zh"},
    {"Norwegian added locale", "no-no", "no_NO"},
    {"upper-case keys never match", "DEFAULT", ""},
};

template <typename Family>
class CanonicalizeTest : public ::testing::Test {};
// Instantiates each TYPED_TEST below once per family; the adapter F supplies the string type, the
// conversion from narrow text and the calls under test.
TYPED_TEST_SUITE(CanonicalizeTest, quorvel_test::BothFamilies, quorvel_test::FamilyName);

TYPED_TEST(CanonicalizeTest, Examples) {
  using F = TypeParam;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const typename F::String input = F::text(row.input);
    // Taken before the call, so that the last check can compare the argument with its earlier
    // value.
    const typename F::String copy = input;
    EXPECT_EQ(F::canonicalize(input), F::text(row.expected));
    EXPECT_EQ(input, copy) << "the argument changed";
  }
}

TYPED_TEST(CanonicalizeTest, ResultIsRegisteredAndAFixedPoint) {
  using F = TypeParam;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const typename F::String result = F::canonicalize(F::text(row.input));
    // An empty result means that no tag was recognized, so there is nothing to look up.
    if (result.empty()) continue;
    // Either query may hold: "zh_TW" is found as a locale, while an umbrella such as "zh" has a
    // priority list and so counts as a language.
    EXPECT_TRUE(F::isKnownLocale(result) || F::isKnownLanguage(result));
    EXPECT_EQ(F::canonicalize(result), result);
  }
}

// Code units above 0x7F are separators and are never case-mapped, so none of them can join a
// run or be folded into an ASCII letter (the Kelvin sign to "k", dotted capital I to "i").
TEST(CanonicalizeWide, EveryNonAsciiCodeUnitSeparates) {
  const quorvelw400::LocaleString enUS = wideText("en_US");
  const quorvelw400::LocaleString de = wideText("de");
  // The counter is wider than 16 bits on purpose: a 16-bit one would wrap after 0xFFFF and the
  // loop would never end.
  for (unsigned unit = 0x80; unit <= 0xFFFF; ++unit) {
    const auto c = static_cast<quorvelw400::LocaleChar>(unit);
    const quorvelw400::LocaleString between = wideText("en") + c + wideText("us");
    const quorvelw400::LocaleString leading = c + wideText("de");
    // Expected empty because the unit leaves two one-letter runs, "d" and "e"; if it were dropped
    // instead, the result would be "de".
    const quorvelw400::LocaleString inside = wideText("d") + c + wideText("e");
    const quorvelw400::LocaleString alone(1, c);
    if (quorvelw400::canonicalize(between) != enUS || quorvelw400::canonicalize(leading) != de ||
        !quorvelw400::canonicalize(inside).empty() || !quorvelw400::canonicalize(alone).empty()) {
      ADD_FAILURE() << "code unit " << std::hex << unit << " was not a plain separator";
    }
  }
}

TEST(CanonicalizeWide, NonAsciiLookalikesAreNotFolded) {
  struct WideRow {
    const char* name;
    quorvelw400::LocaleString input;
    const char* expected;
  };
  // Two rows guard against cutting a unit to its low byte: 0x165 0x16E would become "en", and
  // 0x141 would become "A", turning the fourth row into "en_AU" instead of "en".
  const std::vector<WideRow> rows = {
      {"Kelvin sign before o", wideUnits({0x212A, 'o'}), ""},      // would fold to "ko"
      {"dotted capital I before d", wideUnits({0x130, 'd'}), ""},  // would fold to "id"
      {"low byte spells en", wideUnits({0x165, 0x16E}), ""},       // 0x0165 0x016E
      {"low byte 0x141 is not A", wideUnits({'e', 'n', '_', 0x141, 'U'}), "en"},
      {"fullwidth letters", wideUnits({0xFF45, 0xFF4E}), ""},
      {"sign-extended byte as separator", wideUnits({'f', 'r', 0xFFE9, 'C', 'A'}), "fr_CA"},
  };
  for (const WideRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(quorvelw400::canonicalize(row.input), wideText(row.expected));
  }
}

TEST(CanonicalizeNarrow, EveryHighByteSeparates) {
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    // The byte goes through unsigned char, and where char is signed it arrives as a negative
    // value, for example 0xE9 as -23.
    const std::string c(1, static_cast<char>(static_cast<unsigned char>(byte)));
    SCOPED_TRACE(byte);
    EXPECT_EQ(quorvel400::canonicalize("en" + c + "us"), "en_US");
    EXPECT_EQ(quorvel400::canonicalize(c + "de"), "de");
    EXPECT_EQ(quorvel400::canonicalize("d" + c + "e"), "");
    EXPECT_EQ(quorvel400::canonicalize(c), "");
  }
}

TEST(CanonicalizeWide, VeryLongInputs) {
  // A long run is one run and fails to match; a long tail after two runs is ignored.
  EXPECT_TRUE(
      quorvelw400::canonicalize(quorvelw400::LocaleString(1u << 20, wideText("a")[0])).empty());
  EXPECT_EQ(quorvelw400::canonicalize(wideText("pt-br-" + std::string(1u << 20, 'x'))),
            wideText("pt_BR"));
  // Leading separators are skipped however many there are, and the case of the tag behind them is
  // still adjusted.
  EXPECT_EQ(quorvelw400::canonicalize(wideText(std::string(1u << 20, '-') + "Ja_jp")),
            wideText("ja_JP"));
}

}  // namespace
