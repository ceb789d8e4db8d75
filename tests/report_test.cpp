// The report's own logic: reading request logs (plain and gzip), counting them by header, and
// the arithmetic of the report over a table of negotiated outcomes. The report as a whole, on a
// generated log, is checked by the scripts in report/.
#include "report/report.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "input/line_reader.h"
#include "input/tag_input.h"
#include "quorvel_negotiate.hpp"
#include "report/log_first_choices.h"
#include "report/log_format.h"
#include "report/log_time.h"
#include "report/own_tag.h"
#include "report/registry_language.h"
#include "report/request_tally.h"

namespace {

namespace tool = quorvel_tool;

// A file of the running test's own: ctest runs the tests of this program at the same time.
std::string scratchPath(const std::string& name) {
  // There is a current test only while one runs, so this can't be called from the initialisers of
  // the tables below, which therefore hold contents and not paths. The path holds the test's name
  // without its suite, so tests that write files need names that differ across suites.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return ::testing::TempDir() + "quorvel_report_test_" + test->name() + "_" + name;
}

std::string writeFile(const std::string& name, const std::string& content) {
  const std::string path = scratchPath(name);
  // The temporary stream is closed at the end of the statement, so the file is complete before its
  // path is used. Binary mode keeps line ends as the tests give them on Windows too.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// Returns the bytes of one complete gzip member. Calls in the same test reuse the path, and
// opening for writing empties the file first, so joining two results gives two separate members.
std::string gzipped(const std::string& content) {
  const std::string path = scratchPath("gzip-member.gz");
  gzFile file = gzopen(path.c_str(), "wb");
  gzwrite(file, content.data(), static_cast<unsigned>(content.size()));
  // Closing writes what is still buffered and the member's trailer, so it has to come before the
  // file is read back.
  gzclose(file);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds its own copy of the text, so collected lines stay valid while the reader moves on to the
// next one.
struct ReadLine {
  std::string text;
  std::uint64_t number;
  bool tooLong;
};

bool operator==(const ReadLine& a, const ReadLine& b) {
  return a.text == b.text && a.number == b.number && a.tooLong == b.tooLong;
}

// GoogleTest finds this by argument lookup when a comparison fails, so it must stay in the
// namespace of ReadLine.
void PrintTo(const ReadLine& line, std::ostream* out) {
  *out << line.number << ":\"" << line.text << '"' << (line.tooLong ? " (too long)" : "");
}

// Reads an input to its end. Broken input surfaces as the reader's InputError, which passes
// through to the caller.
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

// One byte over the bound, the shortest line that is too long.
const std::string kLongLine(tool::kMaxLineBytes + 1, 'a');

// The rows fix the reader's rules. A carriage return before the line break is no part of the text
// and does not count towards the bound. A line that is too long keeps its number but loses its
// text, and reading goes on after it. A byte order mark is dropped only as the input's first three
// bytes; two of the three, or a mark on a later line, stay as text.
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
    {"line at the bound with CRLF",
     std::string(tool::kMaxLineBytes, 'a') + "\r\nen\r\n",
     {{std::string(tool::kMaxLineBytes, 'a'), 1, false}, {"en", 2, false}}},
    {"line over the bound with CRLF", kLongLine + "\r\nen\r\n", {{"", 1, true}, {"en", 2, false}}},
    {"byte order mark at the start",
     "\xEF\xBB\xBF"
     "en\n\xEF\xBB\xBF"
     "de\n",
     {{"en", 1, false},
      {"\xEF\xBB\xBF"
       "de",
       2, false}}},
    {"byte order mark alone", "\xEF\xBB\xBF", {}},
    {"part of a byte order mark", "\xEF\xBB", {{"\xEF\xBB", 1, false}}},
};

TEST(LineReaderTest, ReadsPlainAndGzipInputAlike) {
  for (const LinesRow& row : kLineRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(readAll(writeFile("plain", row.content)), row.expected);
    if (!row.content.empty()) {
      // The same expectations hold after compression, so the limits and the line numbers apply to
      // the decompressed bytes.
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
  // Leaving early is a matter of timing between two threads, so it is repeated. Each round
  // destroys its reader after one of 200000 lines.
  for (int round = 0; round < 20; ++round) {
    tool::LineReader reader(path);
    tool::Line line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.text, "en-US,en;q=0.9,de;q=0.8");
  }
}

TEST(LineReaderTest, IgnoresTrailingGarbageAfterTheLastMemberAsGzipDoes) {
  // The sixteen zero bytes don't begin with the gzip magic and are passed over. Bytes that do
  // begin with it are taken as another member and must be valid, as the rows of the next test
  // show.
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
  // The cuts follow the gzip layout, a header of 10 bytes here and a trailer of 8. Removing 6
  // bytes leaves the trailer incomplete, and 9 bytes of a second member stop one short of its
  // header. In the corrupt row the header is whole and the compressed data is not. Even a single
  // byte 0x1f after a member counts as the start of another.
  const std::vector<Row> rows = {
      {"cut short", whole.substr(0, whole.size() - 6), "the gzip data is cut short"},
      {"corrupt", whole.substr(0, 10) + std::string(20, '\xff'), "not valid gzip data"},
      {"magic alone", whole.substr(0, 2), "the gzip data is cut short"},
      {"second member of one byte", whole + whole.substr(0, 1), "the gzip data is cut short"},
      {"second member of two bytes", whole + whole.substr(0, 2), "the gzip data is cut short"},
      {"second member within its header", whole + whole.substr(0, 9), "the gzip data is cut short"},
      {"second member without its trailer", whole + whole.substr(0, whole.size() - 1),
       "the gzip data is cut short"},
      {"bytes after the last member that begin with the magic",
       whole + "\x1f\x8b"
               "garbage",
       "not valid gzip data"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = writeFile("broken.gz", row.content);
    // Stands in the message when a row is read without an error, so that the check below fails and
    // says why.
    std::string message = "(nothing thrown)";
    try {
      readAll(path);
    } catch (const tool::InputError& error) {
      message = error.what();
    }
    EXPECT_NE(message.find(row.reason), std::string::npos) << message;
  }
}

#ifndef _WIN32
// Writes `content` into a pipe cut at `cuts` (ascending offsets), each piece once the reader
// has taken all of the one before, so that no read returns more than one piece.
std::vector<ReadLine> readThroughPipe(const std::string& content, std::vector<std::size_t> cuts) {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("pipe");
  // The end of the content is the last cut, so callers give only the inner ones, and an empty list
  // would write everything as one piece.
  cuts.push_back(content.size());
  // Writing needs its own thread: a pipe holds a limited number of bytes, and a larger piece
  // blocks until the reader has taken some of it.
  std::thread writer([&] {
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
      // A write to a pipe may take only part of the piece, so the loop goes on from where the last
      // one ended.
      while (at < cut) {
        const ssize_t wrote = write(ends[1], content.data() + at, cut - at);
        if (wrote <= 0) break;
        at += static_cast<std::size_t>(wrote);
      }
      // FIONREAD gives the bytes still unread in the pipe. Waiting for 0 keeps two pieces from
      // meeting in one read; if the call fails, the wait ends instead of going on forever.
      int left = 1;
      while (ioctl(ends[0], FIONREAD, &left) == 0 && left > 0) std::this_thread::yield();
    }
    // The reader sees the end of its input only once the writing end is closed; without this its
    // last read would wait forever.
    close(ends[1]);
  });
  std::FILE* input = fdopen(ends[0], "rb");
  tool::InputSource source;
  // The path "-" reads from this stream, so the pipe takes the place of the process's own standard
  // input.
  source.standardInput = input;
  std::vector<ReadLine> lines;
  {
    // The block ends the reader's life before the stream it reads from is closed below.
    tool::LineReader reader("-", source);
    tool::Line line;
    while (reader.next(line)) lines.push_back({std::string(line.text), line.number, line.tooLong});
  }
  // The writer asks the reading end how much is left, so it must have finished before fclose
  // closes that descriptor.
  writer.join();
  std::fclose(input);
  return lines;
}

TEST(LineReaderTest, GivesTheSameLinesFromAPipeInEveryChunking) {
  // A byte order mark, then lines at the bound, one past it and one short of it, each ending in
  // CRLF.
  const std::size_t max = tool::kMaxLineBytes;
  // The lengths sit on both sides of the limit, where a carriage return split from its line break
  // could wrongly push a line over it.
  const std::string content = "\xEF\xBB\xBF" + std::string(max, 'a') + "\r\n" +
                              std::string(max + 1, 'b') + "\r\n" + std::string(max - 1, 'c') +
                              "\r\nde\r\n";
  // The result from a file serves as the reference for all cuttings. The checks below make sure
  // first that it has the expected form, so that two equal wrong results don't pass.
  const std::vector<ReadLine> fromFile = readAll(writeFile("crlf", content));
  ASSERT_EQ(fromFile.size(), 4u);
  EXPECT_FALSE(fromFile[0].tooLong);
  EXPECT_TRUE(fromFile[1].tooLong);
  EXPECT_EQ(fromFile[2].text.size(), max - 1);
  std::vector<std::vector<std::size_t>> cuttings;
  // The mark a byte at a time; then every cut around each line's end.
  cuttings.push_back({1, 2, 3});
  // Each offset is that of the carriage return that ends one of the three long lines; the 3 is the
  // byte order mark and each 2 a CRLF.
  const std::size_t ends[] = {3 + max, 3 + max + 2 + max + 1, 3 + max + 2 + max + 1 + 2 + max - 1};
  for (const std::size_t end : ends) {
    // Six cuts for each line. A cut at the offset itself splits the text from its carriage return,
    // one more splits the carriage return from the line break, and two more falls just after the
    // line.
    for (std::size_t cut = end - 2; cut <= end + 3; ++cut) cuttings.push_back({cut});
  }
  // Even chunks of several sizes.
  for (const std::size_t chunk : {std::size_t{4099}, max - 1, max, max + 1, max + 2}) {
    std::vector<std::size_t> cuts;
    // Stops before the end of the content, which readThroughPipe adds itself.
    for (std::size_t at = chunk; at < content.size(); at += chunk) cuts.push_back(at);
    cuttings.push_back(cuts);
  }
  for (const auto& cuts : cuttings) {
    SCOPED_TRACE(::testing::PrintToString(cuts));
    EXPECT_EQ(readThroughPipe(content, cuts), fromFile);
  }
}
#endif

TEST(LineReaderTest, NamesAnInputThatCannotBeOpened) {
  try {
    // The directory in this path is not created, so opening the file fails in the constructor,
    // before any line is asked for.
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
  // Both figures count the bytes of the compressed file, not the 100001 bytes it holds, so
  // progress can be measured against the file's size.
  EXPECT_EQ(reader.totalBytes(), content.size());
  tool::Line line;
  // The whole input has to be read before the two figures can be equal.
  while (reader.next(line)) {
  }
  EXPECT_EQ(reader.bytesRead(), content.size());
}

// ---- The forms of log lines ------------------------------------------------------------------

struct FormatRow {
  const char* name;
  tool::InputFormat format;
  std::string line;
  std::string header;  // what the line holds, when it is read
  std::uint64_t requests;
  std::int64_t time;    // -1 for none
  std::string refusal;  // part of why the line is refused; empty when it is read
};

constexpr auto kCombinedForm = tool::InputFormat::kCombined;
constexpr auto kJsonForm = tool::InputFormat::kJsonLines;

// 2026-10-10T13:55:36Z.
constexpr std::int64_t kTime = 1791640536;
// The start of a combined line up to the user agent, ending in a space so that a row can add its
// last field. 15:55:36 at +0200 is kTime, and the escaped quotes in two fields check that a field
// does not end at them.
const std::string kCombinedHead =
    R"(203.0.113.7 - frank [10/Oct/2026:15:55:36 +0200] "GET /a?b=\"c\" HTTP/1.1" 200 512 )"
    R"("-" "Mozilla/5.0 (X11) \"quoted\"" )";

const std::vector<FormatRow> kFormatRows = {
    {"plain: the line", tool::InputFormat::kPlain, "de-DE,de;q=0.9", "de-DE,de;q=0.9", 1, -1, ""},
    {"plain: a tab is part of the header", tool::InputFormat::kPlain, "999999999999\tja",
     "999999999999\tja", 1, -1, ""},
    {"counted", tool::InputFormat::kCounted, "1532\tde", "de", 1532, -1, ""},
    {"counted: the largest count", tool::InputFormat::kCounted, "1000000000000\t", "",
     1000000000000, -1, ""},
    {"combined", kCombinedForm, kCombinedHead + R"("de-DE,de;q=0.9")", "de-DE,de;q=0.9", 1, kTime,
     ""},
    {"combined: - is no header", kCombinedForm, kCombinedHead + R"("-")", "", 1, kTime, ""},
    {"combined: nginx escapes", kCombinedForm, kCombinedHead + R"("de\x22,\x5Cen")", R"(de",\en)",
     1, kTime, ""},
    {"combined: Apache escapes", kCombinedForm, kCombinedHead + R"("de\",\\\ten")", "de\",\\\ten",
     1, kTime, ""},
    {"combined: more fields before the header", kCombinedForm,
     kCombinedHead + R"(0.012 "upstream" "en")", "en", 1, kTime, ""},
    {"combined: a bare line", kCombinedForm, "de-DE,de;q=0.9", "", 1, -1, "no [time]"},
    {"combined: a bad time", kCombinedForm,
     R"(h - - [10/Oct/2026:25:55:36 +0000] "GET / HTTP/1.1" 200 1 "-" "ua" "en")", "", 1, -1,
     "is not a log time"},
    {"combined: without the header field", kCombinedForm,
     R"(h - - [10/Oct/2026:13:55:36 +0000] "GET / HTTP/1.1" 200 1 "-" "ua")", "", 1, kTime,
     "lacks the Accept-Language field"},
    {"combined: an open quote", kCombinedForm, kCombinedHead + R"("en)", "", 1, kTime,
     "not closed"},
    {"jsonl", kJsonForm, R"({"time":"x","accept_language":"de-DE,de;q=0.9","n":[1,{"a":null}]})",
     "de-DE,de;q=0.9", 1, -1, ""},
    {"jsonl: escapes", kJsonForm, R"({"accept\u005flanguage":"de\"\\\/\u00e9\ud83d\ude00"})",
     "de\"\\/\xC3\xA9\xF0\x9F\x98\x80", 1, -1, ""},
    {"jsonl: null is no header", kJsonForm, R"({"accept_language":null})", "", 1, -1, ""},
    {"jsonl: a missing member is no header", kJsonForm, R"( { "other" : 1 } )", "", 1, -1, ""},
    {"jsonl: the last of a name given twice", kJsonForm,
     R"({"accept_language":"de","accept_language":"fr"})", "fr", 1, -1, ""},
    {"jsonl: a member inside another is not the header", kJsonForm,
     R"({"x":{"accept_language":"de"}})", "", 1, -1, ""},
    {"jsonl: not a string", kJsonForm, R"({"accept_language":5})", "", 1, -1,
     "neither a string nor null"},
    {"jsonl: not an object", kJsonForm, R"(["accept_language"])", "", 1, -1, "not a JSON object"},
    {"jsonl: a trailing comma", kJsonForm, R"({"accept_language":"de",})", "", 1, -1,
     "member name is missing"},
    {"jsonl: two values", kJsonForm, R"({} {})", "", 1, -1, "more than one JSON value"},
    {"jsonl: a lone surrogate", kJsonForm, R"({"accept_language":"\udc00"})", "", 1, -1,
     "surrogate"},
    {"jsonl: invalid UTF-8", kJsonForm, "{\"accept_language\":\"\xC3\x28\"}", "", 1, -1,
     "not valid UTF-8"},
    {"jsonl: a control character", kJsonForm, "{\"accept_language\":\"a\tb\"}", "", 1, -1,
     "control character"},
    {"jsonl: a leading zero", kJsonForm, R"({"n":01})", "", 1, -1, "comma or }"},
    {"jsonl: nested too deep", kJsonForm,
     "{\"n\":" + std::string(300, '[') + std::string(300, ']') + "}", "", 1, -1, "nested too deep"},
};

