// Width conversion between the narrow and the wide family.
//
// A change of width, not of character set: widening sign-extends each byte (0xE9 becomes
// 0xFFE9), narrowing keeps the low 8 bits of each code unit. Lengths are kept and an embedded
// NUL is an ordinary code unit. Widening is injective and keeps order, so sorted containers
// widen in order; narrowing may merge values, and then the first in wide order is kept.
#ifndef QUORVEL_SRC_NARROW_CONVERT_H
#define QUORVEL_SRC_NARROW_CONVERT_H

#include <cstdint>

#include "quorvel400.h"
#include "quorvelw400.h"

namespace quorvel400 {
namespace detail {

namespace wide = quorvelw400;

constexpr wide::LocaleChar widenUnit(char c) {
  return static_cast<wide::LocaleChar>(
      static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(c))));
}
constexpr char narrowUnit(wide::LocaleChar c) {
  return static_cast<char>(static_cast<unsigned char>(static_cast<std::uint16_t>(c) & 0xFFu));
}

wide::LocaleString toWide(const LocaleString& text);
wide::LocaleList toWide(const LocaleList& list);
wide::LocaleSet toWide(const LocaleSet& set);
wide::NormalizedLocaleMap toWide(const NormalizedLocaleMap& map);

LocaleString toNarrow(const wide::LocaleString& text);
LocaleList toNarrow(const wide::LocaleList& list);
NormalizedLocaleMap toNarrow(const wide::NormalizedLocaleMap& map);
LocaleListSet toNarrow(const wide::LocaleListSet& lists);

}  // namespace detail
}  // namespace quorvel400

#endif  // QUORVEL_SRC_NARROW_CONVERT_H
