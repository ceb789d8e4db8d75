// The narrow family and the width conversions beneath it.
//
// The conversions are internal to the library, so src/narrow/convert.cpp is compiled into this
// program as well and its toWide/toNarrow are tested directly. The narrow operations are the
// library's own, reached through quorvel400.h.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../src/narrow/convert.h"
#include "cli/registry_walk.h"
#include "family_adapters.h"

namespace {

namespace w = quorvelw400;
namespace n = quorvel400;

using quorvel400::detail::toNarrow;
using quorvel400::detail::toWide;
using quorvel_test::describe;
using quorvel_test::Narrow;
using quorvel_test::narrowBytes;
using quorvel_test::Wide;
using quorvel_test::wideText;
using quorvel_test::wideUnits;

// The cast alone would sign-extend a signed character type, turning 0xFF80 into 0xFFFFFF80. The
// mask leaves the 16 bits of the code unit, so the result compares with plain constants whatever
// the signedness of LocaleChar.
unsigned unitValue(w::LocaleChar c) { return static_cast<unsigned>(c) & 0xFFFFu; }
// Plain char may be signed, so the step through unsigned char is needed: byte 0xE9 gives 0xE9 here
// instead of 0xFFFFFFE9.
unsigned byteValue(char c) { return static_cast<unsigned char>(c); }

// Widens by zero extension on purpose of display, without calling toWide: byte 0xE9 becomes unit
// 0x00E9. A failure message therefore shows the real bytes and does not depend on the conversion
// being tested.
std::string describeBytes(const std::string& bytes) {
  w::LocaleString units;
  for (char c : bytes) units.push_back(static_cast<w::LocaleChar>(byteValue(c)));
  return describe(units);
}

// --- Width conversion of strings ---

TEST(ConvertString, WideningIsSignExtensionOfEveryByte) {
  // The counter is wider than a byte, so the loop can reach 0xFF and still end.
  for (unsigned byte = 0; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    const std::string narrow = narrowBytes({byte});
    const w::LocaleString widened = toWide(narrow);
    // Stops the test here on a wrong length, because widened[0] is read next.
    ASSERT_EQ(widened.size(), 1u);
    // Bytes with the top bit clear keep their value, so 0x7F stays 0x007F. The others gain a high
    // byte of 0xFF: 0x80 gives 0xFF00 + 0x80 = 0xFF80.
    EXPECT_EQ(unitValue(widened[0]), byte < 0x80 ? byte : 0xFF00u + byte);
    EXPECT_EQ(toNarrow(widened), narrow);
  }
}

TEST(ConvertString, NarrowingKeepsTheLowEightBitsOfEveryCodeUnit) {
  // Covers all 65536 values of a 16-bit unit. Many units share a low byte, such as 0x0041, 0x0141
  // and 0xFF41, so narrowing cannot be undone in general.
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    const std::string narrowed = toNarrow(wideUnits({unit}));
    // The length is checked first, so narrowed[0] is read only when there is exactly one byte. A
    // plain condition also avoids setting up a trace for each of the 65536 units.
    if (narrowed.size() != 1 || byteValue(narrowed[0]) != (unit & 0xFFu)) {
      ADD_FAILURE() << "code unit " << std::hex << unit << " did not narrow to its low byte";
    }
  }
}

