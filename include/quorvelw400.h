// quorvel-4-0, wide family: locale and language tags as strings of 16-bit code units.
//
// This family holds the registry and every decision of the library. All operations are pure
// functions of their arguments and the built-in registry; they may be called from any number
// of threads at once. Arguments are never modified. Nothing is reported through error codes or
// exceptions of the library's own: a tag that yields no answer gives false, an empty string, a
// null pointer or an empty container. Only the standard containers' own exceptions
// (std::bad_alloc, std::length_error) can leave a call.
#ifndef QUORVELW400_H
#define QUORVELW400_H

#include <list>
#include <map>
#include <set>
#include <string>

#include "quorvel_export.h"

namespace quorvelw400 {

// The wide code unit: an unsigned 16-bit type on every platform.
#if defined(_WIN32)
using LocaleChar = wchar_t;
#else
using LocaleChar = char16_t;
#endif

// A tag such as "en_US" or "en". Tags compare exactly, by unsigned code units.
using LocaleString = std::basic_string<LocaleChar>;
// Tags in order of preference; duplicates allowed.
using LocaleList = std::list<LocaleString>;
// The tags in which some content (an entity) is available.
using LocaleSet = std::set<LocaleString>;
// An entity's answer table: DEFAULT, language and locale keys, each with its list.
using NormalizedLocaleMap = std::map<LocaleString, LocaleList>;
// Distinct answers, ordered lexicographically element by element.
using LocaleListSet = std::set<LocaleList>;

// The key of the default entry of a NormalizedLocaleMap: "DEFAULT".
QUORVEL_API extern const LocaleString DEFAULT;
// The pseudo-locale that stands for an entity's source content: "SOURCE".
QUORVEL_API extern const LocaleString SOURCE;

// Registry queries. Lookups are exact: case-sensitive, no trimming, no canonicalization.

// Returns whether the tag is a registered locale (such as "en_US").
QUORVEL_API bool isKnownLocale(const LocaleString& tag);
// Returns whether the tag is a registered language (such as "en", "zh", "zh_CN").
QUORVEL_API bool isKnownLanguage(const LocaleString& tag);
// Returns the language of a registered locale, or an empty string.
QUORVEL_API LocaleString lookupLanguageForLocale(const LocaleString& locale);
// Returns the tag's global priority ordinal (smaller ranks first), or null. The pointer is
// owned by the library and stays valid until it is unloaded.
QUORVEL_API const int* lookupPriorityOrdinal(const LocaleString& tag);
// Returns the language's priority list, most preferred tag first, or null. The pointer is
// owned by the library and stays valid until it is unloaded.
QUORVEL_API const LocaleList* lookupPerLangPriorityList(const LocaleString& language);
// Returns the language a tag stands for: a locale's language, a language itself, or empty.
QUORVEL_API LocaleString localeToLanguage(const LocaleString& tag);

// Canonicalization.

// Returns the registry form of a loosely written tag ("EN-us" gives "en_US"), or an empty string.
QUORVEL_API LocaleString canonicalize(const LocaleString& tag);

// Fallback. Membership in a set is exact; callers hand in tags in registry form.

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

}  // namespace quorvelw400

#endif  // QUORVELW400_H
