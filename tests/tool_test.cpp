// The quorvel tool's own logic: tag-list input, the shared Accept-Language cases put through the
// tool's resolve, stream and report (which negotiate through the negotiation library), and the
// request stream's cache and hand-over of its answers. The program as a whole is run by the
// cases in tool/.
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

#include <nlohmann/json.hpp>

#include "case_file.h"
#include "cli/answer_cache.h"
#include "cli/diagnostics.h"
#include "cli/run.h"
#include "input/tag_input.h"

namespace {

namespace tool = quorvel_tool;
using Json = nlohmann::json;
using Tags = std::vector<std::string>;

// Returns the message of the InputError that `action` throws, or "(nothing thrown)".
template <typename Action>
std::string inputErrorOf(Action action) {
  // Catches InputError alone, so any other exception leaves the helper and fails the calling test
  // by itself. When nothing is thrown, the placeholder text comes back, and a caller searching for
  // its expected reason fails with that text in the output.
  try {
    action();
  } catch (const tool::InputError& error) {
    return error.what();
  }
  return "(nothing thrown)";
}

// ---- tag lists --------------------------------------------------------------------------------

struct ListRow {
  // Passed to SCOPED_TRACE, so a failure inside the shared loop names its row.
  const char* name;
  std::string text;
  Tags expected;
};

// A run of separators of whatever mix counts as one and yields no empty tag: " ,de_DE,, en_GB\t"
// gives two tags. Splitting neither changes case nor drops repeats, which is why "EN-us" and the
// second "fr_FR" come back untouched.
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
    // Without a leading "@", readTags takes the argument itself as the list, so it must agree with
    // splitTagList on the same rows.
    EXPECT_EQ(tool::readTags(row.text), row.expected);
  }
}

// Gives tests real files to name after "@". A file stays after the test and is overwritten by the
// next one of the same name, so files needed at the same time must have different names.
class TagFileTest : public ::testing::Test {
 protected:
  // Returns the path of a new file in the test's temporary directory holding `content`.
  std::string fileWith(const std::string& name, const std::string& content) {
    // TempDir() ends in a path separator, so the prefix can follow it directly.
    const std::string path = ::testing::TempDir() + "quorvel_tool_test_" + name;
    // Binary mode lets the rows decide on "\r\n" or "\n" themselves; text mode on Windows would
    // rewrite the line ends under test.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Closing first flushes the content, so that a failed write shows in the stream's state when
    // it is checked. The check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    out.close();
    EXPECT_TRUE(out) << "cannot write " << path;
    return path;
  }
};

TEST_F(TagFileTest, ReadsOneTagALine) {
  // The byte order mark is a literal of its own because a hex escape takes in every hex digit that
  // follows: "\xBF" joined to "de_DE" would swallow the "de". The mark must not become part of the
  // first tag.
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
    // The running number gives each row a file of its own: "lines1", "lines2" and so on.
    const std::string path = fileWith("lines" + std::to_string(++number), row.content);
    EXPECT_EQ(tool::readTags("@" + path), row.expected);
  }
}

