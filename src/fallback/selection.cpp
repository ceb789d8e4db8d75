// The three selection rules: within a language, by locale, and by dominance.
#include <cstdint>

#include "../registry/lookup.h"
#include "within_language.h"

namespace quorvelw400 {

LocaleString getFallbackWithinLanguage(const LocaleString& language, const LocaleSet& available) {
  const LocaleString* chosen = detail::findWithinLanguage(language, available);
  return chosen ? *chosen : LocaleString();
}

LocaleString getFallbackByLocale(const LocaleString& locale, const LocaleSet& available) {
  if (available.count(locale) != 0) return locale;
  return getFallbackWithinLanguage(localeToLanguage(locale), available);
}

LocaleString getFallbackByDominance(const LocaleSet& available) {
  const LocaleString* best = nullptr;
  std::int32_t bestRank = INT32_MAX;
  // Strictly smaller only: among equal ranks the first tag in set order stays.
  for (const LocaleString& tag : available) {
    const int* ordinal = detail::findPriorityOrdinal(tag);
    if (ordinal != nullptr && static_cast<std::int32_t>(*ordinal) < bestRank) {
      bestRank = static_cast<std::int32_t>(*ordinal);
      best = &tag;
    }
  }
  return best ? *best : LocaleString();
}

}  // namespace quorvelw400
