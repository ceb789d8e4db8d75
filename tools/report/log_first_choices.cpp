#include "report/log_first_choices.h"

#include <algorithm>
#include <unordered_set>

#include "input/line_reader.h"
#include "report/own_tag.h"

namespace quorvel_tool {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The weight of an element's parameters in thousandths (1000 without q), or -1 when it cannot be
// read: the header reader refuses such a header, and it is no one's first choice.
int weightOf(std::string_view parameters) {
  int weight = 1000;
  while (!parameters.empty()) {
    const std::size_t end = parameters.find(';');
    const std::string_view parameter = trimmed(parameters.substr(0, end));
    parameters = end == std::string_view::npos ? std::string_view() : parameters.substr(end + 1);
    if (parameter.size() < 3 || (parameter[0] != 'q' && parameter[0] != 'Q') ||
        parameter[1] != '=') {
      return -1;
    }
    const std::string_view value = parameter.substr(2);
    if (value[0] != '0' && value[0] != '1') return -1;
    int thousandths = (value[0] - '0') * 1000;
    if (value.size() > 1) {
      if (value[1] != '.' || value.size() > 5) return -1;
      int scale = 100;
      for (const char digit : value.substr(2)) {
        if (digit < '0' || digit > '9') return -1;
        thousandths += (digit - '0') * scale;
        scale /= 10;
      }
    }
    if (thousandths > 1000) return -1;
    weight = thousandths;
  }
  return weight;
}

}  // namespace

std::string_view firstRangeTaken(std::string_view header) {
  std::string_view best;
  int bestWeight = 0;
  while (!header.empty()) {
    const std::size_t end = header.find(',');
    const std::string_view element = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    const std::size_t semicolon = element.find(';');
    const std::string_view range = trimmed(element.substr(0, semicolon));
    if (range.empty()) continue;
    const int weight =
        semicolon == std::string_view::npos ? 1000 : weightOf(element.substr(semicolon + 1));
    if (weight < 0) return {};
    if (weight > bestWeight) {
      best = range;
      bestWeight = weight;
      // Nothing weighs more than 1: the rest cannot take its place.
      if (weight == 1000) break;
    }
  }
  return best == "*" ? std::string_view() : best;
}

void FrequentNames::add(const std::string& name, std::uint64_t weight) {
  const auto found = counts_.find(name);
  if (found != counts_.end()) {
    found->second += weight;
    return;
  }
  if (counts_.size() < capacity_) {
    counts_.emplace(name, weight);
    return;
  }
  // Full: every count, the new name's too, gives up as much as the least of them holds, and
  // the names left at nothing make room.
  std::uint64_t least = weight;
  for (const auto& entry : counts_) least = std::min(least, entry.second);
  for (auto it = counts_.begin(); it != counts_.end();) {
    it->second -= least;
    it = it->second == 0 ? counts_.erase(it) : std::next(it);
  }
  if (weight > least) counts_.emplace(name, weight - least);
}

std::vector<std::string> FrequentNames::mostFrequent() const {
  std::vector<std::pair<std::string, std::uint64_t>> sorted(counts_.begin(), counts_.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  std::vector<std::string> names;
  for (const auto& entry : sorted) names.push_back(entry.first);
  return names;
}

std::vector<std::string> logFirstChoices(const std::vector<std::string>& inputs,
                                         const InputSource& source, const LogFormatOptions& format,
                                         const std::function<bool(const std::string&)>& wanted,
                                         std::size_t limit) {
  // Far more counters than names kept, so that the names kept are the most requested.
  FrequentNames frequent(limit * 16);
  // What each first range was found to be (its form, or nothing for a range not wanted), for
  // the few dozen a log repeats; bounded, since the ranges come from visitors.
  std::unordered_map<std::string, std::string> kept;
  constexpr std::size_t kRangesRemembered = 4096;
  LogLineReader reader(format);
  LogRecord record;
  Line line;
  std::string range;
  for (const std::string& input : inputs) {
    if (input == "-") continue;
    LineReader lines(input, source);
    while (lines.next(line)) {
      if (line.tooLong || !reader.read(line.text, record).empty()) continue;
      const std::string_view first = firstRangeTaken(record.header);
      if (first.empty() || first.size() > kMaxOwnTagBytes) continue;
      range.assign(first.data(), first.size());
      auto found = kept.find(range);
      if (found == kept.end()) {
        std::string form = languageRegionForm(range, true, true);
        if (!form.empty() && !wanted(form)) form.clear();
        if (kept.size() >= kRangesRemembered) kept.clear();
        found = kept.emplace(range, std::move(form)).first;
      }
      if (!found->second.empty()) frequent.add(found->second, record.requests);
    }
  }
  std::vector<std::string> names = frequent.mostFrequent();
  if (names.size() > limit) names.resize(limit);
  return names;
}

}  // namespace quorvel_tool
