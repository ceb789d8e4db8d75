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

#include "report/log_time.h"
#include "report/registry_language.h"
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
  // The registry language of `name` (registryLanguageOf) where `name` is a served tag or a first
  // choice (served, servedInstead, dominance, firstChoices); empty elsewhere, and for a tag the
  // registry does not hold.
  std::string language = std::string();
};

// Requests whose first choice is not served them.
struct UnmetDemand {
  std::string firstChoice;
  std::uint64_t requests = 0;
  std::vector<RequestCount> servedInstead;  // by requests, most first
  std::string language = std::string();     // the first choice's registry language
};

// What adding one tag would gain: requests newly served their first choice (servesFirstChoice),
// and requests newly served a tag in their first choice's registry language (servedInLanguage),
// that is new readers in their language. Negative for a loss.
struct Gain {
  std::string tag;
  std::int64_t firstChoice = 0;
  std::int64_t language = 0;
  std::string tagLanguage = std::string();  // the tag's registry language
  std::uint64_t firstChoiceOf = 0;          // requests whose first choice is this tag exactly
};

// The candidates of one registry language, for "what to translate next" by language: what the
// best single tag of the language would bring to readers served outside their language today.
struct LanguageGain {
  std::string language;          // the registry language (registryLanguageOf of its tags)
  std::int64_t readers = 0;      // the largest `language` gain among its tags
  std::int64_t firstChoice = 0;  // the largest `firstChoice` gain among its tags
  // The language's candidates that gain anything, by `language` gain, then `firstChoice`
  // gain, then registry order: the regional choices, each with its first-choice count.
  std::vector<Gain> choices;
};

// How the requests' first choices were met, in the registry's languages.
struct LanguageFigures {
  // Requests served a tag in their first choice's language (servedInLanguage), the first choice
  // itself included.
  std::uint64_t inLanguage = 0;
  // Of those, requests served their first choice (servesFirstChoice).
  std::uint64_t firstChoiceMet = 0;
  // Requests with a first choice served a tag outside its language, SOURCE, or nothing.
  std::uint64_t otherLanguage = 0;
  // Requests without a first choice: no header, "*" or a range without registry form ranked
  // first. inLanguage + otherLanguage + noFirstChoice is every request.
  std::uint64_t noFirstChoice = 0;
};

// Requests whose tag the registry's order chose (rule "dominance"): their header named no
// language the site serves, and no preference of the site served them.
struct DominanceFigures {
  std::uint64_t requests = 0;
  std::vector<RequestCount> tags;  // the tags it gave, by requests, most first
};

// One period of --by day|week|month.
struct PeriodFigures {
  // "2026-10-10" for a day, "2026-W41" for an ISO 8601 week (Monday to Sunday), "2026-10" for a
  // month, all in UTC.
  std::string label;
  std::int64_t start = 0;  // its first second (seconds since 1970, UTC)
  std::uint64_t requests = 0;
  LanguageFigures languages;               // the report's classification, within the period
  std::vector<RequestCount> firstChoices;  // requests by first choice, most first
};

struct Report {
  TallyTotals totals;
  std::size_t distinctHeaders = 0;
  std::vector<RefusedLine> refused;
  std::vector<RequestCount> served;  // by requests, most first; an empty name serves nothing
  std::vector<RequestCount> byRule;  // every rule of kRuleOrder, in that order
  std::vector<UnmetDemand> unmet;    // by requests, most first
  std::vector<Gain> next;            // by first-choice gain, best first, at most the asked number
  std::size_t candidates = 0;        // how many tags were tried
  // The candidates grouped by registry language, by `readers`, then `firstChoice`, best
  // first; languages that gain nothing are left out; at most the asked number of languages.
  std::vector<LanguageGain> byLanguage;
  LanguageFigures languages;
  DominanceFigures dominance;
  std::string inputFormat = "plain";  // as --input-format named it
  std::vector<InputFigures> inputs;   // in the order read
  TimeSpan period;
  std::string periodUnit;              // "day", "week" or "month" with --by; empty without
  std::vector<PeriodFigures> periods;  // with --by: the periods with counted requests, in order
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
