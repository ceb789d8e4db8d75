// Shared pieces of the fuzz targets: splitting an input into tags, and a check that stops the
// run with a message libFuzzer keeps next to the crashing input.
#ifndef QUORVEL_FUZZ_FUZZ_SUPPORT_H
#define QUORVEL_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "quorvel400.h"
#include "quorvelw400.h"

namespace fuzz {

namespace narrow = quorvel400;
namespace wide = quorvelw400;

// Keeps each input cheap enough for hundreds of runs per second.
constexpr std::size_t kMaxFields = 96;

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "invariant broken at %s:%d: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::fail(#condition, __FILE__, __LINE__))

// The input cut at every newline byte; an empty field stands between two adjacent newlines.
inline std::vector<std::string> splitFields(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < size && fields.size() <= kMaxFields; ++i) {
    if (data[i] == '\n') {
      fields.emplace_back();
    } else {
      fields.back().push_back(static_cast<char>(data[i]));
    }
  }
  if (fields.size() > kMaxFields) fields.resize(kMaxFields);
  return fields;
}

// The input read as native-endian 16-bit code units, an odd last byte dropped.
inline wide::LocaleString wideUnits(const std::uint8_t* data, std::size_t size) {
  wide::LocaleString text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    text.push_back(static_cast<wide::LocaleChar>(data[i] | (data[i + 1] << 8)));
  }
  return text;
}

inline bool isMember(const wide::LocaleString& tag, const wide::LocaleSet& set) {
  return set.count(tag) != 0;
}

}  // namespace fuzz

#endif  // QUORVEL_FUZZ_FUZZ_SUPPORT_H
