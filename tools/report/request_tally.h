// Counting request lines by distinct Accept-Language header, for the report.
#ifndef QUORVEL_TOOLS_REQUEST_TALLY_H
#define QUORVEL_TOOLS_REQUEST_TALLY_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "input/line_reader.h"
#include "input/string_index.h"

namespace quorvel_tool {

// A line that was not counted, and why.
struct RefusedLine {
  std::string input;  // the input's name
  std::uint64_t line = 0;
  std::string reason;
};

// One distinct header value and the requests that sent it.
struct HeaderCount {
  std::string header;  // well formed
  std::uint64_t requests = 0;
};

struct TallyTotals {
  std::uint64_t linesRead = 0;
  std::uint64_t requests = 0;
  std::uint64_t refusedLines = 0;
  std::uint64_t noHeaderLines = 0;  // counted lines with an empty header
  std::uint64_t noHeaderRequests = 0;
};

// How many of the refused lines are kept with their reason.
constexpr std::size_t kRefusedLinesShown = 5;

// Counts lines by header. A line is a header value, optionally after a count and a tab
// ("1532\tde-DE,de;q=0.9") for logs already aggregated. Each distinct header is checked once (by
// the negotiation library's reading), so the memory grows with the distinct headers, not with
// the lines.
class RequestTally {
 public:
  // Under `strict`, the first refused line throws InputError instead of being counted.
  explicit RequestTally(bool strict) : strict_(strict) {}

  // Calls `observer` with each header that is counted for the first time, as it is read.
  void observeNewHeaders(std::function<void(const HeaderCount*)> observer) {
    observer_ = std::move(observer);
  }

  // Counts one line of the input named `input`.
  void add(const Line& line, const std::string& input);

  const TallyTotals& totals() const { return totals_; }
  // The first kRefusedLinesShown refused lines.
  const std::vector<RefusedLine>& refused() const { return refused_; }
  // The headers that were counted (not refused), in order of first appearance.
  std::vector<const HeaderCount*> headers() const;

 private:
  struct Entry {
    HeaderCount count;
    std::string refusal;  // why the header is refused; empty when it is well formed
  };

  void refuse(const std::string& input, std::uint64_t line, const std::string& reason);
  Entry& entryFor(std::string_view header);

  bool strict_;
  std::function<void(const HeaderCount*)> observer_;
  TallyTotals totals_;
  std::vector<RefusedLine> refused_;
  StringIndex<Entry> entries_;
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REQUEST_TALLY_H
