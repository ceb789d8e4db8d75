// The two ways the tool prints a result: text for people and simple scripts, or one JSON
// document.
#ifndef QUORVEL_TOOLS_RENDER_H
#define QUORVEL_TOOLS_RENDER_H

#include <ostream>
#include <string>

#include "results.h"

namespace quorvel_tool {

void renderText(const CanonicalizeResult& result, std::ostream& out);
void renderText(const InfoResult& result, std::ostream& out);
void renderText(const RegistryResult& result, std::ostream& out);
void renderText(const ResolveResult& result, std::ostream& out);
void renderText(const NormalizeResult& result, std::ostream& out);
void renderText(const LookupResult& result, std::ostream& out);

// Each prints the result as one JSON document followed by a line end.
void renderJson(const CanonicalizeResult& result, std::ostream& out);
void renderJson(const InfoResult& result, std::ostream& out);
void renderJson(const RegistryResult& result, std::ostream& out);
void renderJson(const ResolveResult& result, std::ostream& out);
void renderJson(const NormalizeResult& result, std::ostream& out);
void renderJson(const LookupResult& result, std::ostream& out);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_RENDER_H
