// Whether an Accept-Language header value is well formed, as the negotiation library reads it.
#ifndef QUORVEL_TOOLS_HEADER_GRAMMAR_H
#define QUORVEL_TOOLS_HEADER_GRAMMAR_H

#include <string>
#include <string_view>

namespace quorvel_tool {

// Returns the library's one-line message for a malformed header, naming the first element that
// breaks the grammar, or an empty string for a well-formed one. Needs no entity of the caller's:
// the grammar is the same for every entity.
std::string headerError(std::string_view header);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_HEADER_GRAMMAR_H
