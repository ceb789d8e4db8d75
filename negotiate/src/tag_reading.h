// How the negotiation reads tags: the registry form an Accept-Language range stands for, what a
// refusing range matches by basic filtering, which registry tag a site's spelling of an
// available tag means, and the folding that compares a site's own tags with ranges. Registry
// forms come from the library's canonicalize, asked about at most a language code and a region
// (so that the question fits a short string and allocates nothing).
#ifndef QUORVEL_NEGOTIATE_SRC_TAG_READING_H
#define QUORVEL_NEGOTIATE_SRC_TAG_READING_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "registry_names.h"

namespace quorvelneg {
namespace detail {

// Returns the registry tag an Accept-Language range stands for, or kNoIndex ("*", private use,
// no registry form). A four-letter second subtag is a script (zh-Hant-TW is zh_TW; zh-Hant alone
// is zh_TW and zh-Hans zh_CN, other scripts give the language), extensions and private use from
// the first one-letter subtag on are ignored, and the rest is canonicalized (en-IN is en, as
// the registry has no en_IN).
Index registryFormOfRange(std::string_view range);

// Which registry tags a range matches by basic filtering: those whose registry form is the
// tag named (kExact) or starts with the language code and "_" (kPrimary), or none.
struct RegistryFilter {
  enum Kind : std::uint8_t { kNothing, kPrimary, kExact };
  Kind kind = kNothing;
  Index tag = kNoIndex;  // kExact: the tag; kPrimary: the language whose code it is
};

// Returns what a range of weight 0 refuses among registry tags: the range as the tags it is a
// prefix of, read as registryFormOfRange reads it (case, scripts, extensions, legacy codes) but
// with nothing dropped: en-IN;q=0 refuses no registered tag, en-US-posix;q=0 not en_US.
RegistryFilter refusalOfRange(std::string_view range);

// Returns what a range whose registry form is `form` names: the form itself, or for a language
// code every tag of that code (de names de, de_DE, de_AT).
RegistryFilter namedByForm(Index form);

// Returns the registry tag the site's spelling of an available tag means, or kNoIndex: the tag
// is a registry form written in any case with "-" or "_" between language and region, and
// perhaps a POSIX ".codeset" or "@modifier" (de-DE, DE_de, de_DE.UTF-8, iw_IL for he_IL).
// A tag with more or other parts (es-419, zh-Hant-TW, de_XX) means no registry tag.
Index registryTagSpelledBy(std::string_view tag);

// Returns the registry form of a tag written loosely (canonicalize), or kNoIndex.
Index registryFormOfTag(std::string_view tag);

// The range with its extensions and private use cut off: en-US for en-US-u-ca-gregory.
std::string_view withoutExtensions(std::string_view range);

// A tag or range with the script subtag after its language dropped (sr-Latn-RS as sr-RS,
// sr_Latn as sr), written into `buffer`; empty when it has no script subtag or does not fit.
// The registry has no tag with a script, so a site's own tag is matched as the registry forms
// are read: by language and region.
constexpr std::size_t kScriptFreeBytes = 48;
std::string_view withoutScript(std::string_view text, char (&buffer)[kScriptFreeBytes]);

// Whether a tag is shaped as a language tag: subtags of one to eight letters and digits,
// separated by "-" or "_", the first of two to eight letters. Only such a tag of a site's own
// is of a language; any other is served only to a request that names it.
bool isLanguageTag(std::string_view tag);

// The first subtag of a tag or range, up to "-", "_", "." or "@": its language code.
std::string_view firstSubtag(std::string_view text);

// The registry language a language code stands for (iw for he), or kNoIndex.
Index registryLanguageOfCode(std::string_view code);

// Tags and ranges of a site's own compare after folding: ASCII letters in lower case, "_" as "-".
inline char foldUnit(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c == '_' ? '-' : c;
}
bool foldedEqual(std::string_view a, std::string_view b);
std::uint64_t foldedHash(std::string_view text);

}  // namespace detail
}  // namespace quorvelneg

#endif  // QUORVEL_NEGOTIATE_SRC_TAG_READING_H
