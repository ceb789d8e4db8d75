// canonicalize: the registry form of a loosely written tag.
#include "canonicalize.h"

#include <cstddef>

#include "../registry/lookup.h"
#include "ascii_case.h"

namespace quorvelw400 {
namespace detail {

namespace {

struct LegacyCode {
  LocaleChar legacy[3];
  LocaleChar current[3];
};

constexpr LegacyCode kLegacyCodes[] = {
    {{u'i', u'w', 0}, {u'h', u'e', 0}},
    {{u'j', u'i', 0}, {u'y', u'i', 0}},
    {{u'i', u'n', 0}, {u'i', u'd', 0}},
};

// Index of the first code unit at or after `from` whose letter-ness is `letter`, or the size.
std::size_t findFirst(const LocaleString& text, std::size_t from, bool letter) {
  while (from < text.size() && isAsciiLetter(text[from]) != letter) ++from;
  return from;
}

// Replaces a lower-cased legacy language code by its current code, in place.
void replaceLegacyCode(LocaleString& language) {
  if (language.size() != 2) return;
  for (const LegacyCode& code : kLegacyCodes) {
    if (language[0] == code.legacy[0] && language[1] == code.legacy[1]) {
      language[0] = code.current[0];
      language[1] = code.current[1];
      return;
    }
  }
}

}  // namespace

LocaleString mapLegacyLanguageCode(const LocaleString& language) {
  LocaleString current = language;
  replaceLegacyCode(current);
  return current;
}

LocaleString canonicalizeParts(LocaleString language, LocaleString country) {
  for (LocaleChar& c : language) c = asciiToLower(c);
  replaceLegacyCode(language);
  for (LocaleChar& c : country) c = asciiToUpper(c);

  // The locale is formed in the language's own buffer and cut back to the language if the
  // registry does not hold it, so a short tag is built without an allocation.
  if (!country.empty()) {
    const std::size_t languageLength = language.size();
    language.push_back(u'_');
    language.append(country);
    if (findLanguageOfLocale(language) != nullptr) return language;
    language.resize(languageLength);
  }
  if (findPriorityList(language) != nullptr) return language;
  return LocaleString();
}

}  // namespace detail

LocaleString canonicalize(const LocaleString& tag) {
  // The language part is the first run of letters, the country part the second; any later
  // runs take no part.
  const std::size_t i = detail::findFirst(tag, 0, true);
  const std::size_t j = detail::findFirst(tag, i, false);
  const std::size_t k = detail::findFirst(tag, j, true);
  const std::size_t m = detail::findFirst(tag, k, false);
  return detail::canonicalizeParts(tag.substr(i, j - i), tag.substr(k, m - k));
}

}  // namespace quorvelw400
