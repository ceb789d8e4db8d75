// The rule within one language, shared by getFallbackWithinLanguage and normalizeLocales, which
// needs the chosen element itself rather than a copy.
#ifndef QUORVEL_SRC_FALLBACK_WITHIN_LANGUAGE_H
#define QUORVEL_SRC_FALLBACK_WITHIN_LANGUAGE_H

#include "../registry/lookup.h"
#include "quorvelw400.h"

namespace quorvelw400 {
namespace detail {

// The chosen tag of a language within an available set: the language tag itself when it is
// available, else the first available tag of the language's priority list. Points into
// `available`; null when the set holds none of them, or the tag is no language and not
// available itself.
inline const LocaleString* findWithinLanguage(const LocaleString& language,
                                              const LocaleSet& available) {
  auto it = available.find(language);
  if (it != available.end()) return &*it;
  if (const LocaleList* priorities = findPriorityList(language)) {
    for (const LocaleString& tag : *priorities) {
      it = available.find(tag);
      if (it != available.end()) return &*it;
    }
  }
  return nullptr;
}

}  // namespace detail
}  // namespace quorvelw400

#endif  // QUORVEL_SRC_FALLBACK_WITHIN_LANGUAGE_H
