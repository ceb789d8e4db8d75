// The English names of the registry's languages, as the report shows them to a site's owner.
#ifndef QUORVEL_TOOLS_LANGUAGE_NAMES_H
#define QUORVEL_TOOLS_LANGUAGE_NAMES_H

#include <string>
#include <utility>
#include <vector>

namespace quorvel_tool {

// Returns the English name of a registry language ("Spanish" for es, "Chinese (Traditional)"
// for zh_TW), or the language itself when it has none.
std::string languageName(const std::string& language);

// Every language with its name, in key order: the table itself, which a test holds to the
// registry's languages.
const std::vector<std::pair<std::string, std::string>>& languageNames();

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_LANGUAGE_NAMES_H
