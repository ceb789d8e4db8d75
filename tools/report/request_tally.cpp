#include "report/request_tally.h"

#include "cli/header_grammar.h"
#include "input/tag_input.h"

namespace quorvel_tool {
namespace {

// Counts above this are refused: no log holds so many requests, and sums cannot overflow.
constexpr std::uint64_t kMaxCount = 1'000'000'000'000ULL;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits off a leading count and tab. Returns an empty reason when the line is well formed.
std::string splitCount(std::string_view& text, std::uint64_t& count) {
  count = 1;
  if (text.empty() || !isDigit(text.front())) return {};
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (value > kMaxCount) return "the count is larger than " + std::to_string(kMaxCount);
  }
  if (i == text.size() || text[i] != '\t') {
    return "a line that starts with a count needs a tab after it (COUNT<tab>HEADER)";
  }
  if (value == 0) return "the count is 0";
  count = value;
  text.remove_prefix(i + 1);
  return {};
}

bool isBlankText(std::string_view text) {
  for (const char c : text) {
    if (!isBlank(c)) return false;
  }
  return true;
}

}  // namespace

void RequestTally::refuse(const std::string& input, std::uint64_t line, const std::string& reason) {
  if (strict_) {
    throw InputError(quoted(input) + " line " + std::to_string(line) + ": " + reason);
  }
  ++totals_.refusedLines;
  if (refused_.size() < kRefusedLinesShown) refused_.push_back({input, line, reason});
}

RequestTally::Entry& RequestTally::entryFor(std::string_view header) {
  bool added = false;
  return entries_
      .findOrAdd(
          header,
          [header] {
            Entry entry;
            entry.count.header.assign(header.data(), header.size());
            entry.refusal = headerError(header);
            return entry;
          },
          added)
      .value;
}

void RequestTally::add(const Line& line, const std::string& input) {
  ++totals_.linesRead;
  if (line.tooLong) {
    refuse(input, line.number,
           "the line is longer than " + std::to_string(kMaxLineBytes / 1024) + " KiB");
    return;
  }
  std::string_view header = line.text;
  std::uint64_t count = 1;
  const std::string countError = splitCount(header, count);
  if (!countError.empty()) {
    refuse(input, line.number, countError);
    return;
  }
  Entry& entry = entryFor(header);
  if (!entry.refusal.empty()) {
    refuse(input, line.number, entry.refusal);
    return;
  }
  const bool first = entry.count.requests == 0;
  entry.count.requests += count;
  totals_.requests += count;
  if (first && observer_) observer_(&entry.count);
  if (isBlankText(header)) {
    ++totals_.noHeaderLines;
    totals_.noHeaderRequests += count;
  }
}

std::vector<const HeaderCount*> RequestTally::headers() const {
  std::vector<const HeaderCount*> counted;
  for (const auto& entry : entries_.entries()) {
    const Entry& header = entry.value;
    if (header.refusal.empty() && header.count.requests > 0) counted.push_back(&header.count);
  }
  return counted;
}

}  // namespace quorvel_tool