TEST(LogFormatTest, ReadsEachFormOfLine) {
  for (const FormatRow& row : kFormatRows) {
    SCOPED_TRACE(row.name);
    tool::LogFormatOptions options;
    options.format = row.format;
    // Each row gets a new reader and a new record, so nothing from the row before can satisfy its
    // checks.
    tool::LogLineReader reader(options);
    tool::LogRecord record;
    const std::string refusal = reader.read(row.line, record);
    if (row.refusal.empty()) {
      EXPECT_EQ(refusal, "");
      EXPECT_EQ(record.header, row.header);
      EXPECT_EQ(record.requests, row.requests);
    } else {
      EXPECT_NE(refusal.find(row.refusal), std::string::npos) << refusal;
    }
    // Checked for refused lines as well, since a refused line can still carry a valid time.
    EXPECT_EQ(record.hasTime, row.time >= 0);
    if (row.time >= 0) {
      EXPECT_EQ(record.time, row.time);
    }
  }
}

TEST(LogFormatTest, ReadsTheTimeMemberOfJsonLines) {
  tool::LogFormatOptions options;
  options.format = kJsonForm;
  // Once a time member is named, each line must have it in a readable form: below, a line without
  // it and one without a UTC offset are refused although their headers are good. In the first line
  // the half second is dropped.
  options.timeField = "@timestamp";
  tool::LogLineReader reader(options);
  tool::LogRecord record;
  EXPECT_EQ(
      reader.read(R"({"@timestamp":"2026-10-10T15:55:36.5+02:00","accept_language":"de"})", record),
      "");
  EXPECT_TRUE(record.hasTime);
  EXPECT_EQ(record.time, kTime);
  EXPECT_EQ(record.header, "de");
  EXPECT_NE(reader.read(R"({"accept_language":"de"})", record).find("\"@timestamp\" is missing"),
            std::string::npos);
  EXPECT_NE(reader.read(R"({"@timestamp":"2026-10-10 13:55:36","accept_language":"de"})", record)
                .find("UTC offset"),
            std::string::npos);
}

