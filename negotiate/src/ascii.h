// The ASCII character classes of headers and tags, which are ASCII by their grammar; the C
// runtime's classification, which follows the process's locale, has no say in them.
#ifndef QUORVEL_NEGOTIATE_SRC_ASCII_H
#define QUORVEL_NEGOTIATE_SRC_ASCII_H

namespace quorvelneg {
namespace detail {

inline bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char asciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace detail
}  // namespace quorvelneg

#endif  // QUORVEL_NEGOTIATE_SRC_ASCII_H