TEST_F(TagFileTest, RefusesFilesItCannotRead) {
  const std::string missing = ::testing::TempDir() + "quorvel_tool_test_no_such_file";
  // Clears away a file that an earlier run may have left. The result is ignored because the usual
  // outcome is that there is nothing to remove.
  std::remove(missing.c_str());
  // One byte over the bound, the smallest size that must be refused; ReadsAFileJustWithinTheBound
  // covers the bound itself.
  const std::string big = fileWith("big", std::string(tool::kMaxTagFileBytes + 1, 'a'));
  // Contents with NUL bytes are built with an explicit length, since a string made from the bare
  // literal would end at the first NUL. The little-endian literal is split after "\xfe" because
  // the "e" that follows is a hex digit and would join the escape. Line numbers in the expected
  // reasons count from 1.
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
    // The reason may stand anywhere in the message, but the message must stay on one line, even
    // where it quotes the file's content.
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST_F(TagFileTest, ReadsAFileJustWithinTheBound) {
  // Exactly as long as the bound, which is still accepted. The filling is blanks, which are
  // separators, so the file holds a single tag however long it is.
  std::string content(tool::kMaxTagFileBytes, ' ');
  // Replaces five characters with five, which keeps the size at the bound.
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
  // Arguments are numbered from 1 with the command as the first, so the bad one here is argument
  // 3. The valid "caf\xc3\xa9" before it must not be blamed.
  const std::string message = inputErrorOf([&] {
    tool::checkArguments({"canonicalize", "caf\xc3\xa9", "caf\xe9"});
  });
  EXPECT_EQ(message, "argument 3 \"caf\\xe9\" is not valid UTF-8 (the tool reads UTF-8 text)");
  // Sequences of two and of four bytes are both accepted.
  EXPECT_NO_THROW(tool::checkArguments({"canonicalize", "caf\xc3\xa9", "\xf0\x9f\x98\x80"}));
}

TEST(DiagnosticsTest, SummarisesRepeatedLinesOfAKind) {
  tool::Diagnostics diagnostics;
  diagnostics.warn("first alone");
  // The second argument names the kind under which lines are gathered. Five of a kind become one
  // line with their count and the first as the example, printed where the first one stood; the
  // three notes below are few enough to stay as they are.
  for (int i = 0; i < 5; ++i) diagnostics.warn("range " + std::to_string(i), "ranges are odd");
  diagnostics.note("between");
  for (int i = 0; i < 3; ++i) diagnostics.note("tag " + std::to_string(i), "tags are odd");
  EXPECT_EQ(diagnostics.printedLines(),
            Tags({"first alone", "5 ranges are odd, for example: range 0", "between", "tag 0",
                  "tag 1", "tag 2"}));
  // Summarising affects what is printed and not what is recorded: the list keeps one plain warning
  // and five of the kind, and the notes do not count among them.
  EXPECT_EQ(diagnostics.warnings.size(), 6u);
}

TEST(TagInputTest, RefusesArgumentsOverTheBound) {
  // The two lengths lie on either side of the bound, which is itself allowed.
  const std::string atBound(tool::kMaxArgumentBytes, 'a');
  const std::string overBound(tool::kMaxArgumentBytes + 1, 'a');
  EXPECT_NO_THROW(tool::checkArguments({"resolve", atBound}));
  const std::string message = inputErrorOf([&] {
    tool::checkArguments({"resolve", overBound, "x"});
  });
  // The message gives the position and the length of the argument, counting the command as
  // argument 1.
  EXPECT_NE(message.find("argument 2 is " + std::to_string(overBound.size()) + " bytes long"),
            std::string::npos)
      << message;
}

// ---- the request stream ----------------------------------------------------------------------

TEST(AnswerCacheTest, ForgetsTheLeastRecentlyUsedLineFirst) {
  // The byte bound is far out of reach here, so the bound of three entries alone decides what is
  // forgotten.
  tool::AnswerCache<int> cache(3, 1 << 20);
  for (int i = 1; i <= 3; ++i) cache.add("line " + std::to_string(i), std::move(i), 0);
  ASSERT_NE(cache.find("line 1"), nullptr);  // line 2 is now the least recently used
  int four = 4;
  // add returns a pointer to the kept value, or null when the entry was not kept.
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
  // What the cache charges for an entry: the length of its line, the value bytes stated by the
  // caller and a fixed overhead. The keys "k0" to "k9" are all two characters long, so the entries
  // cost the same.
  const std::size_t entryBytes = 2 + 100 + Cache::kEntryOverhead;  // "kN", 100 value bytes
  // Room for a thousand entries but for the bytes of three, so here the byte bound does the
  // forgetting.
  Cache cache(1000, 3 * entryBytes);
  for (int i = 0; i < 10; ++i) {
    std::string value(100, 'v');
    cache.add("k" + std::to_string(i), std::move(value), 100);
    EXPECT_LE(cache.bytes(), 3 * entryBytes);
  }
  // Of ten equal entries the last three remain, k7, k8 and k9, and k6 is the latest one forgotten.
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_NE(cache.find("k9"), nullptr);
  EXPECT_EQ(cache.find("k6"), nullptr);
  // An entry larger than the whole bound is not kept, and leaves the others and itself alone.
  std::string huge(4 * entryBytes, 'h');
  EXPECT_EQ(cache.add("huge", std::move(huge), 4 * entryBytes), nullptr);
  // std::move alone moves nothing, so the string still has its full length unless add took it. A
  // refused value stays with the caller, who can go on using it.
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
  // The steps draw from 120 different lines, more than twice what the cache may hold, so lines are
  // forgotten and come back again and again.
  const std::size_t maxEntries = 50;
  const std::size_t maxBytes = 40 * (Cache::kEntryOverhead + 8);
  Cache cache(maxEntries, maxBytes);
  std::list<Kept> model;  // the most recently used first
  std::size_t modelBytes = 0;
  // The fixed seed makes each run take the same steps, so the step number in a failure message can
  // be reproduced.
  std::mt19937 random(7);
  for (int step = 0; step < 20000; ++step) {
    const std::string line = "line " + std::to_string(random() % 120);
    auto found = std::find_if(model.begin(), model.end(),
                              [&](const Kept& kept) { return kept.line == line; });
    int* value = cache.find(line);
    // Both sides must agree on a hit before either is used: below, found is dereferenced on the
    // strength of value not being null.
    ASSERT_EQ(value != nullptr, found != model.end()) << "step " << step << ": " << line;
    if (value != nullptr) {
      ASSERT_EQ(*value, found->value);
      // The cache's find has just made this line its most recently used one, and the model must do
      // the same or the two would forget different lines later. splice relinks the node without
      // copying it.
      model.splice(model.begin(), model, found);
      // A hit adds nothing, so add is called just for lines that the cache does not hold.
      continue;
    }
    // The cache charges the value bytes it is told, whatever the value's real size, so a made-up
    // number varies the cost of the entries.
    const std::size_t valueBytes = random() % 16;
    const std::size_t bytes = line.size() + valueBytes + Cache::kEntryOverhead;
    // Makes room before inserting, with the new entry counted in: at 50 entries one must go, and
    // the oldest go until the new bytes fit as well. An entry costs at most 23 bytes plus the
    // overhead, well below the whole bound, so the add further down must never refuse one.
    while (!model.empty() && (model.size() >= maxEntries || modelBytes + bytes > maxBytes)) {
      modelBytes -= model.back().bytes;
      model.pop_back();
    }
    // The step number serves as the value. It is different for each entry, so a value left over
    // from an earlier entry or taken from another line shows up at the next hit.
    model.push_front({line, step, bytes});
    modelBytes += bytes;
    int kept = step;
    ASSERT_NE(cache.add(line, std::move(kept), valueBytes), nullptr);
    ASSERT_EQ(cache.size(), model.size());
    // The totals must match exactly, not just stay within the bound, so an entry that is forgotten
    // without giving back its bytes is noticed at once.
    ASSERT_EQ(cache.bytes(), modelBytes);
    ASSERT_LE(cache.bytes(), maxBytes);
  }
}

// An output stream that records what reached it by each flush, for a reader on another thread.
class RecordingBuffer : public std::streambuf {
 public:
  std::string flushed() {
    // The tool's thread may be flushing at this moment, so the text is copied out under the lock
    // and not returned by reference.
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
    // The condition is tested before the first wait, so text flushed before the call is found at
    // once. The search covers everything flushed so far, so a caller must wait for text that has
    // not appeared earlier. The time limit turns an answer that never comes into a failure and not
    // a hang.
    return flushedChanged_.wait_for(lock, std::chrono::seconds(10),
                                    [&] { return flushed_.find(text) != std::string::npos; });
  }

 protected:
  // The class sets up no put area, so single characters arrive here one by one. An end-of-file
  // argument carries no character to store, and not_eof turns it into a value that means success.
  int_type overflow(int_type c) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (c != traits_type::eof()) pending_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    pending_.append(text, static_cast<std::size_t>(count));
    // Reporting fewer characters than were given would put the stream into its error state.
    return count;
  }
  // Called when the stream is flushed, and the one place where pending text becomes visible to a
  // reader. Text that was written but not flushed therefore stays out of flushed(), which is what
  // the stream tests rely on.
  int sync() override {
    const std::lock_guard<std::mutex> lock(mutex_);
    flushed_ += pending_;
    pending_.clear();
    // A flush with nothing pending counts too, so flushes() tells how often the tool flushed and
    // not how often text came through.
    ++flushes_;
    flushedChanged_.notify_all();
    return 0;
  }

 private:
  // Guards the text, the count and the wait below, as the tool writes on one thread while the test
  // reads on another.
  std::mutex mutex_;
  std::condition_variable flushedChanged_;
  std::string pending_;
  std::string flushed_;
  int flushes_ = 0;
};

