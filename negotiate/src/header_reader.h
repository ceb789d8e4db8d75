// A strict reader of HTTP Accept-Language header values that reads the header where it lies:
// each range is a view into it, and nothing is copied or allocated.
#ifndef QUORVEL_NEGOTIATE_SRC_HEADER_READER_H
#define QUORVEL_NEGOTIATE_SRC_HEADER_READER_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text_sink.h"

namespace quorvelneg {
namespace detail {

// One element of the header: where its range lies in the header, and its weight in thousandths
// (q=0.8 is 800; a range without q-value weighs 1000).
struct RangeSpan {
  std::uint32_t begin = 0;
  std::uint32_t length = 0;
  std::uint16_t weight = 1000;
};

// Returns how many ranges the header can have at most (its elements that are not empty), for
// sizing what reads it.
std::size_t elementBound(std::string_view header);

// Headers longer than this are refused rather than read with wider offsets.
constexpr std::size_t kMaxHeaderBytes = 0xFFFFFFFFu;

// Reads the header's ranges in header order into `ranges` (room for elementBound(header)) and
// returns how many there are, or writes a message to `error` and returns kMalformed. The grammar
// is HTTP's: comma-separated elements, each a range of 1 to 8 letters followed by "-" subtags of
// 1 to 8 letters or digits, or "*", optionally followed by ";q=" and a q-value ("0", "0.",
// "0.5", "1", "1.000": at most three decimals, never above 1). The parameter name is
// case-insensitive, blanks and tabs may stand around the commas, semicolons and "=", and empty
// elements are skipped, so an empty or blank header has no ranges.
constexpr std::size_t kMalformed = static_cast<std::size_t>(-1);
std::size_t readHeader(std::string_view header, RangeSpan* ranges, TextSink& error);

inline std::string_view rangeText(std::string_view header, const RangeSpan& range) {
  return header.substr(range.begin, range.length);
}

}  // namespace detail
}  // namespace quorvelneg

#endif  // QUORVEL_NEGOTIATE_SRC_HEADER_READER_H
