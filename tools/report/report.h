// The report on a site's traffic: what its visitors are served, by which rule, the demand it
// leaves unmet and which one added translation would serve the most of it.
#ifndef QUORVEL_TOOLS_REPORT_H
#define QUORVEL_TOOLS_REPORT_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "report/request_tally.h"

namespace quorvel_tool {

// What one header is served, as the report counts it.
struct HeaderOutcome {
  std::string served;       // as the site spells it; empty when nothing serves it
  std::string rule;         // the rule's short name ("exact", "language", ...)
  std::string firstChoice;  // registry form of the highest-weighted range; empty if none
  // The form the served tag is matched on (its registry form, or the site's own tag), which
  // first choices are compared with.
  std::string servedForm;
};

// Negotiates a well-formed header value for one entity. A negotiator is used by one thread at a
// time, so that it may keep what it reuses from one header to the next.
using Negotiator = std::function<HeaderOutcome(std::string_view header)>;
// Returns a negotiator for the entity with `addedTag` added to its available tags, or for the
// entity as it is when `addedTag` is empty. Called from one thread, once for each tag and each
// thread that negotiates.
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

// Negotiates each distinct header for the entity, and again for the entity with each
// candidate added, on a few threads of its own. Headers are handed over as they are first
// read, so that this work is done while the rest of the input is still being counted: the
// outcomes do not depend on how often a header comes.
class HeaderEvaluator {
 public:
  HeaderEvaluator(const NegotiatorFactory& negotiators, std::vector<std::string> candidates);
  ~HeaderEvaluator();
  HeaderEvaluator(const HeaderEvaluator&) = delete;
  HeaderEvaluator& operator=(const HeaderEvaluator&) = delete;

  // Queues a header; its text must not change afterwards (its count may).
  void add(const HeaderCount* header);
  // Waits until every queued header is evaluated. Throws what a negotiation threw.
  void finish();

  struct Evaluated {
    const HeaderCount* header = nullptr;
    HeaderOutcome outcome;
    // For each candidate: bit 0 set when the header would be served its first choice with the
    // candidate added, bit 1 when it would be served its first choice's language.
    std::vector<std::uint8_t> withCandidate;
  };
  // The evaluated headers in the order they were added; valid after finish().
  const std::deque<Evaluated>& evaluated() const { return evaluated_; }
  const std::vector<std::string>& candidates() const { return candidates_; }

 private:
  void work(std::vector<Negotiator>& negotiators);
  void evaluate(Evaluated& item, std::vector<Negotiator>& negotiators) const;

  std::vector<std::string> candidates_;
  // For each worker: the entity's negotiator, then one for each candidate.
  std::vector<std::vector<Negotiator>> negotiators_;
  std::deque<Evaluated> evaluated_;
  std::size_t next_ = 0;  // the first item not yet taken by a worker
  bool finishing_ = false;
  std::exception_ptr failure_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::thread> workers_;
};

// Returns the report on the tally's headers, as evaluated (after evaluator.finish()); `top`
// bounds the list of candidates.
Report buildReport(const RequestTally& tally, const HeaderEvaluator& evaluator, std::size_t top);

// The same for a tally read without an evaluator: its headers are evaluated here.
Report buildReport(const RequestTally& tally, const NegotiatorFactory& negotiators,
                   const std::vector<std::string>& candidates, std::size_t top);

// Returns the share `part` is of `whole`, 0 for an empty whole.
double shareOf(std::uint64_t part, std::uint64_t whole);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REPORT_H