TEST(LogFormatTest, TellsWhatARefusedLineLooksLike) {
  EXPECT_EQ(tool::lookOf(kCombinedHead + R"("de")"), tool::LineLook::kCombined);
  EXPECT_EQ(tool::lookOf(R"(h - - [10/Oct/2026:13:55:36 +0000] "GET / HTTP/1.1" 200 1 "-" "ua")"),
            tool::LineLook::kCombinedWithoutLanguage);
  EXPECT_EQ(tool::lookOf(R"({"accept_language":"de"})"), tool::LineLook::kJsonLines);
  EXPECT_EQ(tool::lookOf("12\tde"), tool::LineLook::kCounted);
  EXPECT_EQ(tool::lookOf("de;q=2"), tool::LineLook::kNothingKnown);
}

struct TimeRow {
  const char* text;
  bool iso;           // readIsoTime, else readCommonLogTime
  std::int64_t time;  // -1 when refused
};

// Offsets are taken off to give UTC: 08:55:36 at -0500 is 13:55:36. The log form needs the month
// as "Oct" and a zone. The ISO form takes a small t or z or a space between date and time, drops a
// fraction of a second, but refuses a point with no digits after it. February 29 passes in 2000
// and not in 2026.
const std::vector<TimeRow> kTimeRows = {
    {"10/Oct/2026:13:55:36 +0000", false, kTime},
    {"10/Oct/2026:15:55:36 +0200", false, kTime},
    {"10/Oct/2026:08:55:36 -0500", false, kTime},
    {"29/Feb/2000:00:00:00 +0000", false, 951782400},
    {"29/Feb/2026:00:00:00 +0000", false, -1},
    {"10/oct/2026:13:55:36 +0000", false, -1},
    {"10/Oct/2026:13:55:36", false, -1},
    {"10/Oct/1969:13:55:36 +0000", false, -1},
    {"2026-10-10T13:55:36Z", true, kTime},
    {"2026-10-10t13:55:36z", true, kTime},
    {"2026-10-10 13:55:36Z", true, kTime},
    {"2026-10-10T15:55:36.123456+02:00", true, kTime},
    {"2026-10-10T15:55:36+0200", true, kTime},
    {"1970-01-01T00:00:00Z", true, 0},
    {"9999-12-31T23:59:59Z", true, 253402300799},
    {"2026-10-10T13:55:36", true, -1},
    {"2026-10-10", true, -1},
    {"2026-13-10T13:55:36Z", true, -1},
    {"2026-10-10T13:55:36.Z", true, -1},
};

