#include "report/request_tally.h"

#include "cli/header_grammar.h"
#include "input/tag_input.h"

namespace quorvel_tool {
namespace {

bool isBlankText(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

}  // namespace

void RequestTally::beginInput(const std::string& name) { inputs_.push_back({name, 0, 0, 0, 0}); }

void RequestTally::tooMany(const Line& line) const {
  throw InputError(quoted(inputs_.back().name) + " line " + std::to_string(line.number) +
                   ": the requests add up to more than " + std::to_string(kMaxRequests) +
                   ", the most the report counts");
}

void RequestTally::refuse(const Line& line, const std::string& reason, std::uint64_t requests) {
  const std::string& input = inputs_.back().name;
  if (strict_) {
    throw InputError(quoted(input) + " line " + std::to_string(line.number) + ": " + reason);
  }
  if (requests > kMaxRequests - totals_.refusedRequests) tooMany(line);
  ++totals_.refusedLines;
  ++inputs_.back().refusedLines;
  totals_.refusedRequests += requests;
  inputs_.back().refusedRequests += requests;
  ++refusedLooks_[static_cast<std::size_t>(line.tooLong ? LineLook::kNothingKnown
                                                        : lookOf(line.text))];
  if (refused_.size() < kRefusedLinesShown) {
    refused_.push_back({input, line.number, reason, requests});
  }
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

void RequestTally::add(const Line& line) {
  if (inputs_.empty()) beginInput("standard input");
  ++totals_.linesRead;
  ++inputs_.back().lines;
  if (line.tooLong) {
    refuse(line, "the line is longer than " + std::to_string(kMaxLineBytes / 1024) + " KiB", 1);
    return;
  }
  LogRecord record;
  const std::string formatError = reader_.read(line.text, record);
  if (!formatError.empty()) {
    refuse(line, formatError, record.requests);
    return;
  }
  Entry& entry = entryFor(record.header);
  if (!entry.refusal.empty()) {
    refuse(line, entry.refusal, record.requests);
    return;
  }
  const std::uint64_t count = record.requests;
  if (count > kMaxRequests - totals_.requests) tooMany(line);
  const bool first = entry.count.requests == 0;
  entry.count.requests += count;
  totals_.requests += count;
  inputs_.back().requests += count;
  if (first && observer_) observer_(&entry.count);
  if (isBlankText(record.header)) {
    ++totals_.noHeaderLines;
    totals_.noHeaderRequests += count;
  }
  if (record.hasTime) {
    if (!period_.known || record.time < period_.first) period_.first = record.time;
    if (!period_.known || record.time > period_.last) period_.last = record.time;
    period_.known = true;
    period_.requests += count;
    if (periodUnit_) {
      const std::int64_t start = periodStart(record.time, *periodUnit_);
      if (periods_.size() == kMaxPeriods && periods_.count(start) == 0) {
        throw InputError(quoted(inputs_.back().name) + " line " + std::to_string(line.number) +
                         ": the times fall in more than " + std::to_string(kMaxPeriods) +
                         " periods; give a longer --by");
      }
      periods_[start][&entry.count] += count;
    }
  }
}

std::pair<LineLook, std::uint64_t> RequestTally::commonestRefusedLook() const {
  std::size_t best = static_cast<std::size_t>(LineLook::kNothingKnown);
  for (std::size_t look = 0; look < refusedLooks_.size(); ++look) {
    if (look != static_cast<std::size_t>(LineLook::kNothingKnown) &&
        refusedLooks_[look] > refusedLooks_[best]) {
      best = look;
    }
  }
  return {static_cast<LineLook>(best), refusedLooks_[best]};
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