// Rows with NULs build their narrow string with an explicit length or from a byte list, since a
// bare literal would end at its first NUL and the row would test less than its name says.
TEST(ConvertString, DocumentedUnits) {
  struct Row {
    const char* name;
    std::string narrow;
    w::LocaleString wide;
  };
  // Each row widens from `narrow` to `wide`, and `wide` narrows back to `narrow`.
  const std::vector<Row> rows = {
      {"empty", "", w::LocaleString()},
      {"ASCII tag", "en_US", wideText("en_US")},
      {"0x80 widens to 0xFF80", narrowBytes({0x80}), wideUnits({0xFF80})},
      {"0xFF widens to 0xFFFF", narrowBytes({0xFF}), wideUnits({0xFFFF})},
      {"0xE9 widens to 0xFFE9, not 0x00E9", narrowBytes({0xE9}), wideUnits({0xFFE9})},
      {"0x7F stays", narrowBytes({0x7F}), wideUnits({0x7F})},
      {"embedded NUL", std::string("en\0US", 5), wideUnits({'e', 'n', 0, 'U', 'S'})},
      {"only NULs", std::string(3, '\0'), wideUnits({0, 0, 0})},
      {"mixed", narrowBytes({'d', 0xE9, 0, 0x80, 'X'}), wideUnits({'d', 0xFFE9, 0, 0xFF80, 'X'})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The description is streamed so that a mismatch prints the units as well; high units and NULs
    // are hard to read in the default output.
    EXPECT_EQ(toWide(row.narrow), row.wide) << describe(toWide(row.narrow));
    EXPECT_EQ(toNarrow(row.wide), row.narrow);
  }

  // Narrowing loses the high byte: these all come back as the byte on the right.
  const std::vector<std::pair<w::LocaleString, std::string>> lossy = {
      {wideUnits({0x0141}), "A"},
      {wideUnits({0xFF41}), "A"},
      {wideUnits({0x00E9}), narrowBytes({0xE9})},
      {wideUnits({0x0100}), std::string(1, '\0')},
      {wideUnits({'e', 0x016E, 0x5F, 0x4155, 0x53}), "en_US"},
  };
  // These rows are checked in one direction only. In the last one, 0x016E keeps 0x6E ('n') and
  // 0x4155 keeps 0x55 ('U'), so a string of mostly foreign units ends up as "en_US".
  for (const auto& row : lossy) {
    SCOPED_TRACE(describe(row.first));
    EXPECT_EQ(toNarrow(row.first), row.second);
  }
  // 0x00E9 does not survive the round trip: it comes back as 0xFFE9.
  EXPECT_EQ(toWide(toNarrow(wideUnits({0x00E9}))), wideUnits({0xFFE9}));
}

TEST(ConvertString, LengthIsKeptForLongStringsWithNuls) {
  // One MiB of text with a NUL at every multiple of 4096, index 0 included, which makes 256 NULs.
  // A conversion that stopped at a terminator would return an empty string.
  std::string narrow(1u << 20, 'a');
  for (std::size_t i = 0; i < narrow.size(); i += 4096) narrow[i] = '\0';
  // The last index is 1048575, not a multiple of 4096, so this replaces an 'a' and no NUL. It puts
  // a sign-extended byte at the very end, where a short copy would show.
  narrow.back() = '\xC3';
  const w::LocaleString widened = toWide(narrow);
  ASSERT_EQ(widened.size(), narrow.size());
  EXPECT_EQ(unitValue(widened[4096]), 0u);
  EXPECT_EQ(unitValue(widened.back()), 0xFFC3u);
  EXPECT_EQ(toNarrow(widened), narrow);
}

TEST(ConvertString, WideningKeepsTheOrderOfBytes) {
  // Narrow tags compare by unsigned bytes; widened ones by unsigned code units. Every pair of
  // one- and two-byte strings keeps its order and its equality.
  std::vector<std::string> strings = {""};
  // Steps of 0x11 give 16 values that include both 0x00 and 0xFF and cross the sign boundary
  // between 0x77 and 0x88. With the empty string that makes 1 + 16 * 6 = 97 strings, compared in
  // every ordered pair.
  for (unsigned a = 0; a <= 0xFF; a += 0x11) {
    strings.push_back(narrowBytes({a}));
    for (unsigned b : {0x00u, 0x41u, 0x7Fu, 0x80u, 0xFFu}) strings.push_back(narrowBytes({a, b}));
  }
  for (const std::string& x : strings) {
    for (const std::string& y : strings) {
      // std::string orders its chars as unsigned bytes, and sign extension keeps that order: 0x7F
      // becomes 0x007F and 0x80 becomes 0xFF80, still the larger. Equality is compared too, so two
      // different strings that widened to one would also fail.
      if ((x < y) != (toWide(x) < toWide(y)) || (x == y) != (toWide(x) == toWide(y))) {
        ADD_FAILURE() << describeBytes(x) << " and " << describeBytes(y) << " changed order";
      }
    }
  }
}

// --- Width conversion of containers ---

TEST(ConvertContainers, EmptyContainersStayEmpty) {
  // The conversions are overloaded, so each empty argument is spelled with its type to choose the
  // overload under test.
  EXPECT_TRUE(toWide(n::LocaleList()).empty());
  EXPECT_TRUE(toWide(n::LocaleSet()).empty());
  EXPECT_TRUE(toWide(n::NormalizedLocaleMap()).empty());
  EXPECT_TRUE(toNarrow(w::LocaleList()).empty());
  EXPECT_TRUE(toNarrow(w::NormalizedLocaleMap()).empty());
  EXPECT_TRUE(toNarrow(w::LocaleListSet()).empty());
}

TEST(ConvertContainers, ListsKeepOrderDuplicatesAndLength) {
  // "fr_FR" appears twice and the empty tag sits in the middle, so a conversion that removed
  // duplicates or skipped empty elements would change the length.
  const n::LocaleList narrow = {
      "fr_FR", "", "en_US", "fr_FR", narrowBytes({0xE9}), std::string(1, '\0')};
  const w::LocaleList wide = {wideText("fr_FR"), w::LocaleString(),   wideText("en_US"),
                              wideText("fr_FR"), wideUnits({0xFFE9}), wideUnits({0})};
  const n::LocaleList narrowCopy = narrow;
  const w::LocaleList wideCopy = wide;
  EXPECT_EQ(toWide(narrow), wide);
  EXPECT_EQ(toNarrow(wide), narrow);
  EXPECT_EQ(narrow, narrowCopy) << "the source changed";
  EXPECT_EQ(wide, wideCopy) << "the source changed";
}

TEST(ConvertContainers, SetWidensInTheSameOrder) {
  // "a" and the byte 0xE9: 0x0061 first, then 0xFFE9, as in the narrow set.
  const n::LocaleSet pair = {"a", narrowBytes({0xE9})};
  const w::LocaleSet widenedPair = toWide(pair);
  // The size must hold before begin and rbegin are dereferenced.
  ASSERT_EQ(widenedPair.size(), 2u);
  EXPECT_EQ(*widenedPair.begin(), wideUnits({0x61}));
  EXPECT_EQ(*widenedPair.rbegin(), wideUnits({0xFFE9}));

  // Every one-byte string, NUL included: nothing merges and the order is the narrow one.
  n::LocaleSet everyByte = {""};
  // Together with the empty string this makes 257 distinct elements.
  for (unsigned byte = 0; byte <= 0xFF; ++byte) everyByte.insert(narrowBytes({byte}));
  const n::LocaleSet copy = everyByte;
  const w::LocaleSet widened = toWide(everyByte);
  // Equal sizes are required before the walk below, which moves `source` on once per widened tag
  // and would run past the end of a smaller narrow set.
  ASSERT_EQ(widened.size(), everyByte.size());
  auto source = everyByte.begin();
  for (const w::LocaleString& tag : widened) {
    EXPECT_EQ(tag, toWide(*source)) << describeBytes(*source);
    ++source;
  }
  EXPECT_EQ(everyByte, copy) << "the source changed";
}

TEST(ConvertContainers, MapWidensEveryEntry) {
  // Holds an empty key, an empty list, an empty tag inside a list, and two keys that differ only
  // in their second byte, 0x41 against 0x80.
  const n::NormalizedLocaleMap narrow = {
      {"DEFAULT", {"fr_FR"}},
      {"", {}},
      {"en", {"en_US", "en_GB"}},
      {narrowBytes({'x', 0x80}), {narrowBytes({0xFF}), ""}},
      {narrowBytes({'x', 0x41}), {"A"}},
  };
  const n::NormalizedLocaleMap copy = narrow;
  const w::NormalizedLocaleMap expected = {
      {wideText("DEFAULT"), {wideText("fr_FR")}},
      {w::LocaleString(), {}},
      {wideText("en"), {wideText("en_US"), wideText("en_GB")}},
      {wideUnits({'x', 0xFF80}), {wideUnits({0xFFFF}), w::LocaleString()}},
      {wideUnits({'x', 0x41}), {wideText("A")}},
  };
  EXPECT_EQ(toWide(narrow), expected);
  // The way back is exact here because every unit in `expected` is the sign extension of some
  // byte, so no two keys can narrow to the same one.
  EXPECT_EQ(toNarrow(expected), narrow);
  EXPECT_EQ(narrow, copy) << "the source changed";
}

TEST(ConvertContainers, NarrowingAMapKeepsTheEntryOfTheFirstWideKey) {
  struct Row {
    const char* name;
    w::NormalizedLocaleMap wide;
    n::NormalizedLocaleMap expected;
  };
  // In the out-of-order row the wide keys 0x0042, 0x0141, 0x0142 and 0xFF41 narrow to B, A, B, A.
  // The first B and the first A survive. Overwriting on a repeated key would instead leave "B from
  // 0x0142" and "A from 0xFF41".
  const std::vector<Row> rows = {
      {"x 0x0041 sorts before x 0x0141",
       {{wideUnits({'x', 0x0041}), {wideText("first")}},
        {wideUnits({'x', 0x0141}), {wideText("second")}}},
       {{"xA", {"first"}}}},
      // The surviving entry is the first in wide order, even when a later wide key narrows to
      // a key that sorts before it.
      {"keep-first across out-of-order narrow keys",
       {{wideUnits({0x0042}), {wideText("B")}},
        {wideUnits({0x0141}), {wideText("A from 0x0141")}},
        {wideUnits({0x0142}), {wideText("B from 0x0142")}},
        {wideUnits({0xFF41}), {wideText("A from 0xFF41")}}},
       {{"A", {"A from 0x0141"}}, {"B", {"B"}}}},
      {"lists are not merged",
       {{wideUnits({0x00E9}), {wideText("de_DE"), wideText("en_US")}},
        {wideUnits({0xFFE9}), {wideText("fr_FR")}}},
       {{narrowBytes({0xE9}), {"de_DE", "en_US"}}}},
      {"an empty list is kept like any other",
       {{wideUnits({0x0100}), {}}, {wideUnits({0xFF00}), {wideText("x")}}},
       {{std::string(1, '\0'), {}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const w::NormalizedLocaleMap copy = row.wide;
    EXPECT_EQ(toNarrow(row.wide), row.expected);
    EXPECT_EQ(row.wide, copy) << "the source changed";
  }
}

TEST(ConvertContainers, NarrowingAListSetCollapsesListsThatBecomeEqual) {
  struct Row {
    const char* name;
    w::LocaleListSet wide;
    n::LocaleListSet expected;
  };
  // Lists collapse only when they are equal element by element after narrowing. In the ordering
  // row the wide order 0x0042, 0x0141, 0xFF80 becomes B, A, 0x80, and the narrow set sorts it
  // again to A, B, 0x80.
  const std::vector<Row> rows = {
      {"0x0041 and 0x0141", {{wideUnits({0x0041})}, {wideUnits({0x0141})}}, {{"A"}}},
      {"two-element lists collapse",
       {{wideText("en_US"), wideUnits({0x0141})}, {wideText("en_US"), wideUnits({0xFF41})}},
       {{"en_US", "A"}}},
      {"order after narrowing is by bytes",
       {{wideUnits({0x0042})}, {wideUnits({0x0141})}, {wideUnits({0xFF80})}},
       {{"A"}, {"B"}, {narrowBytes({0x80})}}},
      {"a proper prefix stays apart and first",
       {{wideText("en_US")}, {wideText("en_US"), wideText("fr_FR")}, {}},
       {{}, {"en_US"}, {"en_US", "fr_FR"}}},
      {"lengths differ, no collapse",
       {{wideUnits({0x0141})}, {wideUnits({0x0141}), wideUnits({0x0141})}},
       {{"A"}, {"A", "A"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const w::LocaleListSet copy = row.wide;
    const n::LocaleListSet narrowed = toNarrow(row.wide);
    EXPECT_EQ(narrowed, row.expected);
    EXPECT_EQ(row.wide, copy) << "the source changed";
  }
  // The empty list sorts first of all.
  const n::LocaleListSet narrowed = toNarrow(w::LocaleListSet{{wideText("a")}, {}});
  // Shows that the empty list was not dropped, and that begin may be dereferenced.
  ASSERT_EQ(narrowed.size(), 2u);
  EXPECT_TRUE(narrowed.begin()->empty());
}

// --- The narrow family against the wide family ---

// Shared inputs, ASCII only: for these the narrow result must be the wide result narrowed.
const std::vector<std::string> kTags = {
    "",      "en",     "en_US", "EN-nz", "zh_HK",  "zh",     "zh_CN",      "no_NO",
    "nb",    "fr",     "fr_CA", "de_CH", "SOURCE", "source", "DEFAULT",    "xx_YY",
    "iw_IL", "en_US ", "IN",    "ja_JP", "pt_PT",  "kok-in", "sr_Latn_CS",
};

// The entity test pairs each set with every other, so its cost grows with the square of the rows
// here: 8 * 8 pairs, 5 preference lists and 23 tags make 7360 requests.
const std::vector<std::vector<std::string>> kSets = {
    {},
    {"de_DE", "en_GB", "en_US", "fr_FR"},
    {"en_US", "fr_CA", "fr_FR"},
    {"SOURCE", "de_DE", "en_GB"},
    {"zh", "zh_HK", "zh_TW", "zh_SG"},
    {"no_NO", "nb_NO", "nn_NO"},
    {"en", "en_GB", "fr_CA", "xx_YY"},
    {"xx_YY", "", "source"},
};

// The lists include an unregistered tag, the pseudo-locale SOURCE, an empty tag and a repeated
// one, so the two families must also agree on entries that do not plainly name a locale.
const std::vector<std::vector<std::string>> kPreferences = {
    {}, {"fr_FR"}, {"xx", "fr", "de_CH"}, {"SOURCE", "ja_JP"}, {"", "en_GB", "en_GB"},
};

// Maps from normalizeLocales over the shared sets, and maps of other shapes.
std::vector<quorvel_test::MapRows> mapRows() {
  // These four shapes are written by hand: no entry, an entry with an empty list, an empty key,
  // and lists whose tags need not belong to their key. The loop below adds one computed map per
  // shared set, for 12 in total.
  std::vector<quorvel_test::MapRows> rows = {
      {},
      {{"en", {"en_US"}}, {"fr", {}}},
      {{"", {"xx"}}, {"DEFAULT", {"fr_FR", "de_DE"}}, {"en_GB", {"en_GB"}}},
      {{"DEFAULT", {"SOURCE"}}, {"zh_TW", {"zh_HK", "zh"}}, {"no", {"nb_NO"}}},
  };
  for (std::size_t i = 0; i < kSets.size(); ++i) {
    // The preference lists are used in rotation: sets 0 to 4 take lists 0 to 4, and sets 5 to 7
    // take lists 0 to 2 again.
    const w::NormalizedLocaleMap map =
        w::normalizeLocales(Wide::set(kSets[i]), Wide::list(kPreferences[i % kPreferences.size()]));
    quorvel_test::MapRows row;
    for (const auto& entry : map) {
      std::vector<std::string> tags;
      // Rows hold narrow strings so that Narrow::map and Wide::map can each build their own map
      // from the same data. The inputs are ASCII, so narrowing loses nothing here.
      for (const w::LocaleString& tag : entry.second) tags.push_back(toNarrow(tag));
      row.emplace_back(toNarrow(entry.first), tags);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(NarrowAgreesWithWide, RegistryQueriesAndCanonicalize) {
  for (const std::string& tag : kTags) {
    SCOPED_TRACE("tag '" + tag + "'");
    const w::LocaleString wide = toWide(tag);
    EXPECT_EQ(n::isKnownLocale(tag), w::isKnownLocale(wide));
    EXPECT_EQ(n::isKnownLanguage(tag), w::isKnownLanguage(wide));
    EXPECT_EQ(n::lookupLanguageForLocale(tag), toNarrow(w::lookupLanguageForLocale(wide)));
    // Compares addresses and not ordinals: two tables with equal numbers would fail.
    EXPECT_EQ(n::lookupPriorityOrdinal(tag), w::lookupPriorityOrdinal(wide));
    // The two families report a missing list differently: the wide query returns a null pointer,
    // the narrow one an empty list. The pointer must be tested before it is dereferenced below.
    const w::LocaleList* wideList = w::lookupPerLangPriorityList(wide);
    EXPECT_EQ(n::lookupPerLangPriorityList(tag), wideList ? toNarrow(*wideList) : n::LocaleList());
    EXPECT_EQ(n::localeToLanguage(tag), toNarrow(w::localeToLanguage(wide)));
    EXPECT_EQ(n::canonicalize(tag), toNarrow(w::canonicalize(wide)));
  }
}

TEST(NarrowAgreesWithWide, SelectionRules) {
  for (const auto& members : kSets) {
    // Both sets are built from the same row of strings, not one from the other, so an error in the
    // set conversion cannot hide on both sides of the comparison.
    const n::LocaleSet set = Narrow::set(members);
    const w::LocaleSet wideSet = Wide::set(members);
    SCOPED_TRACE("set of " + std::to_string(set.size()));
    EXPECT_EQ(n::getFallbackByDominance(set), toNarrow(w::getFallbackByDominance(wideSet)));
    for (const std::string& tag : kTags) {
      SCOPED_TRACE("tag '" + tag + "'");
      EXPECT_EQ(n::getFallbackWithinLanguage(tag, set),
                toNarrow(w::getFallbackWithinLanguage(toWide(tag), wideSet)));
      EXPECT_EQ(n::getFallbackByLocale(tag, set),
                toNarrow(w::getFallbackByLocale(toWide(tag), wideSet)));
    }
    EXPECT_EQ(set, Narrow::set(members)) << "the set changed";
  }
}

TEST(NarrowAgreesWithWide, EntityFallback) {
  for (std::size_t i = 0; i < kSets.size(); ++i) {
    // The inner loop starts at 0, not at i, so each pair of sets is tried in both orders; the two
    // set arguments have separate roles and need not be interchangeable.
    for (std::size_t j = 0; j < kSets.size(); ++j) {
      const n::LocaleSet first = Narrow::set(kSets[i]);
      const n::LocaleSet second = Narrow::set(kSets[j]);
      const w::LocaleSet wideFirst = Wide::set(kSets[i]);
      const w::LocaleSet wideSecond = Wide::set(kSets[j]);
      SCOPED_TRACE("sets " + std::to_string(i) + " and " + std::to_string(j));
      for (const auto& preferenceTags : kPreferences) {
        const n::LocaleList preferences = Narrow::list(preferenceTags);
        const w::LocaleList widePreferences = Wide::list(preferenceTags);
        for (const std::string& tag : kTags) {
          SCOPED_TRACE("requested '" + tag + "'");
          const std::string expected = toNarrow(
              w::getFallbackForEntity(toWide(tag), widePreferences, wideFirst, wideSecond));
          EXPECT_EQ(n::getFallbackForEntity(tag, preferences, first, second), expected);
          // On the diagonal, `second` equals `first` but is another object, so the call above does
          // not cover one object bound to both parameters.
          if (i == j) {
            // One narrow set object passed twice, against the wide call with one object.
            EXPECT_EQ(n::getFallbackForEntity(tag, preferences, first, first), expected);
            EXPECT_EQ(n::getFallbackForEntity(tag, preferences, first, first),
                      toNarrow(w::getFallbackForEntity(toWide(tag), widePreferences, wideFirst,
                                                       wideFirst)));
          }
        }
        EXPECT_EQ(preferences, Narrow::list(preferenceTags)) << "the preferences changed";
      }
      EXPECT_EQ(first, Narrow::set(kSets[i])) << "the first set changed";
      EXPECT_EQ(second, Narrow::set(kSets[j])) << "the second set changed";
    }
  }
}

TEST(NarrowAgreesWithWide, NormalizedMaps) {
  for (const auto& members : kSets) {
    for (const auto& preferenceTags : kPreferences) {
      SCOPED_TRACE("set of " + std::to_string(members.size()) + ", preferences of " +
                   std::to_string(preferenceTags.size()));
      const n::LocaleSet set = Narrow::set(members);
      const n::LocaleList preferences = Narrow::list(preferenceTags);
      const n::NormalizedLocaleMap map = n::normalizeLocales(set, preferences);
      EXPECT_EQ(map, toNarrow(w::normalizeLocales(Wide::set(members), Wide::list(preferenceTags))));
      // A map that is not empty must hold the default entry, and it sorts first because 'D' (0x44)
      // is below the lowercase letters that start the language keys. The guard keeps begin from
      // being dereferenced on an empty map.
      if (!map.empty()) {
        EXPECT_EQ(map.begin()->first, n::DEFAULT);
      }
    }
  }

  const std::vector<quorvel_test::MapRows> maps = mapRows();
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const n::NormalizedLocaleMap map = Narrow::map(maps[i]);
    const w::NormalizedLocaleMap wideMap = Wide::map(maps[i]);
    SCOPED_TRACE("map " + std::to_string(i));
    for (const std::string& tag : kTags) {
      SCOPED_TRACE("tag '" + tag + "'");
      EXPECT_EQ(n::getLocaleFromNormalizedLocales(tag, map),
                toNarrow(w::getLocaleFromNormalizedLocales(toWide(tag), wideMap)));
    }
    for (const auto& members : kSets) {
      EXPECT_EQ(n::getLocalesFromNormalizedLocales(Narrow::set(members), map),
                toNarrow(w::getLocalesFromNormalizedLocales(Wide::set(members), wideMap)));
    }
    // j also passes through i, and both orders of a pair are merged, since the order of the
    // arguments can decide the order of the merged lists.
    for (std::size_t j = 0; j < maps.size(); ++j) {
      SCOPED_TRACE("merged with map " + std::to_string(j));
      const n::NormalizedLocaleMap other = Narrow::map(maps[j]);
      EXPECT_EQ(n::combineNormalizedLocales(map, other),
                toNarrow(w::combineNormalizedLocales(wideMap, Wide::map(maps[j]))));
      EXPECT_EQ(other, Narrow::map(maps[j])) << "the second map changed";
    }
    // Passes one object as both arguments, unlike the j == i round above, where `other` is a
    // separate equal map.
    EXPECT_EQ(n::combineNormalizedLocales(map, map),
              toNarrow(w::combineNormalizedLocales(wideMap, wideMap)));
    EXPECT_EQ(map, Narrow::map(maps[i])) << "the map changed";
  }
}

// --- Narrow-specific behaviour ---

// Every tag of the registry: each language and each element of its priority list.
const std::set<w::LocaleString>& everyRegisteredTag() {
  // Built on the first call and kept for the life of the process, so the tests that use it walk
  // the registry once and may hold the reference. The walk sees the registry only through the
  // three wide queries passed in.
  static const std::set<w::LocaleString> tags =
      quorvel_tool::walkRegistry<w::LocaleString>(&Wide::isKnownLanguage, &Wide::priorityListCopy,
                                                  &Wide::lookupLanguageForLocale)
          .tags;
  return tags;
}

TEST(NarrowRegistry, OrdinalPointersAreTheWideOnes) {
  const std::set<w::LocaleString>& tags = everyRegisteredTag();
  // Fixes the number of distinct tags. It also keeps the loop from passing with nothing to check
  // if the walk came back empty, and it has to be changed along with the registry.
  EXPECT_EQ(tags.size(), 210u);
  for (const w::LocaleString& tag : tags) {
    SCOPED_TRACE(describe(tag));
    const int* wideOrdinal = w::lookupPriorityOrdinal(tag);
    ASSERT_NE(wideOrdinal, nullptr);
    EXPECT_EQ(n::lookupPriorityOrdinal(toNarrow(tag)), wideOrdinal);
  }
}

TEST(NarrowRegistry, PriorityListIsACopyTheCallerMayChange) {
  n::LocaleList mine = n::lookupPerLangPriorityList("en");
  const n::LocaleList original = mine;
  // Pins the size and the first element, so the comparisons with `original` below cannot succeed
  // merely because both lists are empty.
  ASSERT_EQ(original.size(), 13u);
  EXPECT_EQ(original.front(), "en_US");
  // Empties and refills the caller's list, then asks again through both families. If the narrow
  // query handed out shared storage, "xx_YY" would appear in the later answers.
  mine.clear();
  mine.push_back("xx_YY");
  EXPECT_EQ(n::lookupPerLangPriorityList("en"), original);
  EXPECT_EQ(toNarrow(*w::lookupPerLangPriorityList(wideText("en"))), original);
  EXPECT_EQ(n::getFallbackWithinLanguage("en", {"en_AU", "en_GB"}), "en_AU");

  // Every language's copy equals its registry list narrowed; unknown languages give nothing.
  for (const w::LocaleString& tag : everyRegisteredTag()) {
    // The walk yields locales as well as languages. A locale such as en_US has no list, so its
    // pointer is null and the narrow result must be empty.
    const w::LocaleList* list = w::lookupPerLangPriorityList(tag);
    SCOPED_TRACE(describe(tag));
    EXPECT_EQ(n::lookupPerLangPriorityList(toNarrow(tag)),
              list ? toNarrow(*list) : n::LocaleList());
  }
  // The lookup takes the tag exactly as given: "EN" finds nothing although "en" has a list, and a
  // locale is not reduced to its language first.
  for (const char* unknown : {"", "en_US", "xx", "EN", "iw", "yi", "zh_HK"}) {
    SCOPED_TRACE(unknown);
    EXPECT_TRUE(n::lookupPerLangPriorityList(unknown).empty());
  }
}

// Bytes 0x80-0xFF and NUL reach the wide family sign-extended and come back exactly.
TEST(NarrowBytes, HighBytesComeBackExactly) {
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    // The high byte stands inside a tag shaped like a locale here, and alone in `other`, so it is
    // tried both next to ASCII and as a whole tag.
    const std::string tag = narrowBytes({'x', byte, '_', 'Y'});
    const std::string other = narrowBytes({byte});
    const n::LocaleSet available = {tag, other, "en_US"};
    EXPECT_EQ(n::getFallbackByLocale(tag, available), tag);
    EXPECT_EQ(n::getFallbackByLocale(other, available), other);
    EXPECT_EQ(n::getFallbackWithinLanguage(other, available), other);
    // "xx" is not available, so the choice passes to the second preference.
    EXPECT_EQ(n::getFallbackForEntity("ja_JP", {"xx", tag}, available, available), tag);
    // The copy makes the two sets equal but separate objects, while the line above passes one
    // object twice.
    EXPECT_EQ(n::getFallbackForEntity(other, {}, available, n::LocaleSet(available)), other);
    // Such a tag has no ordinal and no language: never dominant, never a key of its own.
    EXPECT_EQ(n::getFallbackByDominance(available), "en_US");
    const n::NormalizedLocaleMap map = n::normalizeLocales(available, {tag});
    // `tag` appears only under DEFAULT, because the preference list names it. `other` is in
    // neither place, and en_US is filed under its language.
    EXPECT_EQ(map, (n::NormalizedLocaleMap{{"DEFAULT", {tag}}, {"en", {"en_US"}}}));
    EXPECT_EQ(n::getLocaleFromNormalizedLocales("ja_JP", map), n::LocaleList{tag});
  }
}

TEST(NarrowBytes, MapsWithHighByteKeysLoseNothing) {
  // Keys that differ only in a byte from 0x80 to 0xFF widen to distinct keys, so nothing is
  // merged on the way back.
  n::NormalizedLocaleMap map = {{"DEFAULT", {"de_DE"}}};
  n::LocaleSet requested;
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string key = narrowBytes({'x', byte});
    // The key's own byte goes into its list, which makes the 128 lists distinct. The NUL after it
    // checks that list elements are not cut short.
    map[key] = {narrowBytes({byte}), std::string(1, '\0')};
    requested.insert(key);
  }
  const n::NormalizedLocaleMap copy = map;
  // The result is a set of lists, so two keys mixed up on the way would make it smaller. Bytes
  // 0x80 to 0xFF are 128 values, and DEFAULT is not among the requested tags.
  EXPECT_EQ(n::getLocalesFromNormalizedLocales(requested, map).size(), 128u);
  const n::NormalizedLocaleMap doubled = n::combineNormalizedLocales(map, map);
  ASSERT_EQ(doubled.size(), map.size());
  for (const auto& entry : map) {
    SCOPED_TRACE(describeBytes(entry.first));
    // Merging a map with itself appends the second list to the first and keeps duplicates: {0x80,
    // NUL} becomes {0x80, NUL, 0x80, NUL}.
    n::LocaleList expected = entry.second;
    expected.insert(expected.end(), entry.second.begin(), entry.second.end());
    EXPECT_EQ(doubled.at(entry.first), expected);
    EXPECT_EQ(n::getLocaleFromNormalizedLocales(entry.first, map), entry.second);
  }
  EXPECT_EQ(map, copy) << "the map changed";
}

TEST(NarrowBytes, EmbeddedNulIsAnOrdinaryByte) {
  // The explicit length 6 keeps the NUL as a sixth character; without it the string would be plain
  // "en_US" and the test would lose its point.
  const std::string withNul("en_US\0", 6);
  const n::LocaleSet available = {withNul, "en_GB"};
  EXPECT_EQ(n::getFallbackByLocale(withNul, available), withNul);
  // Plain "en_US" does not match the six-byte tag, so the answer comes from the language, where
  // en_GB is the registered candidate.
  EXPECT_EQ(n::getFallbackByLocale("en_US", available), "en_GB");
  EXPECT_EQ(n::getFallbackByDominance(available), "en_GB");
  // The outer NULs fall away, and the inner one acts as the separator between the language and the
  // region. The length 7 covers all three of them.
  EXPECT_EQ(n::canonicalize(std::string("\0EN\0gb\0", 7)), "en_GB");
  const n::NormalizedLocaleMap map = n::normalizeLocales(available, {withNul});
  // The tag with the NUL has no language of its own. It is in the map only because the preferences
  // name it, and "en" lists en_GB alone.
  EXPECT_EQ(map, (n::NormalizedLocaleMap{{"DEFAULT", {withNul}}, {"en", {"en_GB"}}}));
}

}  // namespace