TEST(LogTimeTest, ReadsTheTimesLogsWrite) {
  for (const TimeRow& row : kTimeRows) {
    SCOPED_TRACE(row.text);
    std::int64_t time = -1;
    const bool read =
        row.iso ? tool::readIsoTime(row.text, time) : tool::readCommonLogTime(row.text, time);
    // A refused row expects -1, which no accepted row uses, so its sign tells the two kinds apart.
    // The time 0, the start of 1970, is a valid result.
    EXPECT_EQ(read, row.time >= 0);
    if (row.time >= 0) {
      EXPECT_EQ(time, row.time);
    }
  }
  EXPECT_EQ(tool::isoTime(kTime), "2026-10-10T13:55:36Z");
  EXPECT_EQ(tool::isoTime(0), "1970-01-01T00:00:00Z");
}

TEST(LogTimeTest, NamesDaysWeeksAndMonths) {
  struct Row {
    const char* time;
    tool::PeriodUnit unit;
    const char* label;
    const char* start;
  };
  using Unit = tool::PeriodUnit;
  // Weeks start on Monday and belong to the year that holds their Thursday, as in ISO 8601. 1
  // January 2026 is a Thursday, so its week is 2026-W01 though it starts in December; 1 January
  // 2027 is a Friday and still falls in 2026-W53. The week of 1 January 1970 starts before time 0,
  // so the start is negative.
  const Row rows[] = {
      {"2026-10-10T13:55:36Z", Unit::kDay, "2026-10-10", "2026-10-10T00:00:00Z"},
      {"2026-10-10T13:55:36Z", Unit::kWeek, "2026-W41", "2026-10-05T00:00:00Z"},
      {"2026-10-10T13:55:36Z", Unit::kMonth, "2026-10", "2026-10-01T00:00:00Z"},
      {"2026-01-01T00:00:00Z", Unit::kWeek, "2026-W01", "2025-12-29T00:00:00Z"},
      {"2027-01-01T12:00:00Z", Unit::kWeek, "2026-W53", "2026-12-28T00:00:00Z"},
      {"2021-01-03T23:59:59Z", Unit::kWeek, "2020-W53", "2020-12-28T00:00:00Z"},
      {"2024-12-30T00:00:00Z", Unit::kWeek, "2025-W01", "2024-12-30T00:00:00Z"},
      {"1970-01-01T00:00:00Z", Unit::kWeek, "1970-W01", "1969-12-29T00:00:00Z"},
      {"2024-02-29T10:00:00Z", Unit::kMonth, "2024-02", "2024-02-01T00:00:00Z"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.time) + " " + row.label);
    std::int64_t time = 0;
    ASSERT_TRUE(tool::readIsoTime(row.time, time));
    const std::int64_t start = tool::periodStart(time, row.unit);
    EXPECT_EQ(tool::isoTime(start), row.start);
    // The label is made from the period's start, not from the request's time, so the start alone
    // must be enough to name the week or month.
    EXPECT_EQ(tool::periodLabel(start, row.unit), row.label);
  }
}

// ---- Counting requests by meaning --------------------------------------------------------

// A report on lines, each header negotiated by the negotiation library for an entity.
struct Tallied {
  // Members are built in the order they are declared, and each later one is given earlier ones:
  // the candidates need the entity, the evaluator and the pool need the candidates, and the tally
  // needs the evaluator, the pool and the figures' sink. Reordering them would pass on objects not
  // yet built.
  quorvel::Entity entity;
  tool::Candidates candidates;
  tool::HeaderEvaluator evaluator;
  tool::EvaluationPool pool;
  tool::ReportFigures figures;
  tool::RequestTally tally;

  Tallied(const std::vector<std::string>& available, const std::vector<std::string>& prefer,
          const std::vector<std::string>& tried,
          tool::InputFormat format = tool::InputFormat::kCounted, bool strict = false,
          std::size_t threads = 2)
      : entity(available, prefer),
        candidates(entity, tried),
        evaluator(candidates),
        pool(candidates, threads),
        figures(evaluator),
        tally(evaluator, pool, figures.sink(), strict, optionsOf(format)) {
    // Messages and the refused lines name the input by this string, which is why the tests look
    // for "log".
    tally.beginInput("log");
  }

  // Static because it is called while the members are still being built.
  static tool::LogFormatOptions optionsOf(tool::InputFormat format) {
    tool::LogFormatOptions options;
    options.format = format;
    return options;
  }

  Tallied& add(const std::vector<std::string>& lines) {
    // Lines are numbered from 1, and the numbers run on over several calls as in one input. The
    // last value says that the line is not too long.
    for (const auto& text : lines) tally.add({text, ++number, false});
    return *this;
  }

  tool::Report report(std::size_t top = 10) {
    // The tally is finished before the report is built from it, so this comes after the last add.
    // With several threads an error may surface only here, which is why tests that expect one keep
    // both calls in the try block.
    tally.finish();
    return tool::buildReport(tally, figures, top);
  }

  std::uint64_t number = 0;
};

// No tag of this site serves Japanese, Italian or Portuguese. German and French are there in one
// region each, so that language and first choice can be met separately.
const std::vector<std::string> kSite = {"de_DE", "en_US", "fr_FR"};

// A header of `count` ranges, empty elements between them.
std::string rangesOf(std::size_t count) {
  std::string header = "en";
  // Each step adds an empty element and one range, so rangesOf(3) has five elements but three
  // ranges. This shows that the bound counts ranges and not commas.
  for (std::size_t i = 1; i < count; ++i) header += ", ,de;q=0.5";
  return header;
}

struct TallyRow {
  const char* name;
  tool::InputFormat format;
  std::vector<std::string> lines;
  std::uint64_t requests;
  std::size_t distinct;
  std::uint64_t refused;
  std::uint64_t refusedRequests;
  std::uint64_t noHeader;
  std::string firstReason;  // part of the first refused line's reason
};

constexpr auto kPlain = tool::InputFormat::kPlain;
constexpr auto kCounted = tool::InputFormat::kCounted;

