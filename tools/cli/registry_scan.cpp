#include "cli/registry_scan.h"

#include "cli/registry_walk.h"
#include "quorvel400.h"

namespace quorvel_tool {

std::set<std::string> registeredLanguages() {
  namespace q = quorvel400;
  return walkRegistry<std::string>(
             [](const std::string& tag) { return q::isKnownLanguage(tag); },
             [](const std::string& tag) { return q::lookupPerLangPriorityList(tag); },
             [](const std::string& tag) { return q::lookupLanguageForLocale(tag); })
      .languages;
}

}  // namespace quorvel_tool
