// The report on a site's traffic: what its visitors are served, by which rule, the demand it
// leaves unmet and which one added translation would serve the most of it.
#ifndef QUORVEL_TOOLS_REPORT_H
#define QUORVEL_TOOLS_REPORT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "accept_language.h"
#include "request_tally.h"

namespace quorvel_tool {

// What one header is served, as the report counts it.
struct HeaderOutcome {
  std::string served;       // empty when nothing serves it
  std::string rule;         // the rule's short name ("exact", "language", ...)
  std::string firstChoice;  // registry form of the highest-weighted range; empty if none
};

// Negotiates a header's ranges (as parsed) for one entity.
using Negotiator = std::function<HeaderOutcome(const std::vector<LanguageRange>& ranges)>;
// Returns a negotiator for the entity with `addedTag` added to its available tags, or for the
// entity as it is when `addedTag` is empty. Negotiators are used from several threads at once.
using NegotiatorFactory = std::function<Negotiator(const std::string& addedTag)>;

struct RequestCount {
  std::string name;
  std::uint64_t requests = 0;
};

// Requests whose first choice is not served them.
struct UnmetDemand {
  std::string firstChoice;
  std::uint64_t requests = 0;
  std::vector<RequestCount> servedInstead;  // by requests, most first
};

// What adding one tag would gain: requests newly served their first choice, and requests
// newly served a tag in their first choice's language. A first choice that is a language alone
// ("de") is served by any tag of that language.
struct Gain {
  std::string tag;
  std::int64_t firstChoice = 0;
  std::int64_t language = 0;
};

struct Report {
  TallyTotals totals;
  std::size_t distinctHeaders = 0;
  std::vector<RefusedLine> refused;
  std::vector<RequestCount> served;  // by requests, most first; an empty name serves nothing
  std::vector<RequestCount> byRule;  // every rule of kRuleOrder, in that order
  std::vector<UnmetDemand> unmet;    // by requests, most first
  std::vector<Gain> next;            // by gain, best first, at most the asked number
  std::size_t candidates = 0;        // how many tags were tried
};

// The rules in the order the report lists them.
extern const std::vector<std::string> kRuleOrder;

// Returns the report on the tally's headers. Each candidate is tried by negotiating every
// distinct header again for the entity with that tag added; `top` bounds the list.
Report buildReport(const RequestTally& tally, const NegotiatorFactory& negotiators,
                   const std::vector<std::string>& candidates, std::size_t top);

// Returns the share `part` is of `whole`, 0 for an empty whole.
double shareOf(std::uint64_t part, std::uint64_t whole);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REPORT_H
