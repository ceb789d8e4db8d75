// What the tool takes from one negotiation of the library's, for its results and messages.
#ifndef QUORVEL_TOOLS_NEGOTIATED_H
#define QUORVEL_TOOLS_NEGOTIATED_H

#include <string>
#include <vector>

#include "cli/diagnostics.h"
#include "cli/results.h"
#include "quorvel_negotiate.hpp"

namespace quorvel_tool {

// Returns the last answer of `negotiation` and whose choice decided it.
Decision decisionOf(const quorvel::Negotiation& negotiation);

// Returns the range a header's negotiation took as the request, as written and in its form;
// both empty when no range has a form.
TagForm requestOf(const quorvel::Negotiation& negotiation);

// Returns the ranges a header's negotiation took, heaviest first.
std::vector<TakenRange> rangesOf(const quorvel::Negotiation& negotiation);

// Adds a warning for each range other than "*" that a header's negotiation took in no form.
void warnOfRangesWithoutForm(const quorvel::Negotiation& negotiation, Diagnostics& diagnostics);

// Returns the rule's short name ("exact", "language", "preference", ...).
std::string ruleNameOf(quorvel::Rule rule);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_NEGOTIATED_H
