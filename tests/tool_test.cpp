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

#include "case_file.h"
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

// The Accept-Language tables are shared with the negotiation library's tests, in one file.
std::vector<quorvel_test::CaseLine> cases(const std::string& kind, std::size_t fields) {
  return quorvel_test::readCases(QUORVEL_CASES_FILE, kind, fields);
}

std::string traceOf(const quorvel_test::CaseLine& line) {
  return "accept_language_cases.txt line " + std::to_string(line.number) + ": " + line.fields[0];
}

std::string rangeList(const std::vector<tool::LanguageRange>& ranges) {
  std::string text;
  for (const auto& range : ranges) {
    text += (text.empty() ? "" : " ") + range.range + "=" + std::to_string(range.weight);
  }
  return text;
}

TEST(AcceptLanguageTest, ReadsWellFormedHeaders) {
  for (const auto& line : cases("parse", 3)) {
    SCOPED_TRACE(traceOf(line));
    std::string ranges;
    EXPECT_NO_THROW(ranges = rangeList(tool::parseAcceptLanguage(line.fields[1])));
    EXPECT_EQ(ranges, line.fields[2]);
  }
}

TEST(AcceptLanguageTest, RefusesMalformedHeadersWithOneLineNamingTheFault) {
  for (const auto& line : cases("malformed", 3)) {
    SCOPED_TRACE(traceOf(line));
    const std::string message =
        inputErrorOf([&] { tool::parseAcceptLanguage("de, " + line.fields[1] + ", fr"); });
    EXPECT_EQ(message.rfind("malformed Accept-Language header: element 2 (", 0), 0u) << message;
    EXPECT_NE(message.find(line.fields[2]), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST(AcceptLanguageTest, RanksByWeightDroppingZero) {
  for (const auto& line : cases("rank", 3)) {
    SCOPED_TRACE(traceOf(line));
    std::string ranked;
    for (const auto& range : tool::rankedRanges(tool::parseAcceptLanguage(line.fields[1]))) {
      ranked += (ranked.empty() ? "" : " ") + range.range;
    }
    EXPECT_EQ(ranked, line.fields[2]);
  }
}

// ---- negotiation ------------------------------------------------------------------------------

TEST(NegotiationTest, ReadsScriptsAndIgnoresExtensions) {
  for (const auto& line : cases("form", 2)) {
    SCOPED_TRACE(traceOf(line));
    const std::string form = tool::registryFormOfRange(line.fields[0]);
    EXPECT_EQ(form.empty() ? "-" : form, line.fields[1]);
  }
}

// Joins a list as the case file writes it.
std::string listOf(const std::vector<std::string>& tags) {
  std::string text;
  for (const auto& tag : tags) text += (text.empty() ? "" : ",") + tag;
  return text.empty() ? "-" : text;
}

TEST(NegotiationTest, ServesWhatTheHeaderAccepts) {
  for (const auto& line : cases("negotiate", 9)) {
    const auto& f = line.fields;
    SCOPED_TRACE(traceOf(line));
    tool::Diagnostics diagnostics;
    tool::EntityOptions options;
    options.available = f[1] == "-" ? "" : f[1];
    options.prefer = f[2] == "-" ? "" : f[2];
    options.source = quorvel_test::hasFlag(f[4], "source");
    const tool::Entity entity = tool::entityOf(options, diagnostics);
    const tool::Negotiation negotiation = tool::negotiate(entity, tool::parseAcceptLanguage(f[3]),
                                                          quorvel_test::hasFlag(f[4], "strict"));
    const std::vector<std::string> answered = {
        negotiation.decision.answer.empty() ? "-" : negotiation.decision.answer,
        tool::ruleName(negotiation.decision.rule), listOf(negotiation.refused),
        tool::explanation(negotiation)};
    const std::vector<std::string> expected(f.begin() + 5, f.begin() + 9);
    // The negotiation library answers the cases marked "changed" otherwise (the tool follows
    // once it negotiates through it); each must differ, so that the mark stays true.
    if (quorvel_test::hasFlag(f[4], "changed")) {
      EXPECT_NE(answered, expected) << "marked changed, but the tool answers so";
    } else {
      EXPECT_EQ(answered, expected);
    }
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
  EXPECT_NO_THROW(tool::checkArguments({"resolve", atBound}));
  const std::string message = inputErrorOf([&] {
    tool::checkArguments({"resolve", overBound, "x"});
  });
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
