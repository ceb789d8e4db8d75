// The registry's lookups: exact matches of a tag against the keys of one table, giving a
// pointer to the stored value or null. Every reader of the registry goes through them, the wide
// queries, canonicalization, the rules and the narrow family alike.
//
// Once the index over the tables' keys is complete (the last step of the registry's filling)
// they answer from one probe of it; before that, and for good if the keys did not all fit the
// index, they search the ordered tables. Both give the same pointers into the tables.
#ifndef QUORVEL_SRC_REGISTRY_LOOKUP_H
#define QUORVEL_SRC_REGISTRY_LOOKUP_H

#include "code_index.h"
#include "quorvelw400.h"
#include "tables.h"

namespace quorvelw400 {
namespace detail {

// The ordered search of one table, which answers until the index is complete.
template <typename Table>
const typename Table::mapped_type* searchTable(const Table& table, const LocaleString& tag) {
  auto it = table.find(tag);
  return it == table.end() ? nullptr : &it->second;
}

// The language of a registered locale: its value in languageForLocale.
inline const LocaleString* findLanguageOfLocale(const LocaleString& tag) {
  if (!codeIndexComplete) return searchTable(RegistryTables::languageForLocale(), tag);
  const CodeIndexEntry* entry = findCodeEntry(tag);
  return entry ? entry->language : nullptr;
}
// The priority list of a registered language: its value in perLangPriorityLists.
inline const LocaleList* findPriorityList(const LocaleString& tag) {
  if (!codeIndexComplete) return searchTable(RegistryTables::perLangPriorityLists(), tag);
  const CodeIndexEntry* entry = findCodeEntry(tag);
  return entry ? entry->priorities : nullptr;
}
// The ordinal of a tag: its value in priorityOrdinals.
inline const int* findPriorityOrdinal(const LocaleString& tag) {
  if (!codeIndexComplete) return searchTable(RegistryTables::priorityOrdinals(), tag);
  const CodeIndexEntry* entry = findCodeEntry(tag);
  return entry ? entry->ordinal : nullptr;
}

}  // namespace detail
}  // namespace quorvelw400

#endif  // QUORVEL_SRC_REGISTRY_LOOKUP_H
