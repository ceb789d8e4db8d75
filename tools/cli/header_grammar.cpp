#include "cli/header_grammar.h"

#include "quorvel_negotiate.hpp"

namespace quorvel_tool {

std::string headerError(std::string_view header) {
  // The library reads a header only to negotiate it; an entity of one tag makes that cheap.
  static const quorvel::Entity kOneTag({"und"});
  try {
    kOneTag.negotiate(header);
  } catch (const quorvel::MalformedHeader& error) {
    return error.what();
  }
  return {};
}

}  // namespace quorvel_tool
