// The six wide registry queries.
#include "code_index.h"
#include "tables.h"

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
  // Straight to the index: no stored language is empty, so a found locale is a non-empty
  // language, and no copy is made just to test it.
  if (const LocaleString* language = detail::indexedLanguageOfLocale(tag)) return *language;
  if (detail::indexedPriorityList(tag) != nullptr) return tag;
  return LocaleString();
}

}  // namespace quorvelw400