// Headers are counted by what they mean: spelling, extensions and weights that keep the order make
// no difference, so four spellings give 2. Refused requests use the line's count when it can be
// read, 7 for "7\ten_US", and 1 when it can't. The figure for no header counts lines, not
// requests: "3\t" and "4\t " are 7 requests but 2 lines.
const std::vector<TallyRow> kTallyRows = {
    {"one request a line", kPlain, {"en", "de", "en"}, 3, 2, 0, 0, 0, ""},
    {"counts",
     kCounted,
     {"1532\tde-DE,de;q=0.9", "8\ten", "1\tde-DE,de;q=0.9"},
     1541,
     2,
     0,
     0,
     0,
     ""},
    {"one meaning in several spellings",
     kPlain,
     {"de-DE,de;q=0.9", "DE-de, de;q=0.8", "de-DE-u-co-phonebk,de;q=0.9", "de"},
     4,
     2,
     0,
     0,
     0,
     ""},
    {"empty and blank headers", kPlain, {"", " "}, 2, 1, 0, 0, 2, ""},
    {"counted lines without header", kCounted, {"3\t", "4\t "}, 7, 1, 0, 0, 2, ""},
    {"malformed header",
     kPlain,
     {"en", "en;q=1.5", "en;q=1.5"},
     1,
     1,
     2,
     2,
     0,
     "\"1.5\" is above 1"},
    {"a count in a plain log is part of the header",
     kPlain,
     {"999999999999\tja"},
     0,
     0,
     1,
     1,
     0,
     "malformed Accept-Language header"},
    {"count without tab", kCounted, {"12 en"}, 0, 0, 1, 1, 0, "needs a tab after its count"},
    {"no count", kCounted, {"en"}, 0, 0, 1, 1, 0, "starts with its count"},
    {"count of 0", kCounted, {"0\ten"}, 0, 0, 1, 1, 0, "the count is 0"},
    {"leading zero", kCounted, {"007\ten"}, 0, 0, 1, 1, 0, "has a leading zero"},
    {"count too large", kCounted, {"1000000000001\ten"}, 0, 0, 1, 1, 0, "larger than"},
    {"refused requests of a counted line",
     kCounted,
     {"7\ten_US", "3\tde"},
     3,
     1,
     1,
     7,
     0,
     "is not a language range"},
    {"tab inside a header is white space", kPlain, {"en,\tde"}, 1, 1, 0, 0, 0, ""},
    {"ranges up to the bound", kPlain, {rangesOf(tool::kMaxRanges)}, 1, 1, 0, 0, 0, ""},
    {"more ranges than the bound",
     kPlain,
     {rangesOf(tool::kMaxRanges + 1), "en"},
     1,
     1,
     1,
     1,
     0,
     "more than 100 ranges"},
};

TEST(RequestTallyTest, CountsRequestsByMeaning) {
  for (const TallyRow& row : kTallyRows) {
    SCOPED_TRACE(row.name);
    Tallied run(kSite, {"en_US"}, {}, row.format);
    run.add(row.lines);
    const tool::Report report = run.report();
    // Refused lines count as read too, so this is the number of lines given, whatever became of
    // them.
    EXPECT_EQ(report.totals.linesRead, row.lines.size());
    EXPECT_EQ(report.totals.requests, row.requests);
    EXPECT_EQ(report.distinctHeaders, row.distinct);
    EXPECT_TRUE(report.distinctHeadersExact);
    EXPECT_EQ(report.totals.refusedLines, row.refused);
    EXPECT_EQ(report.totals.refusedRequests, row.refusedRequests);
    EXPECT_EQ(report.totals.noHeaderLines, row.noHeader);
    ASSERT_EQ(report.inputs.size(), 1u);
    // There is one input, so its figures must equal the totals.
    EXPECT_EQ(report.inputs[0].requests, row.requests);
    EXPECT_EQ(report.inputs[0].refusedRequests, row.refusedRequests);
    if (!row.firstReason.empty()) {
      ASSERT_FALSE(report.refused.empty());
      EXPECT_NE(report.refused.front().reason.find(row.firstReason), std::string::npos)
          << report.refused.front().reason;
    }
  }
}

TEST(RequestTallyTest, ARequestTotalThatWouldOverflowIsAnError) {
  // The bound is kMaxRequests, 2^63 - 1, which 9 223 373 lines of the largest count pass; the
  // same sums at a lower bound pass it in a few lines, counted or refused.
  EXPECT_EQ(tool::kMaxRequests, 9223372036854775807u);
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "counted");
    Tallied run(kSite, {}, {});
    run.tally.boundRequests(2999999999999);
    const std::string text = refused ? "1000000000000\ten;q=2" : "1000000000000\ten";
    try {
      run.add({text, text, text});
      run.report();
      ADD_FAILURE() << "nothing thrown";
    } catch (const tool::InputError& error) {
      EXPECT_NE(std::string(error.what())
                    .find("\"log\" line 3: the requests add up to more "
                          "than 2999999999999"),
                std::string::npos)
          << error.what();
    }
  }
}

TEST(RequestTallyTest, KeepsTheFirstRefusedLinesWithTheirNumbers) {
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) {
    lines.push_back("en");
    // Weights from 2 to 11 are all above 1, so each second line is refused and the good lines
    // stand between them.
    lines.push_back("en;q=" + std::to_string(i + 2));
  }
  Tallied run(kSite, {}, {}, kPlain);
  const tool::Report report = run.add(lines).report();
  EXPECT_EQ(report.totals.refusedLines, 10u);
  ASSERT_EQ(report.refused.size(), tool::kRefusedLinesShown);
  for (std::size_t i = 0; i < tool::kRefusedLinesShown; ++i) {
    EXPECT_EQ(report.refused[i].line, 2 * i + 2);
    EXPECT_EQ(report.refused[i].input, "log");
  }
  EXPECT_EQ(report.totals.requests, 10u);
}

TEST(RequestTallyTest, StrictStopsAtTheFirstRefusedLine) {
  try {
    Tallied run(kSite, {}, {}, kPlain, true);
    run.add({"en", "de", "de;q=x", "fr;q=2"}).report();
    ADD_FAILURE() << "nothing thrown";
  } catch (const tool::InputError& error) {
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with the input and the line.
    EXPECT_EQ(std::string(error.what()).rfind("\"log\" line 3: ", 0), 0u) << error.what();
  }
}

TEST(RequestTallyTest, GivesTheSameFiguresOnAnyNumberOfThreads) {
  const char* const languages[] = {"de", "fr", "ja", "it", "es-MX", "pt-BR", "zh-Hant", "nl"};
  std::vector<std::string> lines;
  for (int i = 0; i < 30000; ++i) {
    // The first weight runs from 0.90 to 0.988 and stays above the second, 0.5. Many spellings
    // thus share one order of languages, which is what makes two headers mean the same.
    lines.push_back(std::to_string(i % 7 + 1) + "\t" + languages[i % 8] + ";q=0.9" +
                    std::to_string(i % 89) + "," + languages[(i / 8) % 8] + ";q=0.5" +
                    (i % 5 == 0 ? ",en;q=0" : ""));
  }
  std::vector<tool::Report> reports;
  for (const std::size_t threads : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    Tallied run(kSite, {"en_US"}, {"ja_JP", "fr_CH", "de_AT", "en_GB"}, kCounted, false, threads);
    reports.push_back(run.add(lines).report());
  }
  // The run on one thread is the reference. Names and order are compared for the candidates, so
  // ties must not be settled by which thread finishes first.
  for (std::size_t i = 1; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].totals.requests, reports[0].totals.requests);
    EXPECT_EQ(reports[i].distinctHeaders, reports[0].distinctHeaders);
    ASSERT_EQ(reports[i].next.size(), reports[0].next.size());
    for (std::size_t g = 0; g < reports[0].next.size(); ++g) {
      EXPECT_EQ(reports[i].next[g].tag, reports[0].next[g].tag);
      EXPECT_EQ(reports[i].next[g].firstChoice, reports[0].next[g].firstChoice);
    }
    ASSERT_EQ(reports[i].served.size(), reports[0].served.size());
    for (std::size_t s = 0; s < reports[0].served.size(); ++s) {
      EXPECT_EQ(reports[i].served[s].requests, reports[0].served[s].requests);
    }
  }
  // The same two languages in either order with and without a refusal; one language alone.
  EXPECT_EQ(reports[0].distinctHeaders, (8u * 7 + 8) * 2);
}

