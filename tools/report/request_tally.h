// Counting the requests of a log by the outcome of their Accept-Language headers, for the
// report: each line read in the input format, each header negotiated once by its meaning, and
// the requests counted by outcome class, within bounds on memory that no log can pass.
#ifndef QUORVEL_TOOLS_REQUEST_TALLY_H
#define QUORVEL_TOOLS_REQUEST_TALLY_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "input/line_reader.h"
#include "report/byte_table.h"
#include "report/evaluation_pool.h"
#include "report/header_evaluator.h"
#include "report/log_format.h"
#include "report/log_time.h"

namespace quorvel_tool {

// A line that was not counted, and why.
struct RefusedLine {
  std::string input;  // the input's name
  std::uint64_t line = 0;
  std::string reason;
  std::uint64_t requests = 1;  // what the line stood for: its count when it could be read
};

// Every figure of the tally counts requests, but for the lines read and refused.
struct TallyTotals {
  std::uint64_t linesRead = 0;
  std::uint64_t requests = 0;  // the requests of the lines counted (not refused)
  std::uint64_t refusedLines = 0;
  std::uint64_t refusedRequests = 0;   // the requests of the refused lines (RefusedLine)
  std::uint64_t noHeaderLines = 0;     // counted lines without a header (or a blank one)
  std::uint64_t noHeaderRequests = 0;  // their requests
};

// One input as it was read.
struct InputFigures {
  std::string name;  // as the report names it: the path as given, or "standard input"
  std::uint64_t lines = 0;
  std::uint64_t requests = 0;  // counted, as in TallyTotals
  std::uint64_t refusedLines = 0;
  std::uint64_t refusedRequests = 0;  // as in TallyTotals
};

// The times of the requests, for inputs that carry them (--input-format combined, jsonl with a
// time field). Seconds since 1970-01-01 00:00 UTC.
struct TimeSpan {
  bool known = false;  // some counted line carried a time
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::uint64_t requests = 0;  // the requests of the counted lines that carried a time
};

// The requests of one period of --by, by how their first choice was met.
struct PeriodCount {
  std::uint64_t requests = 0;
  std::uint64_t inLanguage = 0;
  std::uint64_t firstChoiceMet = 0;
  std::uint64_t noFirstChoice = 0;
  std::unordered_map<std::uint32_t, std::uint64_t> firstChoices;  // by name
};

// Times in more periods than this are an error: --by gives a table a reader can take in.
constexpr std::size_t kMaxPeriods = 10000;

// How many of the refused lines are kept with their reason.
constexpr std::size_t kRefusedLinesShown = 5;

// More requests than this in all, counted or refused, are an error (InputError): every figure of
// the report, gains and losses too, then fits a signed 64-bit integer.
constexpr std::uint64_t kMaxRequests = 0x7FFF'FFFF'FFFF'FFFFULL;

// The memory the tally's tables may hold: the headers seen as written (a cache, emptied when
// full), and the meanings with the outcome classes (handed to the sink and emptied when full,
// after which the count of distinct headers is a lower bound).
constexpr std::size_t kHeaderCacheBytes = std::size_t{48} << 20;
constexpr std::size_t kMeaningBytes = std::size_t{192} << 20;

// Takes the requests of each outcome class when the tally forgets its classes, and at the end.
using ClassSink = std::function<void(const OutcomeClass& outcome)>;

// Lines taken in at a time, at most: their headers not seen before are read together, on the
// pool's threads, and then the lines are counted in order.
constexpr std::size_t kBatchLines = 4096;
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;

// Counts the lines of the inputs. Each distinct header is negotiated once (by the pool's
// readings; `evaluator` makes its class), so the work grows with the distinct headers, not with
// the lines, and the memory with the distinct meanings, up to the bounds above.
class RequestTally {
 public:
  // Under `strict`, the first refused line throws InputError instead of being counted.
  RequestTally(HeaderEvaluator& evaluator, EvaluationPool& pool, ClassSink sink, bool strict,
               LogFormatOptions format = LogFormatOptions());
  // Waits for a batch still being read.
  ~RequestTally();
  RequestTally(const RequestTally&) = delete;
  RequestTally& operator=(const RequestTally&) = delete;

  // Bounds the tables otherwise than by kHeaderCacheBytes and kMeaningBytes (for the tests,
  // which show that no figure depends on them).
  void boundMemory(std::size_t headerCacheBytes, std::size_t meaningBytes) {
    headerCacheBytes_ = headerCacheBytes;
    meaningBytes_ = meaningBytes;
  }

  // Bounds the request total below kMaxRequests (for the tests of the bound).
  void boundRequests(std::uint64_t maxRequests) { maxRequests_ = maxRequests; }

  // Counts the requests of each period (--by) too, from the lines' times.
  void countByPeriod(PeriodUnit unit) { periodUnit_ = unit; }