// Adds an input whose name and content are independent of each other, so that a test can pass a
// name which could not be created as a file on every platform.
class StreamTest : public TagFileTest {
 protected:
  // Inputs that open the file at `path` for any name.
  static tool::InputSource opening(const std::string& path) {
    tool::InputSource source;
    // The path is captured by value because the function outlives the reference it was given.
    source.open = [path](const std::string&) { return std::fopen(path.c_str(), "rb"); };
    return source;
  }
};

TEST_F(StreamTest, EscapesTheInputsNameInItsMessages) {
  // Holds an escape sequence that starts with ESC and a right-to-left override, U+202E. Both could
  // change how a message looks on a terminal.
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
    // Both rows can share the file "named", as the second writes it anew after the first run has
    // ended.
    const tool::Streams streams{out, err, opening(fileWith("named", row.content)), false};
    tool::runTool(row.arguments, streams);
    // Compares the beginning alone, since the report's refusal goes on with the details of the
    // fault.
    EXPECT_EQ(err.str().compare(0, row.message.size(), row.message), 0) << err.str();
    // No raw ESC may appear anywhere in the output, including what follows the compared part.
    EXPECT_EQ(err.str().find('\x1b'), std::string::npos);
  }
}

TEST_F(StreamTest, WritesInBlocksWhenTheInputNeverWaits) {
  std::string requests;
  std::string answers;
  // Two requests take turns, de-AT on even and en on odd lines, so an answer that is lost,
  // repeated or out of order breaks the comparison.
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
  // Looks at flushed text, so answers still held back when the run ends would count as absent.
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
  // Binary mode keeps the line ends as they are written.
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
  // The input name "-" in the arguments below makes the tool read this stream.
  input.standardInput = readEnd;
  const tool::Streams streams{out, err, input, false};
  // A plain bool is enough: the writer thread sets it, and the test reads it after the join, which
  // orders the two.
  bool firstAnsweredAlone = false;
  std::thread writer([&] {
    writeText("EN-nz\n");
    // The pipe stays open and empty until the first answer has been flushed, so the tool can
    // neither see the end of its input nor read a second line that would push the answer out. A
    // tool that held the answer back would leave this false after ten seconds.
    firstAnsweredAlone = recording.awaitFlushed("en_US\n");
    writeText("de-AT\n");
    // Without this the tool would go on waiting for input, runTool would not return and the join
    // would never be reached.
    closeWriteEnd();
  });
  const int status =
      tool::runTool({"resolve", "--available", "de_DE,en_US", "--requests-from", "-"}, streams);
  // Must come before the flag is read and before the locals that the thread refers to go away. No
  // ASSERT stands between the thread's start and this line, since leaving early would destroy a
  // running thread and end the program.
  writer.join();
  std::fclose(readEnd);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(firstAnsweredAlone);
  EXPECT_EQ(recording.flushed(), "en_US\nde_DE\n");
}

