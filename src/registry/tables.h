// The three registry tables. They are filled once while the library loads and are only read
// afterwards. Code outside src/registry/ (the narrow family, the fallback rules, normalization)
// reads them only through the lookups below, which the exported queries are made of.
#ifndef QUORVEL_SRC_REGISTRY_TABLES_H
#define QUORVEL_SRC_REGISTRY_TABLES_H

#include <map>

#include "quorvelw400.h"

namespace quorvelw400 {
namespace detail {

using LanguageForLocaleTable = std::map<LocaleString, LocaleString>;
using PerLangPriorityListsTable = std::map<LocaleString, LocaleList>;
using PriorityOrdinalsTable = std::map<LocaleString, int>;

// Defined next to the exported constants, in the one translation unit whose definition order
// fixes the order of construction at load (see src/frame/load.cpp).
extern LanguageForLocaleTable languageForLocale;
extern PerLangPriorityListsTable perLangPriorityLists;
extern PriorityOrdinalsTable priorityOrdinals;

// Records one row of the built-in table: the locale's language, and the locale in its
// language's priority list (at the front when primary, else at the back).
void registerLocale(const LocaleString& locale, const LocaleString& language, bool primary);
// Fills the three tables from the built-in table; runs once, during static initialization.
void initLocaleRegistry();
// The Chinese and Norwegian adjustments made after the built-in rows are registered.
void applyRegistryAdjustments();
// Numbers every key and list element of perLangPriorityLists in ascending key order.
void assignPriorityOrdinals();

// Exact-match lookups shared by the wide queries and the narrow family.
inline const LocaleString* findLanguageOfLocale(const LocaleString& locale) {
  auto it = languageForLocale.find(locale);
  return it == languageForLocale.end() ? nullptr : &it->second;
}
inline const LocaleList* findPriorityList(const LocaleString& language) {
  auto it = perLangPriorityLists.find(language);
  return it == perLangPriorityLists.end() ? nullptr : &it->second;
}
inline const int* findPriorityOrdinal(const LocaleString& tag) {
  auto it = priorityOrdinals.find(tag);
  return it == priorityOrdinals.end() ? nullptr : &it->second;
}

// The chosen locale of a language within an available set: the language tag itself when it is
// available, else the first available tag of the language's priority list. Points into
// `available`; null when the set holds none of them.
inline const LocaleString* findWithinLanguage(const LocaleString& language,
                                              const LocaleSet& available) {
  auto it = available.find(language);
  if (it != available.end()) return &*it;
  if (const LocaleList* priorities = findPriorityList(language)) {
    for (const LocaleString& tag : *priorities) {
      it = available.find(tag);
      if (it != available.end()) return &*it;
    }
  }
  return nullptr;
}

}  // namespace detail
}  // namespace quorvelw400

#endif  // QUORVEL_SRC_REGISTRY_TABLES_H