  // Starts the lines of the input named `name`.
  void beginInput(const std::string& name);
  // Takes one line of the current input, and counts the lines taken when there are enough of
  // them. Throws InputError when the request total would pass kMaxRequests, when the times fall
  // in more than kMaxPeriods periods, and under `strict` for a refused line.
  void add(const Line& line);
  // Counts the lines left, then hands every class with its requests to the sink; call once,
  // after the last line.
  void finish();

  const TallyTotals& totals() const { return totals_; }
  // The first kRefusedLinesShown refused lines.
  const std::vector<RefusedLine>& refused() const { return refused_; }
  const std::vector<InputFigures>& inputs() const { return inputs_; }
  const TimeSpan& period() const { return period_; }
  // Distinct headers counted, by meaning. When not exact (the meanings were forgotten on the way,
  // to stay within kMeaningBytes), a lower bound: the most that were held at once.
  std::uint64_t distinctHeaders() const { return std::max(distinct_, distinctHeld_); }
  bool distinctHeadersExact() const { return distinctExact_; }
  // With countByPeriod: the requests of each period, by its first second.
  const std::map<std::int64_t, PeriodCount>& periods() const { return periods_; }
  const std::optional<PeriodUnit>& periodUnit() const { return periodUnit_; }
  // What most refused lines look like, and how many of them do.
  std::pair<LineLook, std::uint64_t> commonestRefusedLook() const;

 private:
  // A value of the header cache: an outcome class, or a refusal (with this bit).
  static constexpr std::uint32_t kRefusal = 0x80000000u;
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // A line taken in and not yet counted; its texts are in its batch's bytes.
  struct Pending {
    std::uint64_t number = 0;
    std::uint64_t requests = 1;
    std::int64_t time = 0;
    std::uint64_t hash = 0;
    std::uint32_t input = 0;
    std::uint32_t lineAt = 0;
    std::uint32_t lineLength = 0;
    std::uint32_t headerAt = 0;
    std::uint32_t headerLength = 0;
    std::uint32_t refusal = kNone;  // a reason of batchRefusals_: refused before its header
    std::uint32_t value = kNone;    // the header cache's value, or kNone for a header to read
    bool hasTime = false;
  };

  // A batch: its lines, their texts, the refusals found while taking them in, and the headers
  // to read (each once) with what reading them found.
  struct Batch {
    std::vector<Pending> lines;
    std::string bytes;
    std::vector<std::string> refusals;
    std::vector<std::string_view> toRead;
    std::vector<std::uint64_t> toReadHashes;
    std::vector<std::uint32_t> readIndex;  // by line: its header in toRead, or kNone
    // The headers to read by their hash, each once: open addressing over places in toRead
    // (from 1; 0 for an empty slot).
    std::vector<std::uint32_t> toReadSlots;
    std::vector<Evaluation> evaluations;  // by header in toRead
    std::string_view textAt(std::uint32_t at, std::uint32_t length) const {
      return std::string_view(bytes).substr(at, length);
    }
  };

  // Looks the batch's headers up and starts reading those not seen; counts the batch before.
  void dispatch();
  void lookUp(Batch& batch);
  // Gives the batch's headers read their classes, and counts its lines.
  void settle(Batch& batch);
  // Waits for the batch being read and counts it.
  void drain();
  void count(const Batch& batch, const Pending& pending, std::uint32_t value);
  void refuse(const Batch& batch, const Pending& pending, const std::string& reason);
  [[noreturn]] void tooMany(const Pending& pending) const;
  // Makes room in the tables before a batch is looked up.
  void makeRoom();
  void forgetMeanings();

  HeaderEvaluator& evaluator_;
  EvaluationPool& pool_;
  ClassSink sink_;
  bool strict_;
  LogLineReader reader_;
  TallyTotals totals_;
  std::vector<RefusedLine> refused_;
  std::vector<InputFigures> inputs_;
  TimeSpan period_;
  std::optional<PeriodUnit> periodUnit_;
  std::map<std::int64_t, PeriodCount> periods_;
  std::array<std::uint64_t, 5> refusedLooks_{};  // by LineLook

  std::uint64_t maxRequests_ = kMaxRequests;
  std::size_t headerCacheBytes_ = kHeaderCacheBytes;
  std::size_t meaningBytes_ = kMeaningBytes;
  ByteTable headers_;                  // headers as written: their class, or their refusal
  ByteTable meanings_;                 // meanings: their class
  std::vector<std::string> refusals_;  // the reasons of refused headers, by header cache value
  std::size_t refusalBytes_ = 0;
  std::uint64_t distinct_ = 0;      // meanings in the table now
  std::uint64_t distinctHeld_ = 0;  // the most the table held before it was emptied
  bool distinctExact_ = true;

  // Two batches: one filled while the other is read on the pool's threads.
  Batch batches_[2];
  int filling_ = 0;
  Batch* reading_ = nullptr;
  std::vector<std::uint32_t> readValues_;  // by header read of the batch settled: its value
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REQUEST_TALLY_H
