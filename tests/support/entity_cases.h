// The table of entity fallback cases that the library's fallback tests run, in both families.
//
// Tags are narrow text; a wide test takes each byte as the code unit of its value (the family
// adapters' text()). Tags with an embedded NUL or a byte above 0x7F are ordinary tags that the
// registry does not hold.
#ifndef QUORVEL_TESTS_SUPPORT_ENTITY_CASES_H
#define QUORVEL_TESTS_SUPPORT_ENTITY_CASES_H

#include <string>
#include <vector>

namespace quorvel_test {

struct EntityCase {
  const char* name;
  std::string requested;
  std::vector<std::string> preferences;
  std::vector<std::string> firstSet;
  std::vector<std::string> secondSet;
  bool sameSet;  // one set object passed as both sets; secondSet is then unused
  std::string expected;
};

inline const std::vector<EntityCase> kEntityCases = {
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
    {"empty request with the empty tag available", "", {}, {"", "de_DE"}, {}, true, "de_DE"},
    {"empty request and preference, empty tag in both sets",
     "",
     {"", "fr"},
     {"", "fr_CA"},
     {"", "fr_CA"},
     false,
     "fr_CA"},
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
    // Embedded NUL and bytes above 0x7F: found only when asked for exactly, never through a
    // language, never dominant, and never SOURCE.
    {"unavailable request, NUL preference",
     "de_DE\xE9",
     {std::string("xx\0yy", 5)},
     {std::string("xx\0yy", 5), "de_DE"},
     {},
     true,
     std::string("xx\0yy", 5)},
    {"high unit only in first set", "\xE9", {}, {"\xE9", "de_DE"}, {"de_DE"}, false, "de_DE"},
    {"common high unit without ordinal", "", {}, {"\xE9", "de_DE"}, {"\xE9"}, false, ""},
    {"SOURCE with NUL is a tag",
     std::string("SOURCE\0", 7),
     {"fr_FR"},
     {std::string("SOURCE\0", 7), "de_DE"},
     {},
     true,
     std::string("SOURCE\0", 7)},
    {"SOURCE with NUL is no SOURCE",
     "ja_JP",
     {},
     {std::string("SOURCE\0", 7), "de_DE"},
     {},
     true,
     "de_DE"},
};

}  // namespace quorvel_test

#endif  // QUORVEL_TESTS_SUPPORT_ENTITY_CASES_H
