#include "header_reader.h"

#include "ascii.h"

namespace quorvelneg {
namespace detail {
namespace {

// The header's own notion of white space: blanks and horizontal tabs, nothing else.
bool isOptionalWhiteSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isOptionalWhiteSpace(text[begin])) ++begin;
  while (end > begin && isOptionalWhiteSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Subtags of 1 to 8 characters joined by "-": letters only in the first, letters or digits in
// the others; or the lone "*".
bool isLanguageRange(std::string_view text) {
  if (text == "*") return true;
  std::size_t subtagLength = 0;
  bool first = true;
  for (const char c : text) {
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
  return subtagLength > 0;
}

// Where an element went wrong: the message names it by its number and text.
class ElementError {
 public:
  ElementError(std::size_t number, std::string_view element, TextSink& out)
      : number_(number), element_(element), out_(out) {}

  // Starts the message; the caller adds what is wrong.
  TextSink& fail() const {
    out_ << "malformed Accept-Language header: element " << static_cast<unsigned long long>(number_)
         << " (";
    writeQuoted(out_, element_);
    return out_ << "): ";
  }

 private:
  std::size_t number_;
  std::string_view element_;
  TextSink& out_;
};

constexpr std::string_view kExpected =
    " (expected 0 to 1 with at most three decimals, such as 0.8)";

// Reads a q-value as a weight in thousandths into `weight`; false after writing the fault.
bool readWeight(std::string_view value, const ElementError& error, std::uint16_t& weight) {
  std::size_t i = 0;
  while (i < value.size() && isAsciiDigit(value[i])) ++i;
  const std::string_view integral = value.substr(0, i);
  std::string_view decimals;
  if (i < value.size() && value[i] == '.') {
    ++i;
    const std::size_t decimalsStart = i;
    while (i < value.size() && isAsciiDigit(value[i])) ++i;
    decimals = value.substr(decimalsStart, i - decimalsStart);
  }
  const bool numeric = !integral.empty() && i == value.size();
  const auto fault = [&](std::string_view before, std::string_view after) {
    TextSink& out = error.fail() << before;
    writeQuoted(out, value);
    out << after;
    return false;
  };
  if (!numeric) return fault("malformed q-value ", kExpected);
  if (integral != "0" && integral != "1") {
    // "2" and "10" are numbers above 1; "00" and "01" are numbers written in a way the header
    // does not allow.
    if (integral[0] != '0') return fault("q-value ", " is above 1");
    return fault("malformed q-value ", kExpected);
  }
  if (decimals.size() > 3) return fault("q-value ", " has more than three decimals");
  int thousandths = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    thousandths = thousandths * 10 + (k < decimals.size() ? decimals[k] - '0' : 0);
  }
  const int total = (integral[0] - '0') * 1000 + thousandths;
  if (total > 1000) return fault("q-value ", " is above 1");
  weight = static_cast<std::uint16_t>(total);
  return true;
}

bool readElement(std::string_view header, std::string_view element, std::size_t number,
                 RangeSpan& range, TextSink& out) {
  const ElementError error(number, element, out);
  const std::size_t semicolon = element.find(';');
  const std::string_view text = trimmed(element.substr(0, semicolon));
  if (text.empty()) {
    error.fail() << "no language range before \";\"";
    return false;
  }
  if (!isLanguageRange(text)) {
    writeQuoted(error.fail(), text);
    out << " is not a language range (expected subtags of 1 to 8 letters or digits joined by "
           "\"-\", as in en-GB, or *)";
    return false;
  }
  range.begin = static_cast<std::uint32_t>(text.data() - header.data());
  range.length = static_cast<std::uint32_t>(text.size());
  range.weight = 1000;
  if (semicolon == std::string_view::npos) return true;

  const std::string_view parameter = trimmed(element.substr(semicolon + 1));
  if (parameter.find(';') != std::string_view::npos) {
    error.fail() << "more than one parameter (only one ;q= may follow a range)";
    return false;
  }
  // Blanks around "=" are not the header's grammar, but they are harmless and readers allow
  // them: "q = 0.5" is taken as "q=0.5".
  const std::size_t equals = parameter.find('=');
  const std::string_view name = trimmed(parameter.substr(0, equals));
  if (equals == std::string_view::npos || (name != "q" && name != "Q")) {
    writeQuoted(error.fail(), parameter);
    out << " is not a q-value (only ;q= may follow a range)";
    return false;
  }
  return readWeight(trimmed(parameter.substr(equals + 1)), error, range.weight);
}

}  // namespace

std::size_t elementBound(std::string_view header) {
  // Empty elements are skipped, so only those with something in them need room: at most one
  // for every two bytes of the header.
  std::size_t elements = 0;
  bool filled = false;
  for (const char c : header) {
    if (c == ',') {
      elements += filled ? 1 : 0;
      filled = false;
    } else if (!isOptionalWhiteSpace(c)) {
      filled = true;
    }
  }
  return elements + (filled ? 1 : 0);
}

std::size_t readHeader(std::string_view header, RangeSpan* ranges, TextSink& error) {
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t number = 1;; ++number) {
    const std::size_t comma = header.find(',', start);
    const std::string_view element =
        trimmed(header.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (!element.empty()) {
      if (!readElement(header, element, number, ranges[count], error)) return kMalformed;
      ++count;
    }
    if (comma == std::string_view::npos) return count;
    start = comma + 1;
  }
}

}  // namespace detail
}  // namespace quorvelneg
