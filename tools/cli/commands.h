// The tool's commands: each computes its result from the option values, printing nothing.
#ifndef QUORVEL_TOOLS_COMMANDS_H
#define QUORVEL_TOOLS_COMMANDS_H

#include <string>
#include <vector>

#include "cli/entity.h"
#include "cli/results.h"

namespace quorvel_tool {

struct ResolveOptions {
  EntityOptions entity;
  std::vector<std::string> requests;
  std::string acceptLanguage;
  bool hasAcceptLanguage = false;
  bool explain = false;
  // A header that refuses every available tag gets no answer, not the entity's default.
  bool strict = false;
  // --requests-from: a file (or "-") of requests, one a line, answered as a stream.
  std::string requestsFrom;
  bool hasRequestsFrom = false;
  bool acceptLanguageLines = false;  // its lines are Accept-Language headers
};

struct LookupOptions {
  EntityOptions entity;
  std::vector<std::string> tags;
};

// Each tag's registry form.
CanonicalizeResult canonicalizeTags(const std::vector<std::string>& tags);
// Each tag's registry form and what the registry holds about it.
InfoResult describeTags(const std::vector<std::string>& tags);
// Every registered language with its ordinal and priority list.
RegistryResult listRegistry();
// The tag the entity is served in for each request, or for the Accept-Language header.
ResolveResult resolveRequests(const ResolveOptions& options);
// The entity's normalized locale map.
NormalizeResult normalizeEntity(const EntityOptions& options);
// Each tag's answer read back from the entity's normalized locale map.
LookupResult lookupTags(const LookupOptions& options);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_COMMANDS_H
