// Building wide tags from ASCII text, so that built-in data is written once for every
// platform's wide code unit type.
#ifndef QUORVEL_SRC_REGISTRY_ASCII_H
#define QUORVEL_SRC_REGISTRY_ASCII_H

#include "quorvelw400.h"

namespace quorvelw400 {
namespace detail {

inline LocaleString fromAscii(const char* text) {
  LocaleString result;
  for (; *text != '\0'; ++text) result.push_back(static_cast<LocaleChar>(*text));
  return result;
}

}  // namespace detail
}  // namespace quorvelw400

#endif  // QUORVEL_SRC_REGISTRY_ASCII_H
