// A strict reader of HTTP Accept-Language header values.
#ifndef QUORVEL_TOOLS_ACCEPT_LANGUAGE_H
#define QUORVEL_TOOLS_ACCEPT_LANGUAGE_H

#include <string>
#include <vector>

namespace quorvel_tool {

// One element of the header: a language range ("en-GB", "*") and its weight in thousandths
// (q=0.8 is 800; a range without q-value weighs 1000).
struct LanguageRange {
  std::string range;
  int weight = 1000;
};

// Returns the header's ranges in header order. The grammar is HTTP's: comma-separated elements,
// each a range of 1 to 8 letters followed by "-" subtags of 1 to 8 letters or digits, or "*",
// optionally followed by ";q=" and a q-value ("0", "0.", "0.5", "1", "1.000": at most three
// decimals, never above 1). The parameter name is case-insensitive, blanks and tabs may stand
// around the commas, semicolons and "=", and empty elements are skipped, so an empty or blank
// header has no ranges. Throws InputError naming the first element that breaks the grammar.
std::vector<LanguageRange> parseAcceptLanguage(const std::string& header);

// Returns the ranges with a non-zero weight, heaviest first; ranges of equal weight keep their
// order.
std::vector<LanguageRange> rankedRanges(const std::vector<LanguageRange>& ranges);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_ACCEPT_LANGUAGE_H
