// Listing the registry's languages through the library's public queries.
#ifndef QUORVEL_TOOLS_REGISTRY_SCAN_H
#define QUORVEL_TOOLS_REGISTRY_SCAN_H

#include <set>
#include <string>

namespace quorvel_tool {

// Returns every tag that isKnownLanguage accepts, in the registry's key order. The walk asks the
// library half a million questions; the registry never changes once loaded, so it is walked once
// a process, however many runs of the tool (a test's, a fuzz target's) ask.
const std::set<std::string>& registeredLanguages();

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REGISTRY_SCAN_H
