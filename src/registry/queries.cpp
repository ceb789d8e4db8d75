// The six wide registry queries.
#include "lookup.h"

namespace quorvelw400 {

bool isKnownLocale(const LocaleString& tag) { return detail::findLanguageOfLocale(tag) != nullptr; }

bool isKnownLanguage(const LocaleString& tag) { return detail::findPriorityList(tag) != nullptr; }

LocaleString lookupLanguageForLocale(const LocaleString& locale) {
  const LocaleString* language = detail::findLanguageOfLocale(locale);
  return language ? *language : LocaleString();
}

const int* lookupPriorityOrdinal(const LocaleString& tag) {
  return detail::findPriorityOrdinal(tag);
}

const LocaleList* lookupPerLangPriorityList(const LocaleString& language) {
  return detail::findPriorityList(language);
}

LocaleString localeToLanguage(const LocaleString& tag) {
  // No stored language is empty, so a found locale is a non-empty language, and no copy is made
  // just to test it.
  if (const LocaleString* language = detail::findLanguageOfLocale(tag)) return *language;
  if (detail::findPriorityList(tag) != nullptr) return tag;
  return LocaleString();
}

}  // namespace quorvelw400
