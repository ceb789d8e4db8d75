// The steps of canonicalize, internal to the library; only src/canonical/canonicalize.cpp calls
// them.
#ifndef QUORVEL_SRC_CANONICAL_CANONICALIZE_H
#define QUORVEL_SRC_CANONICAL_CANONICALIZE_H

#include "quorvelw400.h"

namespace quorvelw400 {
namespace detail {

// Returns the replacement of a legacy language code ("iw", "ji", "in"), or a copy of it.
LocaleString mapLegacyLanguageCode(const LocaleString& language);
// Returns the registry form made of a language part and a country part, or an empty string.
LocaleString canonicalizeParts(LocaleString language, LocaleString country);

}  // namespace detail
}  // namespace quorvelw400

#endif  // QUORVEL_SRC_CANONICAL_CANONICALIZE_H
