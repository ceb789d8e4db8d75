// The narrow family: widen the arguments, let the wide family decide, narrow the result.
#include "../registry/lookup.h"
#include "convert.h"

namespace quorvel400 {

using detail::toNarrow;
using detail::toWide;

// The four lookups that need no wide result read the registry in place.

bool isKnownLocale(const LocaleString& tag) {
  // Only the null test matters here, so the registry's language string is never narrowed or
  // copied.
  return quorvelw400::detail::findLanguageOfLocale(toWide(tag)) != nullptr;
}

bool isKnownLanguage(const LocaleString& tag) {
  return quorvelw400::detail::findPriorityList(toWide(tag)) != nullptr;
}

// Null for a tag without an ordinal. The pointer leads into the registry, not into the widened
// tag, so it outlives that temporary.
const int* lookupPriorityOrdinal(const LocaleString& tag) {
  // An ordinal has no width: this is the very pointer the wide family hands out.
  return quorvelw400::detail::findPriorityOrdinal(toWide(tag));
}

const LocaleList lookupPerLangPriorityList(const LocaleString& language) {
  const quorvelw400::LocaleList* list = quorvelw400::detail::findPriorityList(toWide(language));
  // Narrowing builds a new list, so the caller never holds a reference into the registry; an
  // unknown language gives an empty list.
  return list ? toNarrow(*list) : LocaleList();
}

LocaleString lookupLanguageForLocale(const LocaleString& locale) {
  return toNarrow(quorvelw400::lookupLanguageForLocale(toWide(locale)));
}

LocaleString localeToLanguage(const LocaleString& tag) {
  return toNarrow(quorvelw400::localeToLanguage(toWide(tag)));
}

LocaleString canonicalize(const LocaleString& tag) {
  return toNarrow(quorvelw400::canonicalize(toWide(tag)));
}

LocaleString getFallbackWithinLanguage(const LocaleString& language, const LocaleSet& available) {
  const quorvelw400::LocaleString wideLanguage = toWide(language);
  const quorvelw400::LocaleSet wideAvailable = toWide(available);
  // A chosen tag comes back with the caller's exact bytes, because narrowing undoes widening: 0xE9
  // becomes 0xFFE9 and then 0xE9 again.
  return toNarrow(quorvelw400::getFallbackWithinLanguage(wideLanguage, wideAvailable));
}

LocaleString getFallbackByLocale(const LocaleString& locale, const LocaleSet& available) {
  const quorvelw400::LocaleString wideLocale = toWide(locale);
  const quorvelw400::LocaleSet wideAvailable = toWide(available);
  return toNarrow(quorvelw400::getFallbackByLocale(wideLocale, wideAvailable));
}

// Gives an empty string when the set is empty or none of its tags has an ordinal.
LocaleString getFallbackByDominance(const LocaleSet& available) {
  return toNarrow(quorvelw400::getFallbackByDominance(toWide(available)));
}

LocaleString getFallbackForEntity(const LocaleString& requested, const LocaleList& preferences,
                                  const LocaleSet& firstSet, const LocaleSet& secondSet) {
  // Each set is widened on its own, even when both are one object.
  const quorvelw400::LocaleString wideRequested = toWide(requested);
  const quorvelw400::LocaleList widePreferences = toWide(preferences);
  const quorvelw400::LocaleSet wideFirst = toWide(firstSet);
  const quorvelw400::LocaleSet wideSecond = toWide(secondSet);
  return toNarrow(
      quorvelw400::getFallbackForEntity(wideRequested, widePreferences, wideFirst, wideSecond));
}

NormalizedLocaleMap normalizeLocales(const LocaleSet& available, const LocaleList& preferences) {
  const quorvelw400::LocaleSet wideAvailable = toWide(available);
  const quorvelw400::LocaleList widePreferences = toWide(preferences);
  // Narrowing merges no keys here: each is DEFAULT, a language from the ASCII registry or a
  // widened element of the set, so distinct wide keys stay distinct.
  return toNarrow(quorvelw400::normalizeLocales(wideAvailable, widePreferences));
}

// The whole map is widened on every call, even for one tag; for many tags,
// getLocalesFromNormalizedLocales widens it only once.
LocaleList getLocaleFromNormalizedLocales(const LocaleString& requested,
                                          const NormalizedLocaleMap& map) {
  const quorvelw400::LocaleString wideRequested = toWide(requested);
  const quorvelw400::NormalizedLocaleMap wideMap = toWide(map);
  return toNarrow(quorvelw400::getLocaleFromNormalizedLocales(wideRequested, wideMap));
}

// The result is a set of distinct lists, so it can be smaller than the request and does not tell
// which tag gave which list. Tags without an answer together add one empty list, but an empty map
// gives an empty set.
LocaleListSet getLocalesFromNormalizedLocales(const LocaleSet& requested,
                                              const NormalizedLocaleMap& map) {
  const quorvelw400::LocaleSet wideRequested = toWide(requested);
  const quorvelw400::NormalizedLocaleMap wideMap = toWide(map);
  return toNarrow(quorvelw400::getLocalesFromNormalizedLocales(wideRequested, wideMap));
}

// A key that one map lacks still takes that map's answer through its language or DEFAULT. With
// first {DEFAULT: [en]} and second {DEFAULT: [fr], de: [de]}, the result is {DEFAULT: [en, fr],
// de: [en, de]}. Lists are joined first before second, and repeated tags stay.
NormalizedLocaleMap combineNormalizedLocales(const NormalizedLocaleMap& first,
                                             const NormalizedLocaleMap& second) {
  const quorvelw400::NormalizedLocaleMap wideFirst = toWide(first);
  const quorvelw400::NormalizedLocaleMap wideSecond = toWide(second);
  return toNarrow(quorvelw400::combineNormalizedLocales(wideFirst, wideSecond));
}

}  // namespace quorvel400
