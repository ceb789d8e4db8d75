// The report on a site's traffic: what its visitors are served, by which rule, the demand it
// leaves unmet and which one added translation would serve the most of it.
#ifndef QUORVEL_TOOLS_REPORT_H
#define QUORVEL_TOOLS_REPORT_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "report/header_evaluator.h"
#include "report/log_time.h"
#include "report/registry_language.h"
#include "report/request_tally.h"

namespace quorvel_tool {

struct RequestCount {
  std::string name;
  std::uint64_t requests = 0;
  // The language of `name` (languageOf) where `name` is a served tag or a first choice (served,
  // servedInstead, dominance, firstChoices); empty elsewhere, and for a tag without language
  // (SOURCE, a site's tag that is no language and region).
  std::string language = std::string();
};

// Requests whose first choice is not served them.
struct UnmetDemand {
  std::string firstChoice;
  std::uint64_t requests = 0;
  std::vector<RequestCount> servedInstead;  // by requests, most first
  std::string language = std::string();     // the first choice's language (languageOf)
};

// What adding one tag would gain: requests newly served their first choice (servesFirstChoice),
// and requests newly served a tag in their first choice's language (servedInLanguage),
// that is new readers in their language. Negative for a loss.
struct Gain {
  std::string tag;
  std::int64_t firstChoice = 0;
  std::int64_t language = 0;
  std::string tagLanguage = std::string();  // the tag's language (languageOf)
  std::uint64_t firstChoiceOf = 0;          // requests whose first choice is this tag exactly
};

// The candidates of one language, for "what to translate next" by language: what the
// best single tag of the language would bring to readers served outside their language today.
struct LanguageGain {
  std::string language;          // the language (languageOf of its tags)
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
  // Requests without a first choice: no header, "*" or a range ranked first that has no
  // registry form and is no language (and region) either, as x-klingon is; a range the registry
  // lacks such as es-419 is a first choice of its own (languageRegionForm). inLanguage +
  // otherLanguage + noFirstChoice is every request.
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
  // Distinct headers by meaning (the same ranges in registry form in the same order, whatever
  // their case, q-values, extensions and ranges without a form but the first).
  std::size_t distinctHeaders = 0;
  // False when the log had too many distinct meanings to keep them all in memory:
  // distinctHeaders is then a lower bound, the most held at once (every other figure stays
  // exact).
  bool distinctHeadersExact = true;
  std::vector<RefusedLine> refused;
  std::vector<RequestCount> served;  // by requests, most first; an empty name serves nothing
  std::vector<RequestCount> byRule;  // every rule of kRuleOrder, in that order
  std::vector<UnmetDemand> unmet;    // by requests, most first
  std::vector<Gain> next;            // by first-choice gain, best first, at most the asked number
  std::size_t candidates = 0;        // how many tags were tried
  // The candidates grouped by language, by `readers`, then `firstChoice`, best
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

// The report's figures, counted class by class as the tally hands the classes over (a ClassSink
// of it): the requests of each class added to what it is served, by which rule, whether its first
// choice is met, and what each candidate would change.
class ReportFigures {
 public:
  explicit ReportFigures(const HeaderEvaluator& evaluator);
  void absorb(const OutcomeClass& outcome);
  ClassSink sink() {
    return [this](const OutcomeClass& outcome) { absorb(outcome); };
  }

 private:
  friend Report buildReport(const RequestTally& tally, const ReportFigures& figures,
                            std::size_t top);

  struct Gains {
    std::int64_t firstChoice = 0;
    std::int64_t language = 0;
  };

  const HeaderEvaluator& evaluator_;
  std::map<std::uint32_t, std::uint64_t> served_;  // by served tag (a name, or kNone)
  std::map<std::uint32_t, std::uint32_t> formOf_;  // each served tag's form
  std::map<quorvel::Rule, std::uint64_t> rules_;
  std::map<std::uint32_t, std::map<std::uint32_t, std::uint64_t>> unmet_;  // first choice, served
  std::map<std::uint32_t, std::uint64_t> firstChoices_;
  std::map<std::uint32_t, std::uint64_t> dominance_;
  LanguageFigures languages_;
  std::vector<Gains> gains_;  // by candidate
};

// Returns the report on the tally's requests, as counted into `figures` (after tally.finish());
// `top` bounds the lists of candidates and languages.
Report buildReport(const RequestTally& tally, const ReportFigures& figures, std::size_t top);

// Returns the share `part` is of `whole`, 0 for an empty whole.
double shareOf(std::uint64_t part, std::uint64_t whole);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REPORT_H
