/*
 * Reads an Accept-Language value in one pass over its commas and ranks what it finds. Each
 * non-empty element goes through parseElement, which checks the range, then the single optional
 * parameter, and has weightOf turn the q-value into an integer, so that later comparisons need no
 * floating point. The first malformed element ends the whole parse with an InputError; no partial
 * list is returned. Ranking is a separate step, so a caller of the parser still sees header order
 * and the ranges of weight 0.
 */
#include "negotiation/accept_language.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "input/tag_input.h"

namespace quorvel_tool {
namespace {

// The header's own notion of white space: blanks and horizontal tabs, nothing else.
bool isOptionalWhiteSpace(char c) { return c == ' ' || c == '\t'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isOptionalWhiteSpace(text[begin])) ++begin;
  while (end > begin && isOptionalWhiteSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Subtags of 1 to 8 characters joined by "-": letters only in the first, letters or digits in
// the others; or the lone "*".
bool isLanguageRange(const std::string& text) {
  if (text == "*") return true;
  std::size_t subtagLength = 0;
  bool first = true;
  for (const char c : text) {
    // A hyphen closes the subtag before it, so "-en" and "en--GB" fail here on an empty one;
    // digits are allowed from the second subtag on.
    if (c == '-') {
      if (subtagLength == 0) return false;
      first = false;
      subtagLength = 0;
    } else if (isAsciiLetter(c) || (!first && isAsciiDigit(c))) {
      if (++subtagLength > 8) return false;
    } else {
      return false;
    }
  }
  // A trailing hyphen leaves the count at 0, which refuses "en-" as well as empty text.
  return subtagLength > 0;
}

// Carries the element's position and text to wherever a check fails. It keeps a reference to the
// text, so it must not outlive the string it was given. Since fail() always throws, the checks
// that call it need no return after it.
class ElementError {
 public:
  ElementError(int number, const std::string& element) : number_(number), element_(element) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw InputError("malformed Accept-Language header: element " + std::to_string(number_) + " (" +
                     quoted(element_) + "): " + what);
  }

 private:
  int number_;
  const std::string& element_;
};

// Returns the weight of a q-value in thousandths.
int weightOf(const std::string& value, const ElementError& error) {
  std::size_t i = 0;
  while (i < value.size() && isAsciiDigit(value[i])) ++i;
  const std::string integral = value.substr(0, i);
  std::string decimals;
  if (i < value.size() && value[i] == '.') {
    ++i;
    const std::size_t decimalsStart = i;
    while (i < value.size() && isAsciiDigit(value[i])) ++i;
    decimals = value.substr(decimalsStart, i - decimalsStart);
  }
  // Leftover characters or a missing integral part make the value malformed: "0.5x", ".5" and the
  // empty value of "en;q=" all end here, while "0." passes with no decimals.
  const bool numeric = !integral.empty() && i == value.size();
  const std::string expected = " (expected 0 to 1 with at most three decimals, such as 0.8)";
  if (!numeric) error.fail("malformed q-value " + quoted(value) + expected);
  if (integral != "0" && integral != "1") {
    // "2" and "10" are numbers above 1; "00" and "01" are numbers written in a way the header
    // does not allow.
    if (integral[0] != '0') error.fail("q-value " + quoted(value) + " is above 1");
    error.fail("malformed q-value " + quoted(value) + expected);
  }
  // Must come before the padding below, which would otherwise cut "0.1234" to "123" without a
  // word; it also keeps std::stoi to three digits.
  if (decimals.size() > 3) error.fail("q-value " + quoted(value) + " has more than three decimals");
  // Padding on the right gives the decimals their place value: "0.8" becomes "800" and weighs 800,
  // "0.05" becomes "050" and weighs 50.
  decimals.resize(3, '0');
  const int weight = (integral[0] - '0') * 1000 + std::stoi(decimals);
  // Only an integral part of 1 can get here: "1.000" gives 1000 and passes, "1.001" gives 1001 and
  // is refused.
  if (weight > 1000) error.fail("q-value " + quoted(value) + " is above 1");
  return weight;
}

LanguageRange parseElement(const std::string& element, int number) {
  const ElementError error(number, element);
  const std::size_t semicolon = element.find(';');
  LanguageRange result;
  // Without a semicolon the position is npos, and substr then takes the whole element as the
  // range.
  result.range = trimmed(element.substr(0, semicolon));
  if (result.range.empty()) error.fail("no language range before \";\"");
  if (!isLanguageRange(result.range)) {
    error.fail(quoted(result.range) +
               " is not a language range (expected subtags of 1 to 8 letters or digits joined by "
               "\"-\", as in en-GB, or *)");
  }
  if (semicolon == std::string::npos) return result;

  const std::string parameter = trimmed(element.substr(semicolon + 1));
  if (parameter.find(';') != std::string::npos) {
    error.fail("more than one parameter (only one ;q= may follow a range)");
  }
  // Blanks around "=" are not the header's grammar, but they are harmless and readers allow
  // them: "q = 0.5" is taken as "q=0.5".
  const std::size_t equals = parameter.find('=');
  const std::string name =
      trimmed(parameter.substr(0, equals == std::string::npos ? parameter.size() : equals));
  if (equals == std::string::npos || (name != "q" && name != "Q")) {
    error.fail(quoted(parameter) + " is not a q-value (only ;q= may follow a range)");
  }
  result.weight = weightOf(trimmed(parameter.substr(equals + 1)), error);
  return result;
}

}  // namespace

std::vector<LanguageRange> parseAcceptLanguage(const std::string& header) {
  std::vector<LanguageRange> ranges;
  std::size_t start = 0;
  // The number also counts empty elements, so in "en,,d_e" the error names element 3. After a
  // trailing comma, start equals the header's size, which substr accepts and answers with an
  // empty, skipped element.
  for (int number = 1;; ++number) {
    const std::size_t comma = header.find(',', start);
    const std::string element =
        trimmed(header.substr(start, comma == std::string::npos ? comma : comma - start));
    if (!element.empty()) ranges.push_back(parseElement(element, number));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ranges;
}

std::vector<LanguageRange> rankedRanges(const std::vector<LanguageRange>& ranges) {
  std::vector<LanguageRange> ranked;
  std::copy_if(ranges.begin(), ranges.end(), std::back_inserter(ranked),
               [](const LanguageRange& range) { return range.weight > 0; });
  // The sort has to be stable because negotiate() takes the first usable range as the request:
  // "en;q=0.5, de, fr;q=0, it" ranks as de, it, en.
  std::stable_sort(
      ranked.begin(), ranked.end(),
      [](const LanguageRange& a, const LanguageRange& b) { return a.weight > b.weight; });
  return ranked;
}

}  // namespace quorvel_tool
