/*
 * Lists the registry's languages by passing the library's queries to walkRegistry.
 */
#include "cli/registry_scan.h"

#include "cli/registry_walk.h"
#include "quorvel400.h"

namespace quorvel_tool {

const std::set<std::string>& registeredLanguages() {
  namespace q = quorvel400;
  // The first call builds the set and concurrent callers wait for it; the walk's other set, tags,
  // is dropped.
  static const std::set<std::string> kLanguages =
      walkRegistry<std::string>(
          [](const std::string& tag) { return q::isKnownLanguage(tag); },
          [](const std::string& tag) { return q::lookupPerLangPriorityList(tag); },
          [](const std::string& tag) { return q::lookupLanguageForLocale(tag); })
          .languages;
  return kLanguages;
}

}  // namespace quorvel_tool
