#include "report/log_first_choices.h"

#include <algorithm>
#include <functional>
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

std::vector<std::pair<std::string, std::uint64_t>> FrequentNames::mostFrequent() const {
  std::vector<std::pair<std::string, std::uint64_t>> sorted(counts_.begin(), counts_.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return sorted;
}

std::uint64_t packedLanguageRegion(std::string_view range) {
  // The form is at most "lll_RRR": seven bytes, packed in the order written.
  const std::string form = range.size() <= kMaxOwnTagBytes && range.find_first_of("-_") <= 3
                               ? languageRegionForm(range, true, true)
                               : std::string();
  std::uint64_t packed = 0;
  for (const char c : form) packed = packed << 8 | static_cast<unsigned char>(c);
  return packed;
}

std::string unpackedForm(std::uint64_t packed) {
  std::string form;
  for (; packed != 0; packed >>= 8) form.insert(form.begin(), static_cast<char>(packed & 0xFF));
  return form;
}

std::vector<std::string> logFirstChoices(const std::vector<std::string>& inputs,
                                         const InputSource& source, const LogFormatOptions& format,
                                         const std::function<bool(const std::string&)>& wanted,
                                         std::size_t limit) {
  // Far more counters than names kept, so that the names kept are the most requested.
  FrequentNames frequent(limit * 16);
  // Whether each first range is wanted, by its bytes, for the few dozen ranges a log repeats: a
  // table of fixed size, emptied when full, since the ranges come from visitors.
  struct Slot {
    std::uint64_t hash = 0;
    std::uint64_t form = 0;  // packedLanguageRegion, 0 for a range not wanted
    std::string range;
  };
  constexpr std::size_t kSlots = 4096;
  std::vector<Slot> slots(kSlots);
  std::size_t used = 0;
  LogLineReader reader(format);
  LogRecord record;
  Line line;
  // Of the lines read: 250 000 counts of at most 10^12 stay far below 2^64.
  std::uint64_t requests = 0;
  const auto named = static_cast<std::size_t>(std::count_if(
      inputs.begin(), inputs.end(), [](const std::string& input) { return input != "-"; }));
  const std::uint64_t linesEach = kFirstChoiceSampleLines / std::max<std::size_t>(named, 1);
  for (const std::string& input : inputs) {
    if (input == "-") continue;
    LineReader lines(input, source);
    for (std::uint64_t read = 0; read < linesEach && lines.next(line); ++read) {
      if (line.tooLong || !reader.read(line.text, record).empty()) continue;
      requests += record.requests;
      const std::string_view first = firstRangeTaken(record.header);
      if (first.empty() || first.size() > kMaxOwnTagBytes) continue;
      const std::uint64_t hash = std::hash<std::string_view>()(first) | 1;
      std::size_t at = hash & (kSlots - 1);
      while (slots[at].hash != 0 && (slots[at].hash != hash || slots[at].range != first)) {
        at = (at + 1) & (kSlots - 1);
      }
      Slot& slot = slots[at];
      if (slot.hash == 0) {
        if (used * 2 >= kSlots) {
          for (Slot& each : slots) each.hash = 0;
          used = 0;
          at = hash & (kSlots - 1);
        }
        Slot& fresh = slots[at];
        fresh.hash = hash;
        fresh.range.assign(first.data(), first.size());
        fresh.form = packedLanguageRegion(first);
        if (fresh.form != 0 && !wanted(unpackedForm(fresh.form))) fresh.form = 0;
        ++used;
        if (fresh.form != 0) frequent.add(unpackedForm(fresh.form), record.requests);
        continue;
      }
      if (slot.form != 0) frequent.add(unpackedForm(slot.form), record.requests);
    }
  }
  std::vector<std::string> names;
  for (const auto& counted : frequent.mostFrequent()) {
    if (names.size() == limit || counted.second < requests / kLogCandidateShare) break;
    names.push_back(counted.first);
  }
  return names;
}

}  // namespace quorvel_tool
