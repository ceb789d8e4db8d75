// The three registry tables and the lookups on them. The tables are filled once while the
// library loads and are only read afterwards: every file gets them const, and only the code that
// fills them at load (src/registry/registry.cpp) may write.
#ifndef QUORVEL_SRC_REGISTRY_TABLES_H
#define QUORVEL_SRC_REGISTRY_TABLES_H

#include <map>

#include "quorvelw400.h"

namespace quorvelw400 {
namespace detail {

using LanguageForLocaleTable = std::map<LocaleString, LocaleString>;
using PerLangPriorityListsTable = std::map<LocaleString, LocaleList>;
using PriorityOrdinalsTable = std::map<LocaleString, int>;

// Records one row of the built-in table: the locale's language, and the locale in its
// language's priority list (at the front when primary, else at the back).
void registerLocale(const LocaleString& locale, const LocaleString& language, bool primary);
// Fills the three tables from the built-in table; runs once, during static initialization.
void initLocaleRegistry();
// The Chinese and Norwegian adjustments made after the built-in rows are registered.
void applyRegistryAdjustments();
// Numbers every key and list element of perLangPriorityLists in ascending key order.
void assignPriorityOrdinals();

// The three tables. Every reader gets them const; only registerLocale,
// applyRegistryAdjustments and assignPriorityOrdinals, which fill them at load, can write, so
// no lookup can change the registry by mistake. The storage is
// defined next to the exported constants, in the one translation unit whose definition order
// fixes the order of construction at load (see src/frame/load.cpp).
class RegistryTables {
 public:
  static const LanguageForLocaleTable& languageForLocale() { return languageForLocale_; }
  static const PerLangPriorityListsTable& perLangPriorityLists() { return perLangPriorityLists_; }
  static const PriorityOrdinalsTable& priorityOrdinals() { return priorityOrdinals_; }

 private:
  friend void registerLocale(const LocaleString& locale, const LocaleString& language,
                             bool primary);
  friend void applyRegistryAdjustments();
  friend void assignPriorityOrdinals();

  static LanguageForLocaleTable languageForLocale_;
  static PerLangPriorityListsTable perLangPriorityLists_;
  static PriorityOrdinalsTable priorityOrdinals_;
};

// Exact-match lookups shared by the wide queries and the narrow family.
inline const LocaleString* findLanguageOfLocale(const LocaleString& locale) {
  const LanguageForLocaleTable& table = RegistryTables::languageForLocale();
  auto it = table.find(locale);
  return it == table.end() ? nullptr : &it->second;
}
inline const LocaleList* findPriorityList(const LocaleString& language) {
  const PerLangPriorityListsTable& table = RegistryTables::perLangPriorityLists();
  auto it = table.find(language);
  return it == table.end() ? nullptr : &it->second;
}
inline const int* findPriorityOrdinal(const LocaleString& tag) {
  const PriorityOrdinalsTable& table = RegistryTables::priorityOrdinals();
  auto it = table.find(tag);
  return it == table.end() ? nullptr : &it->second;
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
