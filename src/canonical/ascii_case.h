// Letter classification and case mapping for canonicalization.
//
// Only ASCII A-Z and a-z are letters and only they change case. Every other code unit,
// 0x80-0xFFFF included, is a separator and is left as it is. This is exactly the C runtime's
// behaviour in the "C" locale, without reading the process's global locale, so the answer
// cannot change with a caller's setlocale.
#ifndef QUORVEL_SRC_CANONICAL_ASCII_CASE_H
#define QUORVEL_SRC_CANONICAL_ASCII_CASE_H

#include "quorvelw400.h"

namespace quorvelw400 {
namespace detail {

constexpr bool isAsciiUpper(LocaleChar c) { return c >= u'A' && c <= u'Z'; }
constexpr bool isAsciiLower(LocaleChar c) { return c >= u'a' && c <= u'z'; }
constexpr bool isAsciiLetter(LocaleChar c) { return isAsciiUpper(c) || isAsciiLower(c); }

constexpr LocaleChar asciiToLower(LocaleChar c) {
  return isAsciiUpper(c) ? static_cast<LocaleChar>(c - u'A' + u'a') : c;
}
constexpr LocaleChar asciiToUpper(LocaleChar c) {
  return isAsciiLower(c) ? static_cast<LocaleChar>(c - u'a' + u'A') : c;
}

}  // namespace detail
}  // namespace quorvelw400

#endif  // QUORVEL_SRC_CANONICAL_ASCII_CASE_H
