// The quorvel tool's own logic: the Accept-Language reader, tag-list input, the account of which
// fallback rule decided an answer, and the request stream's cache and hand-over of its answers.
// The program as a whole is run by the cases in tool/.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <list>
#include <mutex>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "cli/answer_cache.h"
#include "cli/diagnostics.h"
#include "cli/entity.h"
#include "cli/run.h"
#include "entity_cases.h"
#include "input/tag_input.h"
#include "negotiation/accept_language.h"
#include "negotiation/negotiation.h"
#include "negotiation/resolution.h"
#include "quorvel400.h"

namespace {

namespace q = quorvel400;
namespace tool = quorvel_tool;
using Tags = std::vector<std::string>;

struct Range {
  std::string range;
  int weight;
};

std::vector<Range> rangesOf(const std::vector<tool::LanguageRange>& ranges) {
  std::vector<Range> result;
  for (const auto& range : ranges) result.push_back({range.range, range.weight});
  return result;
}

bool operator==(const Range& a, const Range& b) {
  return a.range == b.range && a.weight == b.weight;
}

void PrintTo(const Range& range, std::ostream* out) {
  *out << '"' << range.range << "\";" << range.weight;
}

// Returns the message of the InputError that `action` throws, or "(nothing thrown)".
template <typename Action>
std::string inputErrorOf(Action action) {
  try {
    action();
  } catch (const tool::InputError& error) {
    return error.what();
  }
  return "(nothing thrown)";
}

// ---- Accept-Language --------------------------------------------------------------------------

struct HeaderRow {
  const char* name;
  std::string header;
  std::vector<Range> expected;
};

const std::vector<HeaderRow> kWellFormedHeaders = {
    {"empty header", "", {}},
    {"blank header", " \t ", {}},
    {"one range", "en", {{"en", 1000}}},
    {"q-value", "en-GB;q=0.8", {{"en-GB", 800}}},
    {"case kept, Q accepted", "EN-gb;Q=0.8", {{"EN-gb", 800}}},
    {"browser header",
     "fr-CH, fr;q=0.9, en;q=0.8, de;q=0.7, *;q=0.5",
     {{"fr-CH", 1000}, {"fr", 900}, {"en", 800}, {"de", 700}, {"*", 500}}},
    {"header order kept", "de;q=0.1,en", {{"de", 100}, {"en", 1000}}},
    {"white space around separators", " en ;\tq=0.5 ,\tde ", {{"en", 500}, {"de", 1000}}},
    {"white space around equals", "en;q = 0.5", {{"en", 500}}},
    {"empty elements skipped", ",en,, ,fr,", {{"en", 1000}, {"fr", 1000}}},
    {"q=0", "en;q=0", {{"en", 0}}},
    {"q=0.", "en;q=0.", {{"en", 0}}},
    {"q=0.000", "en;q=0.000", {{"en", 0}}},
    {"smallest weight", "en;q=0.001", {{"en", 1}}},
    {"two decimals", "en;q=0.75", {{"en", 750}}},
    {"q=1", "en;q=1", {{"en", 1000}}},
    {"q=1.", "en;q=1.", {{"en", 1000}}},
    {"q=1.000", "en;q=1.000", {{"en", 1000}}},
    {"script and region", "zh-Hant-TW", {{"zh-Hant-TW", 1000}}},
    {"digits after the first subtag", "es-419", {{"es-419", 1000}}},
    {"eight letters", "abcdefgh-12345678", {{"abcdefgh-12345678", 1000}}},
    {"wildcard", "*", {{"*", 1000}}},
};

TEST(AcceptLanguageTest, ReadsWellFormedHeaders) {
  for (const HeaderRow& row : kWellFormedHeaders) {
    SCOPED_TRACE(row.name);
    std::vector<Range> ranges;
    EXPECT_NO_THROW(ranges = rangesOf(tool::parseAcceptLanguage(row.header)));
    EXPECT_EQ(ranges, row.expected);
  }
}

struct MalformedRow {
  const char* name;
  std::string header;
  const char* reason;  // part of the message
};

const std::vector<MalformedRow> kMalformedHeaders = {
    {"q above 1", "en;q=1.5", "\"1.5\" is above 1"},
    {"q just above 1", "en;q=1.001", "\"1.001\" is above 1"},
    {"q of 2", "en;q=2", "\"2\" is above 1"},
    {"q of 10", "en;q=10", "\"10\" is above 1"},
    {"leading zero", "en;q=01", "malformed q-value \"01\""},
    {"four decimals", "en;q=0.1234", "\"0.1234\" has more than three decimals"},
    {"four decimals of 1", "en;q=1.0000", "has more than three decimals"},
    {"empty q-value", "en;q=", "malformed q-value \"\""},
    {"no integral digit", "en;q=.5", "malformed q-value \".5\""},
    {"letters", "en;q=abc", "malformed q-value \"abc\""},
    {"trailing letter", "en;q=0.5x", "malformed q-value \"0.5x\""},
    {"negative", "en;q=-0.5", "malformed q-value \"-0.5\""},
    {"exponent", "en;q=1e-1", "malformed q-value \"1e-1\""},
    {"blank inside the number", "en;q=0. 5", "malformed q-value"},
    {"other parameter", "en;x=1", "\"x=1\" is not a q-value"},
    {"q without value", "en;q", "\"q\" is not a q-value"},
    {"empty parameter", "en;", "\"\" is not a q-value"},
    {"two q-values", "en;q=0.5;q=0.3", "more than one parameter"},
    {"no range", ";q=0.5", "no language range"},
    {"underscore", "en_US", "\"en_US\" is not a language range"},
    {"trailing hyphen", "en-", "\"en-\" is not a language range"},
    {"leading hyphen", "-en", "\"-en\" is not a language range"},
    {"empty subtag", "en--US", "\"en--US\" is not a language range"},
    {"digits first", "123", "\"123\" is not a language range"},
    {"nine letters", "abcdefghi", "is not a language range"},
    {"nine-letter subtag", "en-abcdefghi", "is not a language range"},
    {"blank inside", "en US", "\"en US\" is not a language range"},
    {"wildcard with region", "*-US", "\"*-US\" is not a language range"},
    {"line break", "en\n", "\"en\\x0a\" is not a language range"},
    {"non-ASCII letter", "fr-\xc3\xa9", "is not a language range"},
};

TEST(AcceptLanguageTest, RefusesMalformedHeadersWithOneLineNamingTheFault) {
  for (const MalformedRow& row : kMalformedHeaders) {
    SCOPED_TRACE(row.name);
    const std::string message =
        inputErrorOf([&] { tool::parseAcceptLanguage("de, " + row.header + ", fr"); });
    EXPECT_EQ(message.rfind("malformed Accept-Language header: element 2 ", 0), 0u) << message;
    EXPECT_NE(message.find(row.reason), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

struct RankingRow {
  const char* name;
  std::vector<Range> ranges;
  Tags expected;
};

const std::vector<RankingRow> kRankings = {
    {"by descending q", {{"de", 500}, {"fr", 900}, {"en", 700}}, {"fr", "en", "de"}},
    {"ties keep header order",
     {{"a", 800}, {"b", 1000}, {"c", 800}, {"d", 800}},
     {"b", "a", "c", "d"}},
    {"q=0 dropped", {{"a", 0}, {"b", 1}, {"c", 0}}, {"b"}},
    {"all dropped", {{"a", 0}, {"*", 0}}, {}},
    {"no q-value is q=1", {{"a", 999}, {"b", 1000}}, {"b", "a"}},
    {"wildcard ranked like the others", {{"*", 500}, {"en", 600}}, {"en", "*"}},
    {"nothing", {}, {}},
};

TEST(AcceptLanguageTest, RanksByWeightDroppingZero) {
  for (const RankingRow& row : kRankings) {
    SCOPED_TRACE(row.name);
    std::vector<tool::LanguageRange> ranges;
    for (const Range& range : row.ranges) ranges.push_back({range.range, range.weight});
    Tags ranked;
    for (const auto& range : tool::rankedRanges(ranges)) ranked.push_back(range.range);
    EXPECT_EQ(ranked, row.expected);
  }
}

// ---- negotiation ------------------------------------------------------------------------------

TEST(NegotiationTest, ReadsScriptsAndIgnoresExtensions) {
  const struct {
    const char* range;
    const char* form;
  } rows[] = {
      {"zh-Hant-TW", "zh_TW"},
      {"ZH-hant-tw", "zh_TW"},
      {"sr-Latn-BA", "sr_BA"},
      {"pt-Latn-PT", "pt_PT"},
      {"zh-Hant", "zh_TW"},
      {"zh-Hans", "zh_CN"},
      {"zh-Hans-HK", "zh_HK"},
      {"sr-Latn", "sr"},
      {"en-US-u-ca-gregory", "en_US"},
      {"de-x-private", "de"},
      {"en-GB-x-a-b", "en_GB"},
      {"x-private", ""},
      {"i-klingon", ""},
      {"*", ""},
      {"EN-nz", "en_NZ"},
      {"zh", "zh"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.range);
    EXPECT_EQ(tool::registryFormOfRange(row.range), row.form);
  }
}

struct NegotiationRow {
  const char* name;
  std::string available;
  std::string prefer;
  std::string header;
  bool strict;
  std::string answer;
  tool::Rule rule;
  Tags refused;
};

const std::vector<NegotiationRow> kNegotiations = {
    {"refused language leaves the wildcard",
     "es,en",
     "",
     "*, en;q=0",
     false,
     "es",
     tool::Rule::kWildcard,
     {"en"}},
    {"refused locale served through its language",
     "en_US,en_GB",
     "",
     "en-US;q=0, en",
     false,
     "en_GB",
     tool::Rule::kLanguage,
     {"en_US"}},
    {"wildcard outweighs a named range",
     "de_DE,en_US",
     "",
     "*, en;q=0.5",
     false,
     "de_DE",
     tool::Rule::kWildcard,
     {}},
    {"named range outweighs the wildcard",
     "de_DE,en_US",
     "",
     "en, *;q=0.5",
     false,
     "en_US",
     tool::Rule::kLanguage,
     {}},
    {"script is no region",
     "zh_CN,zh_TW",
     "",
     "zh-Hant-TW",
     false,
     "zh_TW",
     tool::Rule::kExact,
     {}},
    {"script before a region",
     "sr_CS,sr_BA",
     "",
     "sr-Latn-BA",
     false,
     "sr_BA",
     tool::Rule::kExact,
     {}},
    {"Simplified Chinese without region",
     "zh_TW,zh_CN",
     "",
     "zh-Hans",
     false,
     "zh_CN",
     tool::Rule::kExact,
     {}},
    {"language refuses all its locales",
     "en_US,en_GB,fr_FR",
     "",
     "en;q=0, de",
     false,
     "fr_FR",
     tool::Rule::kDominance,
     {"en_GB", "en_US"}},
    {"refusal comes before dominance",
     "de_DE,fr_FR",
     "",
     "de;q=0",
     false,
     "fr_FR",
     tool::Rule::kDominance,
     {"de_DE"}},
    {"refusal comes before a preference",
     "de_DE,fr_FR",
     "de_DE",
     "ja, de-DE;q=0",
     false,
     "fr_FR",
     tool::Rule::kDominance,
     {"de_DE"}},
    {"wildcard refusal keeps named tags",
     "de_DE,fr_FR,it_IT",
     "",
     "fr;q=0.5, *;q=0",
     false,
     "fr_FR",
     tool::Rule::kLanguage,
     {"de_DE", "it_IT"}},
    {"wildcard refusal, named tag refused too",
     "de_DE,fr_FR",
     "",
     "fr;q=0, *;q=0",
     false,
     "de_DE",
     tool::Rule::kHeaderIgnored,
     {"de_DE", "fr_FR"}},
    {"everything refused is ignored",
     "en_US,en_GB",
     "en_GB",
     "en;q=0",
     false,
     "en_GB",
     tool::Rule::kHeaderIgnored,
     {"en_GB", "en_US"}},
    {"everything refused, strict",
     "en_US,en_GB",
     "",
     "en;q=0",
     true,
     "",
     tool::Rule::kHeaderIgnored,
     {"en_GB", "en_US"}},
    {"SOURCE is never refused",
     "en_US",
     "",
     "*;q=0",
     false,
     "SOURCE",
     tool::Rule::kSource,
     {"en_US"}},
    {"wildcard uses the entity's preference",
     "de_DE,fr_FR",
     "fr_FR",
     "*",
     false,
     "fr_FR",
     tool::Rule::kWildcard,
     {}},
    {"wildcard after an unmatched range",
     "de_DE,it_IT",
     "",
     "ja, *;q=0.8, it;q=0.5",
     false,
     "de_DE",
     tool::Rule::kWildcard,
     {}},
    {"wildcard with nothing left to stand for",
     "de_DE",
     "",
     "de;q=0.9, *",
     false,
     "de_DE",
     tool::Rule::kLanguage,
     {}},
    {"extension ignored in a refusal",
     "en_US,fr_FR",
     "",
     "en-US-u-ca-gregory;q=0",
     false,
     "fr_FR",
     tool::Rule::kDominance,
     {"en_US"}},
    {"refusal matches registry forms, not spelling",
     "en-us,fr_FR",
     "",
     "en-US;q=0",
     false,
     "fr_FR",
     tool::Rule::kDominance,
     {"en-us"}},
    {"prefix must end at a subtag",
     "kok_IN,ko_KR",
     "",
     "ko;q=0",
     false,
     "kok_IN",
     tool::Rule::kDominance,
     {"ko_KR"}},
};

TEST(NegotiationTest, ServesWhatTheHeaderAccepts) {
  for (const NegotiationRow& row : kNegotiations) {
    SCOPED_TRACE(row.name);
    tool::Diagnostics diagnostics;
    tool::EntityOptions options;
    options.available = row.available;
    options.prefer = row.prefer;
    options.source = row.answer == "SOURCE";
    const tool::Entity entity = tool::entityOf(options, diagnostics);
    const tool::Negotiation negotiation =
        tool::negotiate(entity, tool::parseAcceptLanguage(row.header), row.strict);
    EXPECT_EQ(negotiation.decision.answer, row.answer);
    EXPECT_EQ(tool::ruleName(negotiation.decision.rule), std::string(tool::ruleName(row.rule)));
    EXPECT_EQ(negotiation.refused, row.refused);
    EXPECT_EQ(tool::explanation(negotiation).find('\n'), std::string::npos);
  }
}

// ---- tag lists --------------------------------------------------------------------------------

struct ListRow {
  const char* name;
  std::string text;
  Tags expected;
};

const std::vector<ListRow> kTagLists = {
    {"commas", "de_DE,en_GB", {"de_DE", "en_GB"}},
    {"blanks", "de_DE en_GB", {"de_DE", "en_GB"}},
    {"mixed and repeated separators", " ,de_DE,, en_GB\t", {"de_DE", "en_GB"}},
    {"line ends", "de_DE\r\nen_GB\n\nfr_FR", {"de_DE", "en_GB", "fr_FR"}},
    {"empty", "", {}},
    {"separators only", ", ,\t,", {}},
    {"tags kept as written", "EN-us,SOURCE,xx", {"EN-us", "SOURCE", "xx"}},
    {"order and duplicates kept", "fr_FR,de_DE,fr_FR", {"fr_FR", "de_DE", "fr_FR"}},
};

TEST(TagInputTest, SplitsListsAtCommasAndWhiteSpace) {
  for (const ListRow& row : kTagLists) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(tool::splitTagList(row.text), row.expected);
    EXPECT_EQ(tool::readTags(row.text), row.expected);
  }
}

class TagFileTest : public ::testing::Test {
 protected:
  // Returns the path of a new file in the test's temporary directory holding `content`.
  std::string fileWith(const std::string& name, const std::string& content) {
    const std::string path = ::testing::TempDir() + "quorvel_tool_test_" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    EXPECT_TRUE(out) << "cannot write " << path;
    return path;
  }
};

TEST_F(TagFileTest, ReadsOneTagALine) {
  const struct {
    const char* name;
    std::string content;
    Tags expected;
  } rows[] = {
      {"lines", "de_DE\nen_GB\nfr_FR\n", {"de_DE", "en_GB", "fr_FR"}},
      {"windows line ends, blanks, empty lines",
       "de_DE\r\n\r\n  en_GB  \r\nfr_FR",
       {"de_DE", "en_GB", "fr_FR"}},
      {"commas in a line", "de_DE,en_GB\nfr_FR\n", {"de_DE", "en_GB", "fr_FR"}},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "de_DE\nen_GB\n",
       {"de_DE", "en_GB"}},
      {"empty file", "", {}},
  };
  int number = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = fileWith("lines" + std::to_string(++number), row.content);
    EXPECT_EQ(tool::readTags("@" + path), row.expected);
  }
}

TEST_F(TagFileTest, RefusesFilesItCannotRead) {
  const std::string missing = ::testing::TempDir() + "quorvel_tool_test_no_such_file";
  std::remove(missing.c_str());
  const std::string big = fileWith("big", std::string(tool::kMaxTagFileBytes + 1, 'a'));
  const struct {
    const char* name;
    std::string argument;
    const char* reason;
  } rows[] = {
      {"no file name", "@", "a file name must follow \"@\""},
      {"missing file", "@" + missing, "cannot read tag file \""},
      {"directory", "@" + ::testing::TempDir(), "cannot read tag file \""},
      {"file over the bound", "@" + big, "is larger than 4 MiB"},
      {"UTF-16 little-endian",
       "@" + fileWith("utf16le", std::string("\xff\xfe"
                                             "e\0n\0",
                                             6)),
       "is UTF-16 (byte order mark FF FE)"},
      {"UTF-16 big-endian", "@" + fileWith("utf16be", std::string("\xfe\xff\0e\0n", 6)),
       "is UTF-16 (byte order mark FE FF)"},
      {"UTF-16 without mark", "@" + fileWith("utf16", std::string("e\0n\0", 4)), "holds NUL bytes"},
      {"control byte", "@" + fileWith("binary", "de_DE\nen\x01\n"),
       "is binary (control byte 0x01 on line 2)"},
      {"invalid UTF-8", "@" + fileWith("latin1", "de_DE\ncaf\xe9\n"),
       "line 2 \"caf\\xe9\" is not valid UTF-8"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string message = inputErrorOf([&] { tool::readTags(row.argument); });
    EXPECT_NE(message.find(row.reason), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST_F(TagFileTest, ReadsAFileJustWithinTheBound) {
  std::string content(tool::kMaxTagFileBytes, ' ');
  content.replace(0, 5, "de_DE");
  const std::string path = fileWith("at_bound", content);
  EXPECT_EQ(tool::readTags("@" + path), Tags{"de_DE"});
}

TEST(TagInputTest, QuotesCallerTextOnOneLine) {
  const struct {
    const char* name;
    std::string text;
    std::size_t limit;
    std::string expected;
  } rows[] = {
      {"plain", "en_US", 60, "\"en_US\""},
      {"control bytes", std::string("a\nb\0c\x7f", 6), 60, "\"a\\x0ab\\x00c\\x7f\""},
      {"quote and backslash", "a\"b\\c", 60, "\"a\\\"b\\\\c\""},
      {"cut short", "abcdefgh", 3, "\"abc\"... (8 bytes)"},
      {"at the limit", "abc", 3, "\"abc\""},
      {"escape", "\x1b[2J", 60, "\"\\x1b[2J\""},
      {"C1 control",
       "a\xc2\x9b"
       "31m",
       60, "\"a\\xc2\\x9b31m\""},
      {"UTF-8 kept", "caf\xc3\xa9 \xe2\x82\xac", 60, "\"caf\xc3\xa9 \xe2\x82\xac\""},
      {"invalid UTF-8", "caf\xe9", 60, "\"caf\\xe9\""},
      {"cut sequence", "a\xe2\x82", 60, "\"a\\xe2\\x82\""},
      {"overlong form", "\xc0\xaf", 60, "\"\\xc0\\xaf\""},
      {"surrogate", "\xed\xa0\x80", 60, "\"\\xed\\xa0\\x80\""},
      {"never cut inside a sequence", "ab\xc3\xa9", 3, "\"ab\"... (4 bytes)"},
      {"bidi override", "x\xe2\x80\xaetxt.exe", 60, "\"x\\u202etxt.exe\""},
      {"bidi embedding and isolates", "\xe2\x80\xaa\xe2\x80\xac\xe2\x81\xa6\xe2\x81\xa9", 60,
       "\"\\u202a\\u202c\\u2066\\u2069\""},
      {"zero width and marks", "a\xe2\x80\x8b\xe2\x80\x8f\xef\xbb\xbf", 60,
       "\"a\\u200b\\u200f\\ufeff\""},
      {"neighbours of the escaped ranges kept",
       "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa", 60,
       "\"\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(tool::quoted(row.text, row.limit), row.expected);
  }
  // The parser's own messages go through the same escaping, quotes aside.
  EXPECT_EQ(tool::escaped("a\"\x1b\xe2\x80\xae"), "a\"\\x1b\\u202e");
}

TEST(TagInputTest, RefusesArgumentsThatAreNotUtf8) {
  const std::string message = inputErrorOf([&] {
    tool::checkArguments({"canonicalize", "caf\xc3\xa9", "caf\xe9"});
  });
  EXPECT_EQ(message, "argument 3 \"caf\\xe9\" is not valid UTF-8 (the tool reads UTF-8 text)");
  EXPECT_NO_THROW(tool::checkArguments({"canonicalize", "caf\xc3\xa9", "\xf0\x9f\x98\x80"}));
}

TEST(DiagnosticsTest, SummarisesRepeatedLinesOfAKind) {
  tool::Diagnostics diagnostics;
  diagnostics.warn("first alone");
  for (int i = 0; i < 5; ++i) diagnostics.warn("range " + std::to_string(i), "ranges are odd");
  diagnostics.note("between");
  for (int i = 0; i < 3; ++i) diagnostics.note("tag " + std::to_string(i), "tags are odd");
  EXPECT_EQ(diagnostics.printedLines(),
            Tags({"first alone", "5 ranges are odd, for example: range 0", "between", "tag 0",
                  "tag 1", "tag 2"}));
  EXPECT_EQ(diagnostics.warnings.size(), 6u);
}

TEST(TagInputTest, RefusesArgumentsOverTheBound) {
  const std::string atBound(tool::kMaxArgumentBytes, 'a');
  const std::string overBound(tool::kMaxArgumentBytes + 1, 'a');
  const char* fine[] = {"quorvel", "resolve", atBound.c_str()};
  EXPECT_NO_THROW(tool::checkArgumentSizes(3, fine));
  const char* huge[] = {"quorvel", "resolve", overBound.c_str(), "x"};
  const std::string message = inputErrorOf([&] { tool::checkArgumentSizes(4, huge); });
  EXPECT_NE(message.find("argument 2 is " + std::to_string(overBound.size()) + " bytes long"),
            std::string::npos)
      << message;
}

// ---- which rule decided -----------------------------------------------------------------------

struct DecisionRow {
  const char* name;
  std::string request;
  Tags preferences;
  Tags available;
  std::string answer;
  tool::Rule rule;
  std::size_t preference;
  std::string language;
  const char* explained;  // part of the explanation
};

const std::vector<DecisionRow> kDecisions = {
    {"request available",
     "en_US",
     {},
     {"en_US", "fr_FR"},
     "en_US",
     tool::Rule::kExact,
     0,
     "",
     "the request en_US is available"},
    {"request's language",
     "en_NZ",
     {"fr_FR"},
     {"de_DE", "en_GB", "en_US", "fr_FR"},
     "en_US",
     tool::Rule::kLanguage,
     0,
     "en",
     "first available tag in the priority list of its language en"},
    {"language tag available",
     "fr_CA",
     {},
     {"fr", "fr_FR"},
     "fr",
     tool::Rule::kLanguage,
     0,
     "fr",
     "its language fr is available"},
    {"first preference through its language",
     "it_IT",
     {"fr_CA", "de_DE"},
     {"de_AT", "fr_FR"},
     "fr_FR",
     tool::Rule::kPreference,
     1,
     "fr",
     "preference 1 (fr_CA): first available tag"},
    {"no request",
     "",
     {"de_CH"},
     {"de_DE", "en_US"},
     "de_DE",
     tool::Rule::kPreference,
     1,
     "de",
     "there being no request"},
    {"second preference exactly",
     "ja",
     {"xx", "fr_FR"},
     {"de_DE", "fr_FR"},
     "fr_FR",
     tool::Rule::kPreference,
     2,
     "",
     "preference 2 (fr_FR): it is available"},
    {"source",
     "ja_JP",
     {},
     {"SOURCE", "de_DE"},
     "SOURCE",
     tool::Rule::kSource,
     0,
     "",
     "SOURCE is available"},
    {"dominance",
     "ja_JP",
     {},
     {"fr_FR", "de_DE"},
     "de_DE",
     tool::Rule::kDominance,
     0,
     "",
     "dominance: de_DE has the smallest priority ordinal"},
    {"SOURCE request skips preferences",
     "SOURCE",
     {"fr_FR"},
     {"fr_FR", "de_DE"},
     "de_DE",
     tool::Rule::kDominance,
     0,
     "",
     "the request SOURCE skips the preferences"},
    {"no answer",
     "xx",
     {"yy"},
     {"zz"},
     "",
     tool::Rule::kNone,
     0,
     "",
     "nor has any available tag a priority ordinal"},
};

TEST(ResolutionTest, NamesTheRuleThatDecided) {
  for (const DecisionRow& row : kDecisions) {
    SCOPED_TRACE(row.name);
    const q::LocaleList preferences(row.preferences.begin(), row.preferences.end());
    const q::LocaleSet available(row.available.begin(), row.available.end());
    const tool::Decision decision = tool::decide(row.request, preferences, available);
    // The account must agree with the library's own answer.
    EXPECT_EQ(decision.answer,
              q::getFallbackForEntity(row.request, preferences, available, available));
    EXPECT_EQ(decision.answer, row.answer);
    EXPECT_EQ(tool::ruleName(decision.rule), std::string(tool::ruleName(row.rule)));
    EXPECT_EQ(decision.preference, row.preference);
    EXPECT_EQ(decision.language, row.language);
    const std::string why = tool::explanation(decision, row.request, preferences);
    EXPECT_NE(why.find(row.explained), std::string::npos) << why;
  }
}

// decide() re-applies the library's rules to name the one that decided; on the library's own
// table of entity cases it must reach the library's answers. The tool passes one set as both
// sets, so a case of two different sets is asked of each of its sets on its own.
TEST(ResolutionTest, DecidesEveryEntityCaseAsTheLibraryDoes) {
  for (const quorvel_test::EntityCase& row : quorvel_test::kEntityCases) {
    SCOPED_TRACE(row.name);
    const q::LocaleList preferences(row.preferences.begin(), row.preferences.end());
    std::vector<Tags> entities = {row.firstSet};
    if (!row.sameSet) entities.push_back(row.secondSet);
    for (const Tags& tags : entities) {
      const q::LocaleSet available(tags.begin(), tags.end());
      const tool::Decision decision = tool::decide(row.requested, preferences, available);
      EXPECT_EQ(decision.answer,
                q::getFallbackForEntity(row.requested, preferences, available, available));
      if (row.sameSet) {
        EXPECT_EQ(decision.answer, row.expected);
      }
      EXPECT_EQ(decision.rule == tool::Rule::kNone, decision.answer.empty())
          << tool::ruleName(decision.rule);
    }
  }
}

// ---- the request stream ----------------------------------------------------------------------

TEST(AnswerCacheTest, ForgetsTheLeastRecentlyUsedLineFirst) {
  tool::AnswerCache<int> cache(3, 1 << 20);
  for (int i = 1; i <= 3; ++i) cache.add("line " + std::to_string(i), std::move(i), 0);
  ASSERT_NE(cache.find("line 1"), nullptr);  // line 2 is now the least recently used
  int four = 4;
  ASSERT_NE(cache.add("line 4", std::move(four), 0), nullptr);
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.find("line 2"), nullptr);
  for (int i : {1, 3, 4}) {
    const int* kept = cache.find("line " + std::to_string(i));
    ASSERT_NE(kept, nullptr) << i;
    EXPECT_EQ(*kept, i);
  }
}

TEST(AnswerCacheTest, KeepsItsBytesWithinTheBound) {
  using Cache = tool::AnswerCache<std::string>;
  const std::size_t entryBytes = 2 + 100 + Cache::kEntryOverhead;  // "kN", 100 value bytes
  Cache cache(1000, 3 * entryBytes);
  for (int i = 0; i < 10; ++i) {
    std::string value(100, 'v');
    cache.add("k" + std::to_string(i), std::move(value), 100);
    EXPECT_LE(cache.bytes(), 3 * entryBytes);
  }
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_NE(cache.find("k9"), nullptr);
  EXPECT_EQ(cache.find("k6"), nullptr);
  // An entry larger than the whole bound is not kept, and leaves the others and itself alone.
  std::string huge(4 * entryBytes, 'h');
  EXPECT_EQ(cache.add("huge", std::move(huge), 4 * entryBytes), nullptr);
  EXPECT_EQ(huge.size(), 4 * entryBytes);
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_NE(cache.find("k8"), nullptr);
}

// The cache against the plainest least-recently-used list, on many lines that come and go: the
// same lines found, the same forgotten, the bounds held (forgetting takes lines out of the
// middle of the cache's probe runs, which a wrong move would lose).
TEST(AnswerCacheTest, AnswersAsAPlainLeastRecentlyUsedListDoes) {
  using Cache = tool::AnswerCache<int>;
  struct Kept {
    std::string line;
    int value;
    std::size_t bytes;
  };
  const std::size_t maxEntries = 50;
  const std::size_t maxBytes = 40 * (Cache::kEntryOverhead + 8);
  Cache cache(maxEntries, maxBytes);
  std::list<Kept> model;  // the most recently used first
  std::size_t modelBytes = 0;
  std::mt19937 random(7);
  for (int step = 0; step < 20000; ++step) {
    const std::string line = "line " + std::to_string(random() % 120);
    auto found = std::find_if(model.begin(), model.end(),
                              [&](const Kept& kept) { return kept.line == line; });
    int* value = cache.find(line);
    ASSERT_EQ(value != nullptr, found != model.end()) << "step " << step << ": " << line;
    if (value != nullptr) {
      ASSERT_EQ(*value, found->value);
      model.splice(model.begin(), model, found);
      continue;
    }
    const std::size_t valueBytes = random() % 16;
    const std::size_t bytes = line.size() + valueBytes + Cache::kEntryOverhead;
    while (!model.empty() && (model.size() >= maxEntries || modelBytes + bytes > maxBytes)) {
      modelBytes -= model.back().bytes;
      model.pop_back();
    }
    model.push_front({line, step, bytes});
    modelBytes += bytes;
    int kept = step;
    ASSERT_NE(cache.add(line, std::move(kept), valueBytes), nullptr);
    ASSERT_EQ(cache.size(), model.size());
    ASSERT_EQ(cache.bytes(), modelBytes);
    ASSERT_LE(cache.bytes(), maxBytes);
  }
}

// An output stream that records what reached it by each flush, for a reader on another thread.
class RecordingBuffer : public std::streambuf {
 public:
  std::string flushed() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return flushed_;
  }
  int flushes() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return flushes_;
  }
  // Waits up to ten seconds for `text` to have been flushed; returns whether it was.
  bool awaitFlushed(const std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    return flushedChanged_.wait_for(lock, std::chrono::seconds(10),
                                    [&] { return flushed_.find(text) != std::string::npos; });
  }

 protected:
  int_type overflow(int_type c) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (c != traits_type::eof()) pending_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    pending_.append(text, static_cast<std::size_t>(count));
    return count;
  }
  int sync() override {
    const std::lock_guard<std::mutex> lock(mutex_);
    flushed_ += pending_;
    pending_.clear();
    ++flushes_;
    flushedChanged_.notify_all();
    return 0;
  }

 private:
  std::mutex mutex_;
  std::condition_variable flushedChanged_;
  std::string pending_;
  std::string flushed_;
  int flushes_ = 0;
};

class StreamTest : public TagFileTest {
 protected:
  // Inputs that open the file at `path` for any name.
  static tool::InputSource opening(const std::string& path) {
    tool::InputSource source;
    source.open = [path](const std::string&) { return std::fopen(path.c_str(), "rb"); };
    return source;
  }
};

TEST_F(StreamTest, EscapesTheInputsNameInItsMessages) {
  const std::string name = "x\x1b[2J\xe2\x80\xaey.log";
  const std::string shown = "x\\x1b[2J\\u202ey.log";
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string content;
    std::string message;
  } rows[] = {
      {"stream warning",
       {"resolve", "--available", "en_US", "--requests-from", name},
       "xx\n",
       "quorvel: " + shown + " line 1: the request \"xx\" has no registry form"},
      {"report refusal",
       {"report", "--available", "en_US", "--candidates", "ja_JP", "--strict", name},
       "en;q=2\n",
       "quorvel: \"" + shown + "\" line 1: malformed Accept-Language header"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::ostringstream out;
    std::ostringstream err;
    const tool::Streams streams{out, err, opening(fileWith("named", row.content)), false};
    tool::runTool(row.arguments, streams);
    EXPECT_EQ(err.str().compare(0, row.message.size(), row.message), 0) << err.str();
    EXPECT_EQ(err.str().find('\x1b'), std::string::npos);
  }
}

TEST_F(StreamTest, WritesInBlocksWhenTheInputNeverWaits) {
  std::string requests;
  std::string answers;
  for (int i = 0; i < 1000; ++i) {
    requests += i % 2 ? "en\n" : "de-AT\n";
    answers += i % 2 ? "en_US\n" : "de_DE\n";
  }
  RecordingBuffer recording;
  std::ostream out(&recording);
  std::ostringstream err;
  const tool::Streams streams{out, err, opening(fileWith("requests", requests)), false};
  EXPECT_EQ(
      tool::runTool({"resolve", "--available", "de_DE,en_US", "--requests-from", "log"}, streams),
      0);
  EXPECT_EQ(recording.flushed(), answers);
  // The end of the stream, and the end of the run.
  EXPECT_LE(recording.flushes(), 2);
  EXPECT_EQ(err.str(), "");
}

// A program that writes a line to the tool's pipe and waits for the answer gets it: the answers
// are handed over whenever the next read would wait.
TEST_F(StreamTest, HandsEachAnswerOverBeforeWaitingForTheNextLine) {
  int ends[2];
#ifdef _WIN32
  ASSERT_EQ(_pipe(ends, 4096, _O_BINARY), 0);
  std::FILE* readEnd = _fdopen(ends[0], "rb");
  const auto writeText = [&](const std::string& text) {
    return _write(ends[1], text.data(), static_cast<unsigned>(text.size()));
  };
  const auto closeWriteEnd = [&] { _close(ends[1]); };
#else
  ASSERT_EQ(pipe(ends), 0);
  std::FILE* readEnd = fdopen(ends[0], "rb");
  const auto writeText = [&](const std::string& text) {
    return write(ends[1], text.data(), text.size());
  };
  const auto closeWriteEnd = [&] { close(ends[1]); };
#endif
  ASSERT_NE(readEnd, nullptr);
  RecordingBuffer recording;
  std::ostream out(&recording);
  std::ostringstream err;
  tool::InputSource input;
  input.standardInput = readEnd;
  const tool::Streams streams{out, err, input, false};
  bool firstAnsweredAlone = false;
  std::thread writer([&] {
    writeText("EN-nz\n");
    firstAnsweredAlone = recording.awaitFlushed("en_US\n");
    writeText("de-AT\n");
    closeWriteEnd();
  });
  const int status =
      tool::runTool({"resolve", "--available", "de_DE,en_US", "--requests-from", "-"}, streams);
  writer.join();
  std::fclose(readEnd);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(firstAnsweredAlone);
  EXPECT_EQ(recording.flushed(), "en_US\nde_DE\n");
}

}  // namespace