// ---- the shared Accept-Language cases, through the tool ---------------------------------------

// The cases are shared with the negotiation library's tests and the bindings, in one file; here
// each is put to the tool as a user would: on the command line, as a line of a stream and as a
// line of a report's log, so that what the tool passes to the library and prints of its answers
// is held to the same expectations.
std::vector<quorvel_test::CaseLine> cases(const std::string& kind, std::size_t fields) {
  // The path comes from a macro. Each caller passes one more than the highest field index it
  // reads.
  return quorvel_test::readCases(QUORVEL_CASES_FILE, kind, fields);
}

std::string traceOf(const quorvel_test::CaseLine& line) {
  return "accept_language_cases.txt line " + std::to_string(line.number) + ": " + line.fields[0];
}

// The order of the members matters: run() fills them by position.
struct ToolRun {
  int status = 0;
  std::string out;
  std::string err;
};

// A JSON value as the case file writes it: "-" for null or an empty list, lists joined by ",".
std::string caseText(const Json& value) {
  if (value.is_null()) return "-";
  // A string is returned as it is, so an empty answer stays "" and is not mistaken for the "-" of
  // null.
  if (value.is_string()) return value.get<std::string>();
  std::string text;
  for (const auto& item : value) text += (text.empty() ? "" : ",") + item.get<std::string>();
  return text.empty() ? "-" : text;
}

