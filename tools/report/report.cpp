/*
 * Collects classified outcomes into counters and turns them into the finished report.
 * ReportFigures::absorb() takes one outcome class at a time and adds its requests to maps keyed by
 * name ids and to one gain slot per candidate. buildReport() then reads those counters together
 * with the tally, resolves ids to names, and sorts and cuts the lists. Outcomes must be absorbed
 * before the report is built, since it takes the figures as they stand. Sorting ties fall back on
 * names or on candidate order.
 */
#include "report/report.h"

#include <algorithm>

#include "quorvel400.h"
#include "report/registry_language.h"

namespace quorvel_tool {

// buildReport() matches these with quorvel::ruleName() and lists each one, with 0 when it never
// applied. Requests under a rule name not listed here would not appear in byRule.
const std::vector<std::string> kRuleOrder = {"exact",  "language",  "preference",     "wildcard",
                                             "source", "dominance", "header-ignored", "none"};

namespace {

constexpr std::uint32_t kNone = OutcomeClass::kNone;

// Counts by name, most first (ties by name, so that the order does not depend on when a name was
// met), each with its name's id. With `forms`, the names are served tags, given the registry
// language of their form; with `languages` alone, the names are forms, given their own.
std::vector<std::pair<std::uint32_t, RequestCount>> sortedCounts(
    const HeaderEvaluator& evaluator, const std::map<std::uint32_t, std::uint64_t>& counts,
    bool languages, const std::map<std::uint32_t, std::uint32_t>* forms) {
  std::vector<std::pair<std::uint32_t, RequestCount>> sorted;
  for (const auto& entry : counts) {
    const std::string name = entry.first == kNone ? std::string() : evaluator.name(entry.first);
    std::string language;
    if (languages && entry.first != kNone) {
      std::uint32_t form = entry.first;
      if (forms != nullptr) {
        // A served tag's language is taken from its form, not from the tag itself; without a form
        // the language stays empty.
        const auto found = forms->find(entry.first);
        form = found == forms->end() ? kNone : found->second;
      }
      if (form != kNone) language = languageOf(evaluator.name(form));
    }
    sorted.push_back({entry.first, {name, entry.second, language}});
  }
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    if (a.second.requests != b.second.requests) return a.second.requests > b.second.requests;
    return a.second.name < b.second.name;
  });
  return sorted;
}

std::vector<RequestCount> byRequests(
    const HeaderEvaluator& evaluator, const std::map<std::uint32_t, std::uint64_t>& counts,
    bool languages, const std::map<std::uint32_t, std::uint32_t>* forms = nullptr) {
  std::vector<RequestCount> sorted;
  for (auto& entry : sortedCounts(evaluator, counts, languages, forms)) {
    sorted.push_back(std::move(entry.second));
  }
  return sorted;
}

bool betterGain(const Gain& a, const Gain& b) {
  if (a.language != b.language) return a.language > b.language;
  return a.firstChoice > b.firstChoice;
}

// Groups the gains (in registry order) by their tag's registry language.
std::vector<LanguageGain> byLanguage(const std::vector<Gain>& gains, std::size_t top) {
  std::vector<LanguageGain> groups;
  std::map<std::string, std::size_t> place;
  for (const Gain& gain : gains) {
    // The index is used only if the language is new; otherwise emplace() changes nothing and
    // returns the group's existing place.
    const auto found = place.emplace(gain.tagLanguage, groups.size());
    if (found.second) groups.emplace_back().language = gain.tagLanguage;
    groups[found.first->second].choices.push_back(gain);
  }
  for (LanguageGain& group : groups) {
    std::stable_sort(group.choices.begin(), group.choices.end(), betterGain);
    group.readers = group.choices.front().language;
    group.firstChoice = group.choices.front().firstChoice;
    for (const Gain& gain : group.choices) {
      // The best first-choice gain may belong to another tag than the best language gain: with (5,
      // 1) and (4, 3) as language and first choice, the group shows 5 and 3.
      group.firstChoice = std::max(group.firstChoice, gain.firstChoice);
    }
  }
  std::stable_sort(groups.begin(), groups.end(), [](const LanguageGain& a, const LanguageGain& b) {
    if (a.readers != b.readers) return a.readers > b.readers;
    return a.firstChoice > b.firstChoice;
  });
  // Cuts whole groups; a group that stays keeps all its choices.
  if (groups.size() > top) groups.resize(top);
  return groups;
}

// Each request goes into one of noFirstChoice, inLanguage or otherLanguage, so these add up to the
// total. firstChoiceMet is counted besides them, not as a fourth part.
void classify(LanguageFigures& figures, std::uint32_t firstChoice, std::uint8_t met,
              std::uint64_t requests) {
  if (firstChoice == kNone) {
    figures.noFirstChoice += requests;
    return;
  }
  ((met & kInLanguage) != 0 ? figures.inLanguage : figures.otherLanguage) += requests;
  if ((met & kFirstChoiceMet) != 0) figures.firstChoiceMet += requests;
}

}  // namespace