TEST(RequestTallyTest, KeepsEveryFigureWhenItMustForgetHeaders) {
  // Distinct meanings enough to fill small tables many times over, some headers repeated.
  const char* const languages[] = {"de",      "fr", "ja", "it", "es-MX", "pt-BR",
                                   "zh-Hant", "nl", "ko", "sv", "da",    "he"};
  std::vector<std::string> lines;
  for (int i = 0; i < 60000; ++i) {
    // 7919 shares no factor with 30000, so the first 30000 lines give each k once in scattered
    // order and the rest repeat them. Even lines also carry a tag of their own and stay distinct;
    // odd lines come back 30000 lines later, often after their header was forgotten.
    const int k = (i * 7919) % 30000;
    lines.push_back(std::to_string(i % 3 + 1) + "\t" + languages[k % 12] + "," +
                    languages[(k / 12) % 12] + ";q=0.5," + languages[(k / 144) % 12] + ";q=0.2," +
                    languages[(k / 1728) % 12] + ";q=0.1" + (k % 7 == 0 ? ",en;q=0" : "") +
                    (i % 2 == 0 ? ",xx-" + std::to_string(i) : ""));
  }
  const std::vector<std::string> tried = {"ja_JP", "fr_CH", "de_AT", "en_GB", "ko_KR", "sv_SE"};
  Tallied unbounded(kSite, {"en_US"}, tried);
  const tool::Report whole = unbounded.add(lines).report();
  Tallied bounded(kSite, {"en_US"}, tried);
  // Limits far too small for this input, set before the first line is added so that the tables are
  // bounded from the start.
  bounded.tally.boundMemory(64 * 1024, 256 * 1024);
  const tool::Report parts = bounded.add(lines).report();

  EXPECT_TRUE(whole.distinctHeadersExact);
  EXPECT_FALSE(parts.distinctHeadersExact);
  // Once headers are forgotten the distinct count can only be a lower bound, so it must be smaller
  // but not 0. The figures below must not change at all.
  EXPECT_LT(parts.distinctHeaders, whole.distinctHeaders);
  EXPECT_GT(parts.distinctHeaders, 0u);
  EXPECT_EQ(parts.totals.requests, whole.totals.requests);
  // Takes name and requests in the report's order, so comparing two results also compares how they
  // are ranked.
  const auto pairs = [](const std::vector<tool::RequestCount>& counts) {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    for (const auto& count : counts) out.emplace_back(count.name, count.requests);
    return out;
  };
  EXPECT_EQ(pairs(parts.served), pairs(whole.served));
  EXPECT_EQ(pairs(parts.byRule), pairs(whole.byRule));
  ASSERT_EQ(parts.unmet.size(), whole.unmet.size());
  for (std::size_t i = 0; i < whole.unmet.size(); ++i) {
    EXPECT_EQ(parts.unmet[i].firstChoice, whole.unmet[i].firstChoice);
    EXPECT_EQ(pairs(parts.unmet[i].servedInstead), pairs(whole.unmet[i].servedInstead));
  }
  ASSERT_EQ(parts.next.size(), whole.next.size());
  for (std::size_t i = 0; i < whole.next.size(); ++i) {
    EXPECT_EQ(parts.next[i].tag, whole.next[i].tag);
    EXPECT_EQ(parts.next[i].firstChoice, whole.next[i].firstChoice);
    EXPECT_EQ(parts.next[i].language, whole.next[i].language);
  }
  EXPECT_EQ(parts.languages.inLanguage, whole.languages.inLanguage);
  EXPECT_EQ(parts.languages.otherLanguage, whole.languages.otherLanguage);
}

// ---- The report's arithmetic -------------------------------------------------------------------

TEST(ReportTest, CountsServedRulesAndUnmetDemand) {
  Tallied run(kSite, {"en_US"}, {});
  const tool::Report report =
      run.add({"5\tde-DE", "2\tde", "3\tja", "1\tja-JP", "4\tfr-CH", "6\t", "1\tde-DE"}).report();
  // de-DE comes twice, with 5 and 1 requests: seven lines, but six distinct headers.
  EXPECT_EQ(report.totals.requests, 22u);
  EXPECT_EQ(report.distinctHeaders, 6u);
  std::vector<std::pair<std::string, std::uint64_t>> served;
  for (const auto& entry : report.served) served.emplace_back(entry.name, entry.requests);
  // de_DE serves 5 + 2 + 1 requests and fr_FR the 4 for fr-CH. The preference en_US takes the
  // rest: 3 + 1 for Japanese and 6 without a header.
  EXPECT_EQ(served, (decltype(served){{"en_US", 10}, {"de_DE", 8}, {"fr_FR", 4}}));
  std::map<std::string, std::uint64_t> rules;
  for (const auto& entry : report.byRule) rules[entry.name] = entry.requests;
  // Rules that decided nothing are listed with 0, so the report has a row for each rule whatever
  // the log holds.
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
  // Unmet means that the first choice itself was not served: fr_CH is listed although fr_FR
  // answers in French. A bare "de" is met by de_DE and is missing. ja and ja_JP stay separate,
  // since they are different first choices.
  ASSERT_EQ(report.unmet.size(), 3u);
  EXPECT_EQ(report.unmet[0].firstChoice, "fr_CH");
  EXPECT_EQ(report.unmet[0].requests, 4u);
  EXPECT_EQ(report.unmet[0].language, "fr");
  EXPECT_EQ(report.unmet[1].firstChoice, "ja");
  EXPECT_EQ(report.unmet[1].requests, 3u);
  ASSERT_EQ(report.unmet[1].servedInstead.size(), 1u);
  EXPECT_EQ(report.unmet[1].servedInstead[0].name, "en_US");
  EXPECT_EQ(report.unmet[1].servedInstead[0].language, "en");
  EXPECT_EQ(report.unmet[2].firstChoice, "ja_JP");
}

TEST(ReportTest, RanksCandidatesByRequestsGained) {
  Tallied run(kSite, {"en_US"}, {"de_AT", "fr_CH", "it_IT", "ja_JP", "pt_BR"});
  // it_IT is tried but no header names Italian, and de_AT meets a "de" that de_DE already serves.
  // Both gain nothing and must stay out of the ranking, though all five count as candidates.
  run.add({"3\tja", "2\tja-JP", "9\tfr-CH", "4\tpt-BR", "6\tde"});
  const tool::Report report = run.report(3);
  EXPECT_EQ(report.candidates, 5u);
  struct Expected {
    std::string tag;
    std::int64_t firstChoice;
    std::int64_t language;
  };
  // de_AT comes after de_DE for "de": it changes nothing, as it_IT, which nobody asks for.
  const std::vector<Expected> expected = {{"fr_CH", 9, 0}, {"ja_JP", 5, 5}, {"pt_BR", 4, 4}};
  ASSERT_EQ(report.next.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].tag);
    EXPECT_EQ(report.next[i].tag, expected[i].tag);
    // Gains rank by first choices. fr_CH leads with 9 although it adds no readers in their
    // language, because fr_FR already served them. ja_JP gains 3 + 2 = 5 on both counts.
    EXPECT_EQ(report.next[i].firstChoice, expected[i].firstChoice);
    EXPECT_EQ(report.next[i].language, expected[i].language);
  }
  EXPECT_EQ(report.next[1].firstChoiceOf, 2u);  // ja_JP itself; "ja" is the language
}

