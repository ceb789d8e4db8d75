// normalizeLocales: an entity's answer table.
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "../fallback/within_language.h"
#include "../frame/constants.h"
#include "../registry/lookup.h"

namespace quorvelw400 {

namespace {

// A language met during the walk and its chosen locale; both point to strings that outlive the
// call's working state (the registry's, or elements of the available set).
struct ChosenLocale {
  const LocaleString* language;
  const LocaleString* locale;
};

}  // namespace

NormalizedLocaleMap normalizeLocales(const LocaleSet& available, const LocaleList& preferences) {
  // The same set object as both sets: no available set is built.
  const LocaleString defaultLocale =
      getFallbackForEntity(LocaleString(), preferences, available, available);
  NormalizedLocaleMap map;
  if (defaultLocale.empty()) return map;

  // The walk meets keys mostly in ascending order, so each answer is offered at the end first; a
  // key out of order is placed by the usual search. No key is ever given two different answers,
  // so an insertion that finds its key present leaves the map as setting it would.
  auto answer = [&map](const LocaleString& key, const LocaleString& locale) {
    map.emplace_hint(map.end(), std::piecewise_construct, std::forward_as_tuple(key),
                     std::forward_as_tuple(1, locale));
  };
  answer(detail::wideDefault(), defaultLocale);

  // Each language's chosen locale is computed once, on the first available tag of it. The cache
  // is kept sorted by language; the tags of one language are mostly neighbours in the walk, and
  // languages mostly arrive in ascending order, so the last entry is tried first.
  std::vector<ChosenLocale> chosenLocales;
  const auto byLanguage = [](const ChosenLocale& entry, const LocaleString& language) {
    return *entry.language < language;
  };
  for (const LocaleString& tag : available) {
    // The language of the tag: its registered language, else the tag itself if it is a language.
    const LocaleString* language = detail::findLanguageOfLocale(tag);
    if (language == nullptr) {
      if (detail::findPriorityList(tag) == nullptr) continue;
      language = &tag;
    }
    auto cached = chosenLocales.end();
    if (chosenLocales.empty() || *chosenLocales.back().language != *language) {
      cached = std::lower_bound(chosenLocales.begin(), chosenLocales.end(), *language, byLanguage);
      if (cached == chosenLocales.end() || *cached->language != *language) {
        // Never null: a registered locale is on its language's priority list, and a language
        // tag that is available is its own chosen locale.
        const LocaleString* chosen = detail::findWithinLanguage(*language, available);
        cached = chosenLocales.insert(cached, ChosenLocale{language, chosen});
        if (*chosen != defaultLocale) answer(*language, *chosen);
      }
    } else {
      --cached;
    }
    // The chosen locale is an element of the set, so the tag is it exactly when it is the same
    // element.
    if (&tag != cached->locale) answer(tag, tag);
  }
  return map;
}

}  // namespace quorvelw400
