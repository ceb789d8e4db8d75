// The report's own logic: reading request logs (plain and gzip), counting them by header, and
// the arithmetic of the report over a table of negotiated outcomes. The report as a whole, on a
// generated log, is checked by the scripts in report/.
#include "report/report.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "input/line_reader.h"
#include "input/tag_input.h"
#include "report/request_tally.h"

namespace {

namespace tool = quorvel_tool;

// A file of the running test's own: ctest runs the tests of this program at the same time.
std::string scratchPath(const std::string& name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return ::testing::TempDir() + "quorvel_report_test_" + test->name() + "_" + name;
}

std::string writeFile(const std::string& name, const std::string& content) {
  const std::string path = scratchPath(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string gzipped(const std::string& content) {
  const std::string path = scratchPath("gzip-member.gz");
  gzFile file = gzopen(path.c_str(), "wb");
  gzwrite(file, content.data(), static_cast<unsigned>(content.size()));
  gzclose(file);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ReadLine {
  std::string text;
  std::uint64_t number;
  bool tooLong;
};

bool operator==(const ReadLine& a, const ReadLine& b) {
  return a.text == b.text && a.number == b.number && a.tooLong == b.tooLong;
}

void PrintTo(const ReadLine& line, std::ostream* out) {
  *out << line.number << ":\"" << line.text << '"' << (line.tooLong ? " (too long)" : "");
}

std::vector<ReadLine> readAll(const std::string& path) {
  tool::LineReader reader(path);
  std::vector<ReadLine> lines;
  tool::Line line;
  while (reader.next(line)) lines.push_back({std::string(line.text), line.number, line.tooLong});
  return lines;
}

// ---- Reading lines -----------------------------------------------------------------------------

struct LinesRow {
  const char* name;
  std::string content;
  std::vector<ReadLine> expected;
};

const std::string kLongLine(tool::kMaxLineBytes + 1, 'a');

const std::vector<LinesRow> kLineRows = {
    {"empty input", "", {}},
    {"line ends", "en\nde\n", {{"en", 1, false}, {"de", 2, false}}},
    {"Windows line ends", "en\r\nde\r\n", {{"en", 1, false}, {"de", 2, false}}},
    {"no line end at the end", "en\nde", {{"en", 1, false}, {"de", 2, false}}},
    {"empty lines kept", "\n\nen\n", {{"", 1, false}, {"", 2, false}, {"en", 3, false}}},
    {"line at the bound",
     std::string(tool::kMaxLineBytes, 'a') + "\nen\n",
     {{std::string(tool::kMaxLineBytes, 'a'), 1, false}, {"en", 2, false}}},
    {"line over the bound",
     "en\n" + kLongLine + "\nde\n",
     {{"en", 1, false}, {"", 2, true}, {"de", 3, false}}},
    {"long line without end", "en\n" + kLongLine + kLongLine, {{"en", 1, false}, {"", 2, true}}},
};

TEST(LineReaderTest, ReadsPlainAndGzipInputAlike) {
  for (const LinesRow& row : kLineRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(readAll(writeFile("plain", row.content)), row.expected);
    if (!row.content.empty()) {
      EXPECT_EQ(readAll(writeFile("compressed.gz", gzipped(row.content))), row.expected);
    }
  }
}

TEST(LineReaderTest, ReadsLinesAcrossChunksAndMembers) {
  // Many lines cross the reader's chunk boundaries; two gzip members follow one another, as
  // `cat a.gz b.gz` or a rotated log gives them.
  std::string first;
  std::string second;
  std::vector<ReadLine> expected;
  for (std::uint64_t i = 1; i <= 300000; ++i) {
    const std::string text = "de-DE,de;q=0.9," + std::to_string(i);
    (i <= 150000 ? first : second) += text + "\n";
    expected.push_back({text, i, false});
  }
  EXPECT_EQ(readAll(writeFile("plain-many", first + second)), expected);
  EXPECT_EQ(readAll(writeFile("members.gz", gzipped(first) + gzipped(second))), expected);
}

TEST(LineReaderTest, LeavingAGzipInputEarlyStopsItsDecompression) {
  // A strict report stops at its first refused line with most of the input unread; the
  // decompressing thread must end before the reader goes (ThreadSanitizer watches this).
  std::string content;
  for (int i = 0; i < 200000; ++i) content += "en-US,en;q=0.9,de;q=0.8\n";
  const std::string path = writeFile("left-early.gz", gzipped(content));
  for (int round = 0; round < 20; ++round) {
    tool::LineReader reader(path);
    tool::Line line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.text, "en-US,en;q=0.9,de;q=0.8");
  }
}

TEST(LineReaderTest, IgnoresTrailingGarbageAfterTheLastMemberAsGzipDoes) {
  EXPECT_EQ(readAll(writeFile("garbage.gz", gzipped("en\n") + std::string(16, '\0'))),
            (std::vector<ReadLine>{{"en", 1, false}}));
}

TEST(LineReaderTest, RefusesBrokenGzipData) {
  const std::string whole = gzipped("en-US,en;q=0.9\nde\n");
  struct Row {
    const char* name;
    std::string content;
    const char* reason;
  };
  const std::vector<Row> rows = {
      {"cut short", whole.substr(0, whole.size() - 6), "the gzip data is cut short"},
      {"corrupt", whole.substr(0, 10) + std::string(20, '\xff'), "not valid gzip data"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = writeFile("broken.gz", row.content);
    std::string message = "(nothing thrown)";
    try {
      readAll(path);
    } catch (const tool::InputError& error) {
      message = error.what();
    }
    EXPECT_NE(message.find(row.reason), std::string::npos) << message;
  }
}

TEST(LineReaderTest, NamesAnInputThatCannotBeOpened) {
  try {
    tool::LineReader reader(scratchPath("missing/log.txt"));
    ADD_FAILURE() << "nothing thrown";
  } catch (const tool::InputError& error) {
    EXPECT_NE(std::string(error.what()).find("cannot read"), std::string::npos) << error.what();
  }
}

TEST(LineReaderTest, CountsBytesReadOfTheInputsSize) {
  const std::string content = gzipped(std::string(100000, 'a') + "\n");
  const std::string path = writeFile("size.gz", content);
  tool::LineReader reader(path);
  EXPECT_EQ(reader.totalBytes(), content.size());
  tool::Line line;
  while (reader.next(line)) {
  }
  EXPECT_EQ(reader.bytesRead(), content.size());
}

// ---- Counting lines by header ------------------------------------------------------------------

tool::RequestTally tallyOf(const std::vector<std::string>& lines, bool strict = false) {
  tool::RequestTally tally(strict);
  std::uint64_t number = 0;
  for (const auto& text : lines) tally.add({text, ++number, false}, "log");
  return tally;
}

struct TallyRow {
  const char* name;
  std::vector<std::string> lines;
  std::uint64_t requests;
  std::size_t distinct;
  std::uint64_t refused;
  std::uint64_t noHeader;
  std::string firstReason;  // part of the first refused line's reason
};

const std::vector<TallyRow> kTallyRows = {
    {"one request a line", {"en", "de", "en"}, 3, 2, 0, 0, ""},
    {"counts", {"1532\tde-DE,de;q=0.9", "8\ten", "1\tde-DE,de;q=0.9"}, 1541, 2, 0, 0, ""},
    {"counted and single lines of one header", {"5\ten", "en"}, 6, 1, 0, 0, ""},
    {"empty and blank headers", {"", " ", "3\t"}, 5, 2, 0, 3, ""},
    {"malformed header", {"en", "en;q=1.5", "en;q=1.5"}, 1, 1, 2, 0, "\"1.5\" is above 1"},
    {"count without tab", {"12 en"}, 0, 0, 1, 0, "needs a tab after it"},
    {"count of 0", {"0\ten"}, 0, 0, 1, 0, "the count is 0"},
    {"count too large", {"99999999999999999999\ten"}, 0, 0, 1, 0, "larger than"},
    {"count before a malformed header", {"7\ten_US"}, 0, 0, 1, 0, "is not a language range"},
    {"tab inside a header is white space", {"en,\tde"}, 1, 1, 0, 0, ""},
};

TEST(RequestTallyTest, CountsRequestsByDistinctHeader) {
  for (const TallyRow& row : kTallyRows) {
    SCOPED_TRACE(row.name);
    const tool::RequestTally tally = tallyOf(row.lines);
    EXPECT_EQ(tally.totals().linesRead, row.lines.size());
    EXPECT_EQ(tally.totals().requests, row.requests);
    EXPECT_EQ(tally.headers().size(), row.distinct);
    EXPECT_EQ(tally.totals().refusedLines, row.refused);
    EXPECT_EQ(tally.totals().noHeaderLines, row.noHeader);
    if (!row.firstReason.empty()) {
      ASSERT_FALSE(tally.refused().empty());
      EXPECT_NE(tally.refused().front().reason.find(row.firstReason), std::string::npos)
          << tally.refused().front().reason;
    }
  }
}

TEST(RequestTallyTest, KeepsTheFirstRefusedLinesWithTheirNumbers) {
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) {
    lines.push_back("en");
    lines.push_back("en;q=" + std::to_string(i + 2));
  }
  const tool::RequestTally tally = tallyOf(lines);
  EXPECT_EQ(tally.totals().refusedLines, 10u);
  ASSERT_EQ(tally.refused().size(), tool::kRefusedLinesShown);
  for (std::size_t i = 0; i < tool::kRefusedLinesShown; ++i) {
    EXPECT_EQ(tally.refused()[i].line, 2 * i + 2);
    EXPECT_EQ(tally.refused()[i].input, "log");
  }
  EXPECT_EQ(tally.headers().front()->requests, 10u);
}

TEST(RequestTallyTest, StrictStopsAtTheFirstRefusedLine) {
  try {
    tallyOf({"en", "de", "de;q=x", "fr;q=2"}, true);
    ADD_FAILURE() << "nothing thrown";
  } catch (const tool::InputError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("\"log\" line 3: ", 0), 0u) << error.what();
  }
}

// ---- The report's arithmetic -------------------------------------------------------------------

// Outcomes by header, as a negotiation would give them; `added` lists what changes when a tag is
// added to the entity.
struct FakeEntity {
  std::map<std::string, tool::HeaderOutcome> outcomes;
  std::map<std::string, std::map<std::string, std::string>> added;  // tag -> header -> served
};

tool::NegotiatorFactory negotiatorsOf(const FakeEntity& entity) {
  return [&entity](const std::string& addedTag) -> tool::Negotiator {
    return [&entity, addedTag](std::string_view text) {
      const std::string header(text);
      tool::HeaderOutcome outcome = entity.outcomes.at(header);
      const auto tag = entity.added.find(addedTag);
      if (tag != entity.added.end() && tag->second.count(header) != 0) {
        // The fake's tags are written in registry form.
        outcome.served = tag->second.at(header);
        outcome.servedForm = outcome.served;
      }
      return outcome;
    };
  };
}

TEST(ReportTest, CountsServedRulesAndUnmetDemand) {
  const FakeEntity entity{{
                              {"de-DE", {"de_DE", "exact", "de_DE", "de_DE"}},
                              // A language alone is met by any of its tags.
                              {"de", {"de_DE", "language", "de", "de_DE"}},
                              {"ja", {"en_US", "preference", "ja", "en_US"}},
                              {"ja-JP", {"en_US", "preference", "ja_JP", "en_US"}},
                              {"fr-CH", {"fr_FR", "language", "fr_CH", "fr_FR"}},
                              {"", {"en_US", "preference", "", "en_US"}},
                          },
                          {}};
  const tool::RequestTally tally =
      tallyOf({"5\tde-DE", "2\tde", "3\tja", "ja-JP", "4\tfr-CH", "6\t", "de-DE"});
  const tool::Report report = tool::buildReport(tally, negotiatorsOf(entity), {}, 10);

  EXPECT_EQ(report.totals.requests, 22u);
  EXPECT_EQ(report.distinctHeaders, 6u);
  std::vector<std::pair<std::string, std::uint64_t>> served;
  for (const auto& entry : report.served) served.emplace_back(entry.name, entry.requests);
  EXPECT_EQ(served, (decltype(served){{"en_US", 10}, {"de_DE", 8}, {"fr_FR", 4}}));
  std::map<std::string, std::uint64_t> rules;
  for (const auto& entry : report.byRule) rules[entry.name] = entry.requests;
  EXPECT_EQ(rules, (std::map<std::string, std::uint64_t>{{"exact", 6},
                                                         {"language", 6},
                                                         {"preference", 10},
                                                         {"wildcard", 0},
                                                         {"source", 0},
                                                         {"dominance", 0},
                                                         {"header-ignored", 0},
                                                         {"none", 0}}));
  ASSERT_EQ(report.byRule.size(), tool::kRuleOrder.size());
  EXPECT_EQ(report.byRule.front().name, "exact");
  ASSERT_EQ(report.unmet.size(), 3u);
  EXPECT_EQ(report.unmet[0].firstChoice, "fr_CH");
  EXPECT_EQ(report.unmet[0].requests, 4u);
  EXPECT_EQ(report.unmet[1].firstChoice, "ja");
  EXPECT_EQ(report.unmet[1].requests, 3u);
  ASSERT_EQ(report.unmet[1].servedInstead.size(), 1u);
  EXPECT_EQ(report.unmet[1].servedInstead[0].name, "en_US");
  EXPECT_EQ(report.unmet[2].firstChoice, "ja_JP");
}

TEST(ReportTest, RanksCandidatesByRequestsGained) {
  const FakeEntity entity{{
                              {"ja", {"en_US", "preference", "ja", "en_US"}},
                              {"ja-JP", {"en_US", "preference", "ja_JP", "en_US"}},
                              {"fr-CH", {"fr_FR", "language", "fr_CH", "fr_FR"}},
                              {"pt-BR", {"en_US", "preference", "pt_BR", "en_US"}},
                              {"de", {"de_DE", "language", "de", "de_DE"}},
                          },
                          {
                              {"ja_JP", {{"ja", "ja_JP"}, {"ja-JP", "ja_JP"}}},
                              {"fr_CH", {{"fr-CH", "fr_CH"}}},
                              {"pt_BR", {{"pt-BR", "pt_BR"}}},
                              // A tag that takes requests from their first choice loses them.
                              {"de_AT", {{"de", "en_US"}}},
                          }};
  const tool::RequestTally tally = tallyOf({"3\tja", "2\tja-JP", "9\tfr-CH", "4\tpt-BR", "6\tde"});
  const tool::Report report = tool::buildReport(tally, negotiatorsOf(entity),
                                                {"de_AT", "fr_CH", "it_IT", "ja_JP", "pt_BR"}, 3);

  EXPECT_EQ(report.candidates, 5u);
  struct Expected {
    std::string tag;
    std::int64_t firstChoice;
    std::int64_t language;
  };
  const std::vector<Expected> expected = {{"fr_CH", 9, 0}, {"ja_JP", 5, 5}, {"pt_BR", 4, 4}};
  ASSERT_EQ(report.next.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].tag);
    EXPECT_EQ(report.next[i].tag, expected[i].tag);
    EXPECT_EQ(report.next[i].firstChoice, expected[i].firstChoice);
    EXPECT_EQ(report.next[i].language, expected[i].language);
  }

  const tool::Report all = tool::buildReport(tally, negotiatorsOf(entity),
                                             {"de_AT", "fr_CH", "it_IT", "ja_JP", "pt_BR"}, 10);
  ASSERT_EQ(all.next.size(), 4u) << "it_IT gains nothing and is left out";
  EXPECT_EQ(all.next.back().tag, "de_AT");
  EXPECT_EQ(all.next.back().firstChoice, -6);
  EXPECT_EQ(all.next.back().language, -6);
}

}  // namespace