TEST(ReportTest, ClassifiesServedLanguagesByTheRegistry) {
  // No preference: dominance chooses de_DE.
  Tallied run({"nb_NO", "zh_TW", "fr_FR", "de_DE"}, {}, {});
  run.add(
      {"2\tno", "3\tzh-CN", "5\tzh", "7\tfr-CH", "11\tja", "13\tko", "17\t", "19\t*", "23\tit"});
  const tool::Report report = run.report();
  // nb_NO stands in the priority list of no; zh_CN and zh_TW are languages of their own.
  EXPECT_EQ(report.languages.inLanguage, 2u + 5 + 7);
  EXPECT_EQ(report.languages.firstChoiceMet, 2u + 5);
  EXPECT_EQ(report.languages.otherLanguage, 3u + 11 + 13 + 23);
  EXPECT_EQ(report.languages.noFirstChoice, 17u + 19);
  // The 17 requests without a header are decided by the registry's order, but not the 19 for "*",
  // which name a range that matches. zh-CN counts here as well, because zh_TW is not its language.
  EXPECT_EQ(report.dominance.requests, 3u + 11 + 13 + 17 + 23);
  ASSERT_EQ(report.dominance.tags.size(), 1u);
  EXPECT_EQ(report.dominance.tags[0].name, "de_DE");
  EXPECT_EQ(report.dominance.tags[0].language, "de");
  std::map<std::string, std::string> unmetLanguages;
  for (const auto& demand : report.unmet) unmetLanguages[demand.firstChoice] = demand.language;
  EXPECT_EQ(unmetLanguages,
            (std::map<std::string, std::string>{
                {"fr_CH", "fr"}, {"it", "it"}, {"ja", "ja"}, {"ko", "ko"}, {"zh_CN", "zh_CN"}}));
}

TEST(OwnTagTest, FoldsLanguageAndRegionTagsTheWayASiteNamesThem) {
  struct Row {
    const char* tag;
    bool regionRequired;
    bool extensionsAllowed;
    const char* form;
  };
  // A form is a language of two or three letters with an optional region of two letters or three
  // digits, joined by an underscore, in the usual case. A script is dropped, so sr-Latn-RS gives
  // sr_RS, but sr-Latn alone gives nothing even where no region is required. An extension passes
  // only where it is allowed, and a variant such as 1996 does not pass. The empty string means
  // that there is no form.
  const Row rows[] = {
      {"es-419", true, false, "es_419"},
      {"EN_in", true, false, "en_IN"},
      {"sr-Latn-RS", true, false, "sr_RS"},
      {"fil-PH", true, false, "fil_PH"},
      {"fil", false, false, "fil"},
      {"fil", true, false, ""},
      {"sr-Latn", false, false, ""},
      {"es-419-u-nu-latn", true, true, "es_419"},
      {"es-419-u-nu-latn", true, false, ""},
      {"x-klingon", false, true, ""},
      {"i-klingon", false, true, ""},
      {"und-US", true, true, ""},
      {"de-DE-1996", true, true, ""},
      {"en-U5", true, false, ""},
      {"en-4190", true, false, ""},
      {"engl-US", true, false, ""},
      {"e1-US", true, false, ""},
      {"en--US", true, false, ""},
      {"en-US-", true, false, ""},
      {"--------------------------------", false, true, ""},    // a separator in every byte
      {"aaa-Bbbb-CC-u-aaaaaaaaaaaaaaaaaaaaa", true, true, ""},  // longer than kMaxOwnTagBytes
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    EXPECT_EQ(tool::languageRegionForm(row.tag, row.regionRequired, row.extensionsAllowed),
              row.form);
  }
}

TEST(RegistryLanguageTest, TagsTheRegistryLacksAreInTheLanguageOfTheirCode) {
  struct Row {
    const char* firstChoice;
    const char* served;
    bool inLanguage;
    bool firstChoiceMet;
  };
  const Row rows[] = {
      {"en", "en_IN", true, true},      // a site's own tag serves its registry language
      {"en_IN", "en_IN", true, true},   // and itself
      {"en_IN", "en-in", true, true},   // in the site's spelling
      {"en_IN", "en_US", true, false},  // a registry tag of the language is no first choice met
      {"en_GB", "en_IN", true, false},
      {"es_419", "es_ES", true, false},  // a visitor's tag the registry lacks
      {"es_419", "pt_BR", false, false},
      {"fil", "fil_PH", true, true},  // a code the registry lacks is its own language
      {"fil_PH", "en_US", false, false},
      {"zh_CN", "zh_SG", true, false},   // the registry reads the code zh as zh_CN
      {"de", "x-custom", false, false},  // no language
      {"x-klingon", "en_US", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.firstChoice) + " served " + row.served);
    // The first check is the wider one: each row that meets the first choice is also in the
    // language, but not the other way round, as en_GB served en_IN shows.
    EXPECT_EQ(tool::servedInLanguage(row.firstChoice, row.served), row.inLanguage);
    EXPECT_EQ(tool::servesFirstChoice(row.firstChoice, row.served), row.firstChoiceMet);
  }
  EXPECT_EQ(tool::languageOf("en_IN"), "en");
  EXPECT_EQ(tool::languageOf("fil_PH"), "fil");
  // iw is the old code for Hebrew, so it must give the same language as he, even with a region the
  // registry lacks.
  EXPECT_EQ(tool::languageOf("iw_XX"), tool::languageOf("he_IL"));
  EXPECT_EQ(tool::languageOf("SOURCE"), "");
}

TEST(LogFirstChoicesTest, TakesTheHeaviestRangeAsTheHeaderReaderDoes) {
  // The greatest weight wins, a range without one counts as 1, and of equal weights the first in
  // the header wins: fil-PH comes before de at 0.8. A weight of 0 refuses the range. When "*" is
  // the heaviest there is no first choice, even with a tag after it, and one malformed part voids
  // the whole header.
  const std::pair<const char*, const char*> rows[] = {
      {"es-419,es;q=0.9", "es-419"},
      {" en-IN ;q=0.5, fil-PH;q=0.8,de", "de"},
      {"en;q=0.5, fil-PH;q=0.8, de;q=0.8", "fil-PH"},
      {"*, es-419;q=0.5", ""},
      {"en;q=0, es-419;q=0.001", "es-419"},
      {"en;q=0", ""},
      {"es-419;q=1.5", ""},  // malformed: no one's first choice
      {"es-419;level=1", ""},
      {"es-419;q=0.12345", ""},
      {",, es-419", "es-419"},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    EXPECT_EQ(tool::firstRangeTaken(row.first), row.second);
  }
}

