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

}  // namespace

LocaleString mapLegacyLanguageCode(const LocaleString& language) {
  if (language.size() == 2) {
    for (const LegacyCode& code : kLegacyCodes) {
      if (language[0] == code.legacy[0] && language[1] == code.legacy[1]) {
        return LocaleString(code.current, 2);
      }
    }
  }
  return language;
}

LocaleString canonicalizeParts(LocaleString language, LocaleString country) {
  for (LocaleChar& c : language) c = asciiToLower(c);
  // The candidate is formed in the current code's own buffer: the locale first, cut back to the
  // language if the registry does not hold it, so a short tag is built without an allocation.
  LocaleString candidate = mapLegacyLanguageCode(language);
  for (LocaleChar& c : country) c = asciiToUpper(c);

  if (!country.empty()) {
    const std::size_t languageLength = candidate.size();
    candidate.push_back(u'_');
    candidate.append(country);
    if (findLanguageOfLocale(candidate) != nullptr) return candidate;
    candidate.resize(languageLength);
  }
  if (findPriorityList(candidate) != nullptr) return candidate;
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
