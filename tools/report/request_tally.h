// Counting the requests of a log by distinct Accept-Language header, for the report.
#ifndef QUORVEL_TOOLS_REQUEST_TALLY_H
#define QUORVEL_TOOLS_REQUEST_TALLY_H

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
#include "input/string_index.h"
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

// One distinct header value and the requests that sent it.
struct HeaderCount {
  std::string header;  // well formed
  std::uint64_t requests = 0;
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

// Times in more periods than this are an error: --by gives a table a reader can take in.
constexpr std::size_t kMaxPeriods = 10000;

// How many of the refused lines are kept with their reason.
constexpr std::size_t kRefusedLinesShown = 5;

// More requests than this in all, counted or refused, are an error (InputError): every figure of
// the report, gains and losses too, then fits a signed 64-bit integer.
constexpr std::uint64_t kMaxRequests = 0x7FFF'FFFF'FFFF'FFFFULL;

// Counts the lines of the inputs by header, each line read in the input format. Each distinct
// header is checked once (by the negotiation library's reading), so the memory grows with the
// distinct headers, not with the lines.
class RequestTally {
 public:
  // Under `strict`, the first refused line throws InputError instead of being counted.
  explicit RequestTally(bool strict, LogFormatOptions format = LogFormatOptions())
      : strict_(strict), reader_(std::move(format)) {}

  // Calls `observer` with each header that is counted for the first time, as it is read.
  void observeNewHeaders(std::function<void(const HeaderCount*)> observer) {
    observer_ = std::move(observer);
  }

  // Counts the requests of each period (--by) too, from the lines' times.
  void countByPeriod(PeriodUnit unit) { periodUnit_ = unit; }

  // Starts the lines of the input named `name`.
  void beginInput(const std::string& name);
  // Counts one line of the current input. Throws InputError when the request total would pass
  // kMaxRequests, and under `strict` for a refused line.
  void add(const Line& line);

  const TallyTotals& totals() const { return totals_; }
  // The first kRefusedLinesShown refused lines.
  const std::vector<RefusedLine>& refused() const { return refused_; }
  const std::vector<InputFigures>& inputs() const { return inputs_; }
  const TimeSpan& period() const { return period_; }
  // With countByPeriod: for each period (by its first second) the requests of each header.
  const std::map<std::int64_t, std::unordered_map<const HeaderCount*, std::uint64_t>>& periods()
      const {
    return periods_;
  }
  const std::optional<PeriodUnit>& periodUnit() const { return periodUnit_; }
  // What most refused lines look like, and how many of them do.
  std::pair<LineLook, std::uint64_t> commonestRefusedLook() const;
  // The headers that were counted (not refused), in order of first appearance.
  std::vector<const HeaderCount*> headers() const;

 private:
  struct Entry {
    HeaderCount count;
    std::string refusal;  // why the header is refused; empty when it is well formed
  };

  void refuse(const Line& line, const std::string& reason, std::uint64_t requests);
  [[noreturn]] void tooMany(const Line& line) const;
  Entry& entryFor(std::string_view header);

  bool strict_;
  LogLineReader reader_;
  std::function<void(const HeaderCount*)> observer_;
  TallyTotals totals_;
  std::vector<RefusedLine> refused_;
  std::vector<InputFigures> inputs_;
  TimeSpan period_;
  std::optional<PeriodUnit> periodUnit_;
  std::map<std::int64_t, std::unordered_map<const HeaderCount*, std::uint64_t>> periods_;
  std::array<std::uint64_t, 5> refusedLooks_{};  // by LineLook
  StringIndex<Entry> entries_;
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REQUEST_TALLY_H