double shareOf(std::uint64_t part, std::uint64_t whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

ReportFigures::ReportFigures(const HeaderEvaluator& evaluator)
    : evaluator_(evaluator), gains_(evaluator.candidates().size()) {}

void ReportFigures::absorb(const OutcomeClass& outcome) {
  const std::uint64_t requests = outcome.requests;
  // A class without requests would otherwise leave entries of 0 in the maps, which the report
  // would list.
  if (requests == 0) return;
  served_[outcome.served] += requests;
  if (outcome.served != kNone) formOf_[outcome.served] = outcome.servedForm;
  rules_[outcome.rule] += requests;
  if (outcome.rule == quorvel::Rule::kDominance) dominance_[outcome.served] += requests;
  classify(languages_, outcome.firstChoice, outcome.met, requests);
  if (outcome.firstChoice != kNone) {
    firstChoices_[outcome.firstChoice] += requests;
    if ((outcome.met & kFirstChoiceMet) == 0)
      unmet_[outcome.firstChoice][outcome.served] += requests;
  }
  // Request totals are held below 2^63 (RequestTally), so no gain can overflow.
  const auto weight = static_cast<std::int64_t>(requests);
  const auto bit = [](std::uint8_t met, std::uint8_t flag) { return (met & flag) != 0 ? 1 : 0; };
  for (const auto& change : outcome.changes) {
    Gains& gain = gains_[change.first];
    // The change in a flag is 1, 0 or -1 per request, so a candidate can also lose. With 40
    // requests in language but their first choice unmet, a change that has both flags adds 40 * (1
    // - 0) = 40 here and 40 * (1 - 1) = 0 below.
    gain.firstChoice +=
        weight * (bit(change.second, kFirstChoiceMet) - bit(outcome.met, kFirstChoiceMet));
    gain.language += weight * (bit(change.second, kInLanguage) - bit(outcome.met, kInLanguage));
  }
}

Report buildReport(const RequestTally& tally, const ReportFigures& figures, std::size_t top) {
  const HeaderEvaluator& evaluator = figures.evaluator_;
  Report report;
  report.totals = tally.totals();
  report.refused = tally.refused();
  report.inputs = tally.inputs();
  report.distinctHeaders = tally.distinctHeaders();
  report.distinctHeadersExact = tally.distinctHeadersExact();
  report.languages = figures.languages_;

  report.served = byRequests(evaluator, figures.served_, true, &figures.formOf_);
  for (const auto& rule : kRuleOrder) {
    std::uint64_t requests = 0;
    // Adds up every rule of this name, should several share it.
    for (const auto& counted : figures.rules_) {
      if (quorvel::ruleName(counted.first) == rule) requests += counted.second;
    }
    report.byRule.push_back({rule, requests, ""});
  }
  // Totals per first choice give the order; the ids kept by sortedCounts() then lead back to the
  // served tags behind each total.
  std::map<std::uint32_t, std::uint64_t> unmet;
  for (const auto& demand : figures.unmet_) {
    for (const auto& served : demand.second) unmet[demand.first] += served.second;
  }
  for (const auto& demand : sortedCounts(evaluator, unmet, true, nullptr)) {
    report.unmet.push_back(
        {demand.second.name, demand.second.requests,
         byRequests(evaluator, figures.unmet_.at(demand.first), true, &figures.formOf_),
         demand.second.language});
  }
  report.dominance.tags = byRequests(evaluator, figures.dominance_, true, &figures.formOf_);
  for (const auto& tag : report.dominance.tags) report.dominance.requests += tag.requests;
  report.period = tally.period();

  const std::vector<std::string>& candidates = evaluator.candidates();
  // Keyed by name, since candidates are known by name here and first choices by id.
  std::map<std::string, std::uint64_t> firstChoiceOf;
  for (const auto& first : figures.firstChoices_) {
    firstChoiceOf[evaluator.name(first.first)] += first.second;
  }
  std::vector<Gain> gains;
  report.candidates = candidates.size();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const ReportFigures::Gains& counted = figures.gains_[i];
    // Drops a candidate whose gains are both 0, while a loss in either is kept. report.candidates
    // still counts them all.
    if (counted.firstChoice == 0 && counted.language == 0) continue;
    Gain gain;
    gain.tag = candidates[i];
    gain.firstChoice = counted.firstChoice;
    gain.language = counted.language;
    gain.tagLanguage = languageOf(candidates[i]);
    const auto first = firstChoiceOf.find(candidates[i]);
    if (first != firstChoiceOf.end()) gain.firstChoiceOf = first->second;
    gains.push_back(std::move(gain));
  }
  // Must come before the sort and the cut below: it needs all gains, still in candidate order,
  // which settles its ties.
  report.byLanguage = byLanguage(gains, top);
  // First choice decides here and language second, the reverse of betterGain().
  std::stable_sort(gains.begin(), gains.end(), [](const Gain& a, const Gain& b) {
    if (a.firstChoice != b.firstChoice) return a.firstChoice > b.firstChoice;
    return a.language > b.language;
  });
  if (gains.size() > top) gains.resize(top);
  report.next = std::move(gains);

  if (tally.periodUnit()) {
    const PeriodUnit unit = *tally.periodUnit();
    // Indexed by the enum's value, so the order must be that of PeriodUnit.
    static const char* const kUnits[] = {"day", "week", "month"};
    report.periodUnit = kUnits[static_cast<int>(unit)];
    for (const auto& counted : tally.periods()) {
      const PeriodCount& count = counted.second;
      PeriodFigures period;
      period.start = counted.first;
      period.label = periodLabel(counted.first, unit);
      period.requests = count.requests;
      period.languages.inLanguage = count.inLanguage;
      period.languages.firstChoiceMet = count.firstChoiceMet;
      period.languages.noFirstChoice = count.noFirstChoice;
      // The remainder of the three-way split that classify() makes: of 100 requests, 10 without a
      // first choice and 70 in language leave 20.
      period.languages.otherLanguage = count.requests - count.noFirstChoice - count.inLanguage;
      const std::map<std::uint32_t, std::uint64_t> firstChoices(count.firstChoices.begin(),
                                                                count.firstChoices.end());
      // No forms are passed, because first choices take the language of their own name.
      period.firstChoices = byRequests(evaluator, firstChoices, true);
      report.periods.push_back(std::move(period));
    }
  }
  return report;
}

}  // namespace quorvel_tool
