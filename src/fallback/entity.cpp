// getFallbackForEntity: the locale an entity is served in.
#include "../frame/constants.h"
#include "quorvelw400.h"

namespace quorvelw400 {

namespace {

// The tags both sets hold, in one linear merge walk; they arrive in ascending order, so each
// goes in at the end.
LocaleSet commonTags(const LocaleSet& first, const LocaleSet& second) {
  LocaleSet common;
  auto a = first.begin();
  auto b = second.begin();
  while (a != first.end() && b != second.end()) {
    if (*a < *b) {
      ++a;
    } else if (*b < *a) {
      ++b;
    } else {
      common.emplace_hint(common.end(), *a);
      ++a;
      ++b;
    }
  }
  return common;
}

LocaleString chooseFrom(const LocaleString& requested, const LocaleList& preferences,
                        const LocaleSet& available, const LocaleSet& secondSet) {
  if (requested != detail::wideSource()) {
    // No registry key is empty, so the empty tag (no request at all) could only be served as
    // the empty string, which means nothing found: it goes straight on to the preferences.
    if (!requested.empty()) {
      LocaleString chosen = getFallbackByLocale(requested, available);
      if (!chosen.empty()) return chosen;
    }
    for (const LocaleString& preference : preferences) {
      LocaleString chosen = getFallbackByLocale(preference, available);
      if (!chosen.empty()) return chosen;
    }
  }
  // Tested on secondSet as passed: a SOURCE member of firstSet alone does not count.
  if (secondSet.count(detail::wideSource()) != 0) return detail::wideSource();
  return getFallbackByDominance(available);
}

}  // namespace

LocaleString getFallbackForEntity(const LocaleString& requested, const LocaleList& preferences,
                                  const LocaleSet& firstSet, const LocaleSet& secondSet) {
  if (&firstSet == &secondSet) return chooseFrom(requested, preferences, firstSet, secondSet);
  const LocaleSet available = commonTags(firstSet, secondSet);
  return chooseFrom(requested, preferences, available, secondSet);
}

}  // namespace quorvelw400
