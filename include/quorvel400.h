// quorvel-4-0, narrow family: the same operations as quorvelw400.h for std::string tags.
//
// Each operation widens its arguments byte by byte (sign extension: byte 0xE9 becomes the code
// unit 0xFFE9), lets the wide family decide and narrows the result back (the low 8 bits of each
// code unit), so every byte of a caller's tag comes back exactly as it went in. Narrow tags
// compare by unsigned bytes. The threading, error and ownership rules are those of the wide
// family.
//
// Every call converts its whole arguments and result, so its cost grows with the size of a
// map: one request on a map of 10 000 keys took about 7 700 times as long as in the wide family
// (docs/benchmarks.md). A hot path over a large map is cheaper in quorvelw400.h.
#ifndef QUORVEL400_H
#define QUORVEL400_H

#include <list>
#include <map>
#include <set>
#include <string>

#include "quorvel_export.h"

namespace quorvel400 {

// A tag such as "en_US" or "en".
using LocaleString = std::string;
// Tags in order of preference; duplicates allowed.
using LocaleList = std::list<LocaleString>;
// The tags in which some content (an entity) is available.
using LocaleSet = std::set<LocaleString>;
// An entity's answer table: DEFAULT, language and locale keys, each with its list.
using NormalizedLocaleMap = std::map<LocaleString, LocaleList>;
// Distinct answers, ordered lexicographically element by element.
using LocaleListSet = std::set<LocaleList>;

// "DEFAULT", the key of the default entry of a NormalizedLocaleMap.
QUORVEL_API extern const LocaleString DEFAULT;
// "SOURCE", the pseudo-locale that stands for an entity's source content.
QUORVEL_API extern const LocaleString SOURCE;

// Registry queries. Lookups are exact: case-sensitive, no trimming, no canonicalization.

// Returns whether the tag is a registered locale (such as "en_US").
QUORVEL_API bool isKnownLocale(const LocaleString& tag);
// Returns whether the tag is a registered language (such as "en", "zh", "zh_CN").
QUORVEL_API bool isKnownLanguage(const LocaleString& tag);
// Returns the language of a registered locale, or an empty string.
QUORVEL_API LocaleString lookupLanguageForLocale(const LocaleString& locale);
// Returns the tag's global priority ordinal, or null: the same pointer as the wide family's.
QUORVEL_API const int* lookupPriorityOrdinal(const LocaleString& tag);
// Returns a copy of the language's priority list, or an empty list for an unknown language.
QUORVEL_API const LocaleList lookupPerLangPriorityList(const LocaleString& language);
// Returns the language a tag stands for: a locale's language, a language itself, or empty.
QUORVEL_API LocaleString localeToLanguage(const LocaleString& tag);

// Canonicalization.

// Returns the registry form of a loosely written tag ("EN-us" gives "en_US"), or an empty string.
QUORVEL_API LocaleString canonicalize(const LocaleString& tag);

// Fallback.

// Returns the language itself if available, else the first available tag of its priority
// list, else an empty string.
QUORVEL_API LocaleString getFallbackWithinLanguage(const LocaleString& language,
                                                   const LocaleSet& available);
// Returns the locale itself if available, else the best available tag of its language, else
// an empty string.
QUORVEL_API LocaleString getFallbackByLocale(const LocaleString& locale,
                                             const LocaleSet& available);
// Returns the available tag with the smallest priority ordinal, or an empty string.
QUORVEL_API LocaleString getFallbackByDominance(const LocaleSet& available);
// Returns the locale an entity is served in, among the tags common to both sets: the request,
// else the first preference that resolves, else SOURCE if secondSet holds it, else the
// dominant common tag, else an empty string.
QUORVEL_API LocaleString getFallbackForEntity(const LocaleString& requested,
                                              const LocaleList& preferences,
                                              const LocaleSet& firstSet,
                                              const LocaleSet& secondSet);

// Normalized locale maps.

// Returns an entity's answer table built from its available tags and preferences; empty when
// the entity has no default.
QUORVEL_API NormalizedLocaleMap normalizeLocales(const LocaleSet& available,
                                                 const LocaleList& preferences);
// Returns the list the map holds for the tag, else for its language, else under DEFAULT, else
// an empty list. A tag the registry does not know has the empty language, so in a map with an
// empty-string key such a tag (without a key of its own) is answered from that key, not from
// DEFAULT.
QUORVEL_API LocaleList getLocaleFromNormalizedLocales(const LocaleString& requested,
                                                      const NormalizedLocaleMap& map);
// Returns the distinct answers of the map for each requested tag; empty for an empty map.
QUORVEL_API LocaleListSet getLocalesFromNormalizedLocales(const LocaleSet& requested,
                                                          const NormalizedLocaleMap& map);
// Returns the union of both maps' keys, each with the first map's answer followed by the
// second map's answer.
QUORVEL_API NormalizedLocaleMap combineNormalizedLocales(const NormalizedLocaleMap& first,
                                                         const NormalizedLocaleMap& second);

}  // namespace quorvel400

#endif  // QUORVEL400_H
