// Which available tag serves an HTTP Accept-Language header.
#ifndef QUORVEL_TOOLS_NEGOTIATION_H
#define QUORVEL_TOOLS_NEGOTIATION_H

#include <string>
#include <vector>

#include "accept_language.h"
#include "entity.h"
#include "quorvel400.h"
#include "resolution.h"

namespace quorvel_tool {

// One range of the header as it was taken, with its registry form (empty for "*" and for a
// range without one).
struct TakenRange {
  LanguageRange range;
  std::string registryForm;
};

struct Negotiation {
  Decision decision;
  // The registry form of the highest-weighted range; empty when there is no range or that range
  // has no registry form.
  std::string firstChoice;
  // The range taken as the request, as written and in registry form; empty when none is.
  std::string request;
  std::string requestForm;
  // The ranges in the order they were taken.
  std::vector<TakenRange> ranges;
  // The preferences the decision was made with: the header's other ranges, then the entity's.
  quorvel400::LocaleList preferences;
  // Warnings about the header (ranges without registry form).
  Diagnostics diagnostics;
};

// Returns the entity's answer to the header's ranges (as parseAcceptLanguage gives them).
// Ranges of weight 0 are dropped and the rest taken by descending weight: the first with a
// registry form is the request, the others with one are preferences before the entity's own.
// "*" stands for no tag in particular and is skipped.
Negotiation negotiate(const Entity& entity, const std::vector<LanguageRange>& ranges);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_NEGOTIATION_H