class SharedCasesTest : public StreamTest {
 protected:
  // Runs the tool; the inputs it opens, whatever their names, hold `input`.
  ToolRun run(const std::vector<std::string>& arguments, const std::string& input = "") {
    std::ostringstream out;
    std::ostringstream err;
    // A file of each test's own: ctest runs the tests of this program at once.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const tool::Streams streams{out, err, opening(fileWith(name, input)), false};
    const int status = tool::runTool(arguments, streams);
    return {status, out.str(), err.str()};
  }

  // Runs the tool and returns its JSON document (or its first JSON line).
  Json runJson(const std::vector<std::string>& arguments, const std::string& input = "") {
    const ToolRun done = run(arguments, input);
    // Cuts at a line that starts with a brace, which is where a second JSON line begins. The inner
    // braces of an indented document have blanks before them and do not match; without a match the
    // whole output is kept.
    const std::string first = done.out.substr(0, done.out.find("\n{"));
    // The last argument turns off exceptions, so text that is no JSON gives a discarded value and
    // the failure can show what the tool printed.
    const Json document = Json::parse(first, nullptr, false);
    EXPECT_FALSE(document.is_discarded()) << done.out << done.err;
    return document.is_discarded() ? Json::object() : document;
  }

  // `command` and the options of an entity with the case's lists and flags.
  static std::vector<std::string> withEntity(const std::string& command,
                                             const std::string& available,
                                             const std::string& prefer, const std::string& flags) {
    std::vector<std::string> arguments = {command, "--available", available};
    // The case file writes "-" for no preferences; passed on, it would be taken for a tag, so the
    // option is left out.
    if (prefer != "-") arguments.insert(arguments.end(), {"--prefer", prefer});
    if (quorvel_test::hasFlag(flags, "source")) arguments.push_back("--source");
    return arguments;
  }
};

TEST_F(SharedCasesTest, TakesTheRangesOfWellFormedHeadersHeaviestFirst) {
  for (const auto& line : cases("parse", 3)) {
    SCOPED_TRACE(traceOf(line));
    const Json document =
        runJson({"resolve", "--available", "und", "--json", "--accept-language", line.fields[1]});
    // The ranges of the header in header order, as the tool takes them: q=0 left out, heaviest
    // first, ties in header order.
    std::vector<std::pair<std::string, int>> expected;
    std::istringstream ranges(line.fields[2]);
    for (std::string range; ranges >> range;) {
      // The field lists the ranges as name=weight, with the weight in thousandths, so "de=500"
      // stands for q=0.5.
      const std::size_t equals = range.rfind('=');
      const int weight = std::stoi(range.substr(equals + 1));
      if (weight > 0) expected.emplace_back(range.substr(0, equals), weight);
    }
    // The sort has to be stable to keep ties in header order: de=500 fr=1000 en=500 becomes fr,
    // de, en.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::pair<std::string, int>> taken;
    for (const auto& range : document.value("acceptLanguage", Json::array())) {
      // Adding 0.5 rounds to the nearest thousandth: a product just below 290 still becomes 290,
      // where plain truncation would give 289.
      taken.emplace_back(range["range"].get<std::string>(),
                         static_cast<int>(range["q"].get<double>() * 1000 + 0.5));
    }
    EXPECT_EQ(taken, expected);
  }
  for (const auto& line : cases("rank", 3)) {
    SCOPED_TRACE(traceOf(line));
    const Json document =
        runJson({"resolve", "--available", "und", "--json", "--accept-language", line.fields[1]});
    // These cases compare the order of the ranges and not their weights.
    std::string ranked;
    for (const auto& range : document.value("acceptLanguage", Json::array())) {
      ranked += (ranked.empty() ? "" : " ") + range["range"].get<std::string>();
    }
    EXPECT_EQ(ranked, line.fields[2]);
  }
}

