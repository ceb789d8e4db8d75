// The six wide registry queries.
#include "tables.h"

namespace quorvelw400 {

bool isKnownLocale(const LocaleString& tag) {
  return detail::findLanguageOfLocale(tag) != nullptr;
}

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
  LocaleString language = lookupLanguageForLocale(tag);
  if (!language.empty()) return language;
  if (isKnownLanguage(tag)) return tag;
  return LocaleString();
}

}  // namespace quorvelw400
