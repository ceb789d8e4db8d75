// The three registry tables and their filling. The tables are filled once while the library
// loads and are only read afterwards: every file gets them const, and only the code that fills
// them at load (src/registry/registry.cpp) may write. Readers look tags up through lookup.h.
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

}  // namespace detail
}  // namespace quorvelw400

#endif  // QUORVEL_SRC_REGISTRY_TABLES_H