TEST_F(SharedCasesTest, RefusesMalformedHeadersWithOneLineNamingTheFault) {
  const std::string start = "malformed Accept-Language header: element 2 (";
  // Each header of one line, then a good one, as lines of one stream and of one log.
  std::string lines;
  std::vector<std::string> messages;
  for (const auto& line : cases("malformed", 3)) {
    SCOPED_TRACE(traceOf(line));
    // The faulty text stands between two good elements, so the tool must name element 2, as the
    // expected start says.
    const std::string header = "de, " + line.fields[1] + ", fr";
    const ToolRun once = run({"resolve", "--available", "de_DE", "--accept-language", header});
    EXPECT_EQ(once.status, 2);
    EXPECT_EQ(once.out, "");
    EXPECT_EQ(once.err.rfind("quorvel: " + start, 0), 0u) << once.err;
    EXPECT_NE(once.err.find(line.fields[2]), std::string::npos) << once.err;
    // The first line break is also the last character, so the message is exactly one line.
    EXPECT_EQ(once.err.find('\n'), once.err.size() - 1) << once.err;
    // A line break would end the header of a stream's or a log's line there.
    if (header.find('\n') != std::string::npos) continue;
    lines += header + "\nde\n";
    // Strips the nine characters of "quorvel: " and the final line break, ten in all, leaving the
    // bare message that the stream and the report must repeat.
    messages.push_back(once.err.substr(9, once.err.size() - 10));
  }

  const ToolRun stream = run({"resolve", "--available", "de_DE", "--accept-language-lines",
                              "--requests-from", "headers", "--json"},
                             lines);
  // Refused lines make the whole run end with 2, although the good lines are answered.
  EXPECT_EQ(stream.status, 2);
  std::istringstream out(stream.out);
  std::istringstream err(stream.err);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(messages[i]);
    std::string refused;
    std::string answered;
    std::string error;
    std::getline(out, refused);
    std::getline(out, answered);
    std::getline(err, error);
    EXPECT_EQ(Json::parse(refused)["error"], messages[i]);
    EXPECT_EQ(error, "quorvel: headers line " + std::to_string(2 * i + 1) + ": " + messages[i]);
    // The stream goes on with the next line.
    EXPECT_EQ(Json::parse(answered)["answer"], "de_DE");
  }

  const Json report = runJson({"report", "--available", "de_DE", "--candidates", "ja_JP",
                               "--format", "json", "--no-progress", "log"},
                              lines);
  EXPECT_EQ(report["totals"]["refusedLines"], messages.size());
  // The good lines alone count as requests. There is one for each refused line, hence the same
  // number.
  EXPECT_EQ(report["totals"]["requests"], messages.size());
  // The report lists the first five refusals while the totals count them all, so the case file
  // must hold at least five such headers. The ASSERT protects the indexing in the loop below.
  ASSERT_EQ(report["refused"].size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(report["refused"][i]["reason"], messages[i]);
}

TEST_F(SharedCasesTest, TakesEachRangeInTheFormOfItsRegistryTag) {
  for (const auto& line : cases("form", 2)) {
    SCOPED_TRACE(traceOf(line));
    const Json document =
        runJson({"resolve", "--available", "und", "--json", "--accept-language", line.fields[0]});
    // The field is a header of a single range, so the first entry is the whole result. A range
    // without a registry form is null here and "-" in the case file.
    EXPECT_EQ(caseText(document["acceptLanguage"][0]["registryForm"]), line.fields[1]);
  }
}

