// normalizeLocales: an entity's answer table.
#include "quorvelw400.h"

namespace quorvelw400 {

NormalizedLocaleMap normalizeLocales(const LocaleSet& available, const LocaleList& preferences) {
  // The same set object as both sets: no available set is built.
  const LocaleString defaultLocale =
      getFallbackForEntity(LocaleString(), preferences, available, available);
  NormalizedLocaleMap map;
  if (defaultLocale.empty()) return map;
  map.emplace(DEFAULT, LocaleList{defaultLocale});

  // Each language's chosen locale is computed once, on the first available tag of it.
  std::map<LocaleString, LocaleString> chosenLocaleOf;
  for (const LocaleString& tag : available) {
    LocaleString language = localeToLanguage(tag);
    if (language.empty()) continue;
    auto cached = chosenLocaleOf.find(language);
    if (cached == chosenLocaleOf.end()) {
      LocaleString chosen = getFallbackWithinLanguage(language, available);
      if (chosen != defaultLocale) map[language] = LocaleList{chosen};
      cached = chosenLocaleOf.emplace(std::move(language), std::move(chosen)).first;
    }
    if (tag != cached->second) map[tag] = LocaleList{tag};
  }
  return map;
}

}  // namespace quorvelw400
