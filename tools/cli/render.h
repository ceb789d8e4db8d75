// The two ways the tool prints a result: text for people and simple scripts, or one JSON
// document.
#ifndef QUORVEL_TOOLS_RENDER_H
#define QUORVEL_TOOLS_RENDER_H

#include <ostream>
#include <string>

#include "cli/results.h"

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
// Prints {"error": {"message": MESSAGE, "exitStatus": STATUS}}.
void renderJsonError(const std::string& message, int status, std::ostream& out);

// One answer of `resolve --requests-from` as a line of its own, line end included: the text
// line of the answer, or its JSON object on one line, with `header` (the Accept-Language line
// it answers) when that is not null.
std::string resolutionTextLine(const Resolution& resolution);
std::string resolutionJsonLine(const Resolution& resolution, bool explained,
                               const std::string* header);
// The JSON line for a header line that is refused.
std::string refusedJsonLine(const std::string& header, const std::string& error);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_RENDER_H