TEST_F(SharedCasesTest, ServesWhatTheHeaderAcceptsOnTheCommandLineInAStreamAndInAReport) {
  for (const auto& line : cases("negotiate", 9)) {
    // In order after the name: available tags, preferences, header, flags, and then the expected
    // answer, rule, refused ranges and explanation.
    const auto& f = line.fields;
    SCOPED_TRACE(traceOf(line));
    const bool strict = quorvel_test::hasFlag(f[4], "strict");
    std::vector<std::string> arguments = withEntity("resolve", f[1], f[2], f[4]);
    arguments.insert(arguments.end(), {"--explain", "--json"});
    // A copy, because --strict and the header belong to the command line alone, while the stream
    // below goes on from the common arguments.
    std::vector<std::string> once = arguments;
    if (strict) once.push_back("--strict");
    once.insert(once.end(), {"--accept-language", f[3]});
    const Json document = runJson(once);
    const Json& result = document["results"][0];
    EXPECT_EQ(caseText(result["answer"]), f[5]);
    EXPECT_EQ(result["rule"], f[6]);
    EXPECT_EQ(caseText(document["refused"]), f[7]);
    EXPECT_EQ(result["explanation"], f[8]);
    // The stream and the report have no strict negotiation.
    if (strict) continue;

    arguments.insert(arguments.end(), {"--accept-language-lines", "--requests-from", "headers"});
    const Json streamed = runJson(arguments, f[3] + "\n");
    EXPECT_EQ(streamed["header"], f[3]);
    EXPECT_EQ(caseText(streamed["answer"]), f[5]);
    EXPECT_EQ(streamed["rule"], f[6]);
    EXPECT_EQ(streamed["explanation"], f[8]);

    std::vector<std::string> report = withEntity("report", f[1], f[2], f[4]);
    report.insert(report.end(),
                  {"--candidates", "ja_JP", "--format", "json", "--no-progress", "log"});
    const Json reported = runJson(report, f[3] + "\n");
    // The log holds one request, so exactly one tag can have been served.
    ASSERT_EQ(reported["served"].size(), 1u) << reported.dump();
    EXPECT_EQ(caseText(reported["served"][0]["tag"]), f[5]);
    for (const auto& rule : reported["byRule"]) {
      // The expected rule must count the one request and each other listed rule none, so a request
      // counted twice under different rules fails.
      EXPECT_EQ(rule["requests"], rule["rule"] == f[6] ? 1 : 0) << rule.dump();
    }
  }
}

TEST_F(SharedCasesTest, ServesRequestsOnTheCommandLineAndInAStream) {
  for (const auto& line : cases("serve", 8)) {
    // As in the negotiation cases, but field 3 is a plain request and no refused ranges are
    // listed, so the explanation is field 7.
    const auto& f = line.fields;
    SCOPED_TRACE(traceOf(line));
    std::vector<std::string> arguments = withEntity("resolve", f[1], f[2], f[4]);
    arguments.insert(arguments.end(), {"--explain", "--json"});
    std::vector<std::string> once = arguments;
    // No REQUEST at all is the entity's default, as an empty request is.
    if (!f[3].empty()) once.push_back(f[3]);
    const Json result = runJson(once)["results"][0];
    EXPECT_EQ(caseText(result["answer"]), f[5]);
    EXPECT_EQ(result["rule"], f[6]);
    EXPECT_EQ(result["explanation"], f[7]);

    arguments.insert(arguments.end(), {"--requests-from", "requests"});
    // An empty request becomes an empty line here, which must be answered like the others and not
    // skipped.
    const Json streamed = runJson(arguments, f[3] + "\n");
    EXPECT_EQ(caseText(streamed["answer"]), f[5]);
    EXPECT_EQ(streamed["rule"], f[6]);
    EXPECT_EQ(streamed["explanation"], f[7]);
  }
}

TEST_F(SharedCasesTest, RefusesAnEntityWhoseTagsMeanOneLocale) {
  for (const auto& line : cases("entity-error", 3)) {
    SCOPED_TRACE(traceOf(line));
    // A tag list of the tool never holds an empty tag: its separators are skipped.
    if (quorvel_test::caseList(line.fields[1]).size() !=
        tool::splitTagList(line.fields[1]).size()) {
      continue;
    }
    for (const std::string command : {"resolve", "report"}) {
      const ToolRun done = run({command, "--available", line.fields[1]}, "de\n");
      EXPECT_EQ(done.status, 2) << command;
      // The whole error output is compared, so the tool must pass the expected message on
      // unchanged, with nothing but its own name before it and no further lines.
      EXPECT_EQ(done.err, "quorvel: " + line.fields[2] + "\n") << command;
      // The entity is refused before any answer or part of a report is written.
      EXPECT_EQ(done.out, "") << command;
    }
  }
}

}  // namespace
