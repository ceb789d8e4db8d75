// The fixed data the registry is built from.
#ifndef QUORVEL_SRC_REGISTRY_BUILTIN_TABLE_H
#define QUORVEL_SRC_REGISTRY_BUILTIN_TABLE_H

#include <cstddef>

namespace quorvelw400 {
namespace detail {

struct BuiltinLocaleRow {
  const char* locale;    // ASCII, such as "de_AT"
  const char* language;  // ASCII, such as "de"
  bool primary;          // the language's primary locale, first in its priority list
};

extern const BuiltinLocaleRow kBuiltinLocaleTable[];
extern const std::size_t kBuiltinLocaleCount;

}  // namespace detail
}  // namespace quorvelw400

#endif  // QUORVEL_SRC_REGISTRY_BUILTIN_TABLE_H
