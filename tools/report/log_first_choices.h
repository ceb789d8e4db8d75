// The first choices of a log's visitors that the registry does not know (es-419, en-IN), which
// the report tries as candidates by default: a log of Latin-American visitors can then be told
// to add es_419. They are gathered from the first lines of the log before it is counted.
#ifndef QUORVEL_TOOLS_LOG_FIRST_CHOICES_H
#define QUORVEL_TOOLS_LOG_FIRST_CHOICES_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "input/input_source.h"
#include "report/log_format.h"

namespace quorvel_tool {

// How many of a log's own first choices are tried, at most: the most requested. Each one tried
// is an entity more for every header that could reach it, as each registry locale is; sixteen
// keeps the candidates within an eighth more than the registry's own, and no site weighs more
// translations than that at once.
constexpr std::size_t kLogCandidates = 16;

// The lines read for the log's first choices, at most, shared among the named inputs: a quarter
// of a million requests name any first choice worth a translation hundreds of times, and
// reading them costs a few milliseconds before a report of millions of lines (the rest of each
// input is left to the report itself).
constexpr std::uint64_t kFirstChoiceSampleLines = 250000;

// Returns the first range a header's reader takes (the heaviest, the first of equal weight),
// without its parameters; empty for none, for "*", and for a header that cannot be read so.
std::string_view firstRangeTaken(std::string_view header);

// Counts the most frequent of many names in a fixed number of counters (Misra and Gries): every
// name asked for more often than once in `capacity + 1` times is kept, whatever the order of the
// rest, so what visitors send cannot grow it.
class FrequentNames {
 public:
  explicit FrequentNames(std::size_t capacity) : capacity_(capacity) {}
  void add(const std::string& name, std::uint64_t weight);
  // The names kept, most counted first (ties by name), with their counts: at most what was
  // added, and at least that less the total added over `capacity + 1`.
  std::vector<std::pair<std::string, std::uint64_t>> mostFrequent() const;

 private:
  std::size_t capacity_;
  std::unordered_map<std::string, std::uint64_t> counts_;
};

// A first choice of the log is tried when at least one in this many of the requests read asks
// for it first: a translation for fewer is hardly worth advising, and each tag tried costs
// every header that could reach it another reading (a log of random ranges would otherwise
// bring sixteen of them).
constexpr std::uint64_t kLogCandidateShare = 100;

// Returns, most requested first, at most `limit` of the language-region first choices
// (languageRegionForm) that `wanted` keeps and that at least one in kLogCandidateShare of the
// requests read names, among the first lines of the named inputs (kFirstChoiceSampleLines in
// all, in equal parts). Standard input ("-") can be read only once and is not looked at; neither
// are lines the format refuses.
std::vector<std::string> logFirstChoices(const std::vector<std::string>& inputs,
                                         const InputSource& source, const LogFormatOptions& format,
                                         const std::function<bool(const std::string&)>& wanted,
                                         std::size_t limit);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_LOG_FIRST_CHOICES_H