TEST(LogFirstChoicesTest, KeepsAFrequentNameAmongManyDistinctOnes) {
  // Visitors can send any number of distinct tags: the counters stay few and the frequent one
  // stays, wherever it comes.
  tool::FrequentNames names(8);
  for (int i = 0; i < 30000; ++i) {
    if (i % 4 == 3) {
      names.add("es_419", 1);
    } else {
      names.add("xx_" + std::to_string(i), 1);
    }
  }
  // Arrives last and in one step, when the counters are already in use, and must still find a
  // place.
  names.add("en_IN", 2000);
  const auto kept = names.mostFrequent();
  ASSERT_LE(kept.size(), 8u);
  ASSERT_GE(kept.size(), 2u);
  EXPECT_EQ(kept[0].first, "es_419");
  // Undercounted by at most the total over the counters.
  EXPECT_LE(kept[0].second, 7500u);
  // es_419 was added 7500 times out of 32000 in all. With 8 counters the undercount is at most
  // 32000 / 9 = 3555, so at least 3945 must remain.
  EXPECT_GE(kept[0].second, 7500u - 32000 / 9);
  EXPECT_EQ(kept[1].first, "en_IN");
}

TEST(ReportTest, GroupsTheGainsByTheTagsLanguage) {
  const std::vector<std::string> tried = {"de_AT", "es_AR", "es_ES", "es_MX", "zh_HK"};
  const std::vector<std::string> lines = {"3\tes-AR", "8\tes-MX", "4\tzh-HK", "9\tde"};
  const tool::Report report = Tallied({"en_US"}, {}, tried).add(lines).report();
  ASSERT_EQ(report.byLanguage.size(), 3u);
  const tool::LanguageGain& spanish = report.byLanguage[0];
  EXPECT_EQ(spanish.language, "es");
  // Each Spanish tag would serve both es-AR and es-MX readers, 3 + 8 = 11. The group counts these
  // readers once, and its first choice is the best single tag's 8, not the sum of 11.
  EXPECT_EQ(spanish.readers, 11);
  EXPECT_EQ(spanish.firstChoice, 8);
  ASSERT_EQ(spanish.choices.size(), 3u);
  // All three tags bring the same 11 readers, so first choices settle their order: 8, 3 and 0.
  // es_ES stays in the list because it brings readers their language, though nobody asks for it by
  // name.
  EXPECT_EQ(spanish.choices[0].tag, "es_MX");
  EXPECT_EQ(spanish.choices[0].firstChoice, 8);
  EXPECT_EQ(spanish.choices[0].firstChoiceOf, 8u);
  EXPECT_EQ(spanish.choices[1].tag, "es_AR");
  EXPECT_EQ(spanish.choices[1].firstChoiceOf, 3u);
  EXPECT_EQ(spanish.choices[2].tag, "es_ES");
  EXPECT_EQ(spanish.choices[2].language, 11);
  EXPECT_EQ(spanish.choices[2].firstChoice, 0);
  // Groups are ranked by readers: 11, then 9 for German, then 4.
  EXPECT_EQ(report.byLanguage[1].language, "de");
  EXPECT_EQ(report.byLanguage[1].readers, 9);
  // zh_HK's language is zh_TW, not zh.
  EXPECT_EQ(report.byLanguage[2].language, "zh_TW");
  EXPECT_EQ(report.byLanguage[2].readers, 4);

  // The limit given to the report also applies to the language groups.
  EXPECT_EQ(Tallied({"en_US"}, {}, tried).add(lines).report(1).byLanguage.size(), 1u);
}

TEST(ReportTest, CountsFirstChoicesAndLanguagesByPeriod) {
  const auto line = [](const char* time, const char* header) {
    // The header is the last quoted field of a combined line, so "-" makes a request without one.
    return std::string("h - - [") + time + R"(] "GET / HTTP/1.1" 200 1 "-" "ua" ")" + header + "\"";
  };
  // Sunday 11 October 2026 ends the week; 23:30 -0100 is Monday 12 October in UTC.
  const std::vector<std::string> lines = {
      line("10/Oct/2026:10:00:00 +0000", "de"), line("10/Oct/2026:23:59:59 +0000", "ja"),
      line("11/Oct/2026:00:00:00 +0000", "de"), line("11/Oct/2026:23:30:00 -0100", "ja"),
      line("12/Oct/2026:08:00:00 +0200", "-"),
  };
  struct Expected {
    const char* label;
    std::uint64_t requests;
    std::uint64_t inLanguage;
    std::uint64_t noFirstChoice;
    std::vector<std::string> firstChoices;
  };
  const std::vector<std::pair<tool::PeriodUnit, std::vector<Expected>>> units = {
      {tool::PeriodUnit::kDay,
       {{"2026-10-10", 2, 1, 0, {"de", "ja"}},
        {"2026-10-11", 1, 1, 0, {"de"}},
        {"2026-10-12", 2, 0, 1, {"ja"}}}},
      {tool::PeriodUnit::kWeek,
       {{"2026-W41", 3, 2, 0, {"de", "ja"}}, {"2026-W42", 2, 0, 1, {"ja"}}}},
      {tool::PeriodUnit::kMonth, {{"2026-10", 5, 2, 1, {"de", "ja"}}}},
  };
  for (const auto& unit : units) {
    SCOPED_TRACE(static_cast<int>(unit.first));
    Tallied run(kSite, {"en_US"}, {}, kCombinedForm);
    // Set before any line is added, so that each line is counted into its period as it is read.
    run.tally.countByPeriod(unit.first);
    const tool::Report report = run.add(lines).report();
    EXPECT_TRUE(report.period.known);
    EXPECT_EQ(tool::isoTime(report.period.first), "2026-10-10T10:00:00Z");
    // The last request is the one at 08:00 +0200, which is 06:00 in UTC. Times are compared in
    // UTC, not as the log writes them.
    EXPECT_EQ(tool::isoTime(report.period.last), "2026-10-12T06:00:00Z");
    ASSERT_EQ(report.periods.size(), unit.second.size());
    for (std::size_t i = 0; i < unit.second.size(); ++i) {
      const tool::PeriodFigures& period = report.periods[i];
      const Expected& expected = unit.second[i];
      EXPECT_EQ(period.label, expected.label);
      EXPECT_EQ(period.requests, expected.requests);
      EXPECT_EQ(period.languages.inLanguage, expected.inLanguage);
      EXPECT_EQ(period.languages.noFirstChoice, expected.noFirstChoice);
      // The three classes must share out each period's requests with none left over and none
      // counted twice.
      EXPECT_EQ(period.languages.inLanguage + period.languages.otherLanguage +
                    period.languages.noFirstChoice,
                period.requests);
      std::vector<std::string> firstChoices;
      for (const auto& choice : period.firstChoices) firstChoices.push_back(choice.name);
      // Sorted by name, so the test checks which first choices fall into a period and leaves their
      // ranking open.
      std::sort(firstChoices.begin(), firstChoices.end());
      EXPECT_EQ(firstChoices, expected.firstChoices);
    }
  }
}

}  // namespace
