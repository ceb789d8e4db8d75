#include "report/report.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <unordered_map>

#include "quorvel400.h"
#include "report/registry_language.h"

namespace quorvel_tool {

const std::vector<std::string> kRuleOrder = {"exact",  "language",  "preference",     "wildcard",
                                             "source", "dominance", "header-ignored", "none"};

namespace {

// The served tags as the site spells them, each with its form.
using ServedForms = std::map<std::string, std::string>;

// Counts by name, most first. With `languages`, each name is a tag (or, through `forms`, a served
// tag as the site spells it) and is given its registry language.
std::vector<RequestCount> byRequests(const std::map<std::string, std::uint64_t>& counts,
                                     bool languages = false, const ServedForms* forms = nullptr) {
  std::vector<RequestCount> sorted;
  for (const auto& entry : counts) {
    std::string language;
    if (languages) {
      const auto form = forms != nullptr ? forms->find(entry.first) : ServedForms::const_iterator();
      language =
          registryLanguageOf(forms != nullptr && form != forms->end() ? form->second : entry.first);
    }
    sorted.push_back({entry.first, entry.second, language});
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const RequestCount& a, const RequestCount& b) {
    return a.requests > b.requests;
  });
  return sorted;
}

// The bits of HeaderEvaluator::Evaluated::withCandidate for an outcome.
int metBits(const HeaderOutcome& outcome) {
  return (servesFirstChoice(outcome.firstChoice, outcome.servedForm) ? 1 : 0) |
         (servedInLanguage(outcome.firstChoice, outcome.servedForm) ? 2 : 0);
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
    const auto found = place.emplace(gain.tagLanguage, groups.size());
    if (found.second) groups.emplace_back().language = gain.tagLanguage;
    LanguageGain& group = groups[found.first->second];
    group.choices.push_back(gain);
  }
  for (LanguageGain& group : groups) {
    std::stable_sort(group.choices.begin(), group.choices.end(), betterGain);
    group.readers = group.choices.front().language;
    group.firstChoice = group.choices.front().firstChoice;
    for (const Gain& gain : group.choices)
      group.firstChoice = std::max(group.firstChoice, gain.firstChoice);
  }
  std::stable_sort(groups.begin(), groups.end(), [](const LanguageGain& a, const LanguageGain& b) {
    if (a.readers != b.readers) return a.readers > b.readers;
    return a.firstChoice > b.firstChoice;
  });
  if (groups.size() > top) groups.resize(top);
  return groups;
}

void classify(LanguageFigures& figures, const HeaderOutcome& outcome, std::uint64_t requests) {
  if (outcome.firstChoice.empty()) {
    figures.noFirstChoice += requests;
    return;
  }
  const int met = metBits(outcome);
  ((met & 2) != 0 ? figures.inLanguage : figures.otherLanguage) += requests;
  if ((met & 1) != 0) figures.firstChoiceMet += requests;
}

void addPeriods(Report& report, const RequestTally& tally, const HeaderEvaluator& evaluator) {
  const PeriodUnit unit = *tally.periodUnit();
  static const char* const kUnits[] = {"day", "week", "month"};
  report.periodUnit = kUnits[static_cast<int>(unit)];
  std::unordered_map<const HeaderCount*, const HeaderOutcome*> outcomes;
  for (const auto& item : evaluator.evaluated()) outcomes[item.header] = &item.outcome;
  for (const auto& period : tally.periods()) {
    PeriodFigures figures;
    figures.start = period.first;
    figures.label = periodLabel(period.first, unit);
    std::map<std::string, std::uint64_t> firstChoices;
    for (const auto& header : period.second) {
      const HeaderOutcome& outcome = *outcomes.at(header.first);
      figures.requests += header.second;
      classify(figures.languages, outcome, header.second);
      if (!outcome.firstChoice.empty()) firstChoices[outcome.firstChoice] += header.second;
    }
    figures.firstChoices = byRequests(firstChoices, true);
    report.periods.push_back(std::move(figures));
  }
}

}  // namespace

double shareOf(std::uint64_t part, std::uint64_t whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

HeaderEvaluator::HeaderEvaluator(const NegotiatorFactory& negotiators,
                                 std::vector<std::string> candidates)
    : candidates_(std::move(candidates)) {
  const std::size_t threads =
      std::min<std::size_t>(std::max(1U, std::thread::hardware_concurrency()), 8);
  negotiators_.resize(threads);
  for (auto& own : negotiators_) {
    own.push_back(negotiators(std::string()));
    for (const auto& tag : candidates_) own.push_back(negotiators(tag));
  }
  for (auto& own : negotiators_) {
    try {
      workers_.emplace_back([this, &own] { work(own); });
    } catch (const std::system_error&) {
      // A limit on threads (ulimit -u, a container's pids limit): the workers started do the
      // work, or, when none could start, finish() does it on the caller's thread.
      break;
    }
  }
}

HeaderEvaluator::~HeaderEvaluator() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
    next_ = evaluated_.size();  // what is left is not wanted any more
  }
  wake_.notify_all();
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

void HeaderEvaluator::add(const HeaderCount* header) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    evaluated_.emplace_back().header = header;
  }
  wake_.notify_one();
}

void HeaderEvaluator::finish() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
  }
  wake_.notify_all();
  if (workers_.empty()) work(negotiators_.front());
  for (auto& worker : workers_) worker.join();
  workers_.clear();
  if (failure_) std::rethrow_exception(failure_);
}

void HeaderEvaluator::work(std::vector<Negotiator>& negotiators) {
  for (;;) {
    Evaluated* item = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return finishing_ || next_ < evaluated_.size(); });
      if (next_ == evaluated_.size()) return;  // finishing, and nothing is left
      item = &evaluated_[next_++];
    }
    try {
      evaluate(*item, negotiators);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      next_ = evaluated_.size();
      finishing_ = true;
      wake_.notify_all();
      return;
    }
  }
}

void HeaderEvaluator::evaluate(Evaluated& item, std::vector<Negotiator>& negotiators) const {
  const std::string& header = item.header->header;
  item.outcome = negotiators.front()(header);
  item.withCandidate.resize(candidates_.size());
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    item.withCandidate[i] = static_cast<std::uint8_t>(metBits(negotiators[i + 1](header)));
  }
}

Report buildReport(const RequestTally& tally, const HeaderEvaluator& evaluator, std::size_t top) {
  Report report;
  report.totals = tally.totals();
  report.refused = tally.refused();
  report.inputs = tally.inputs();
  report.distinctHeaders = evaluator.evaluated().size();

  const std::vector<std::string>& candidates = evaluator.candidates();
  std::map<std::string, std::uint64_t> served;
  std::map<std::string, std::uint64_t> rules;
  std::map<std::string, std::uint64_t> unmet;
  std::map<std::string, std::map<std::string, std::uint64_t>> unmetServed;
  std::map<std::string, std::uint64_t> firstChoices;
  std::map<std::string, std::uint64_t> dominance;
  ServedForms forms;
  std::vector<Gain> gains(candidates.size());
  LanguageFigures& languages = report.languages;
  for (const auto& item : evaluator.evaluated()) {
    const HeaderOutcome& outcome = item.outcome;
    const std::uint64_t requests = item.header->requests;
    served[outcome.served] += requests;
    forms.emplace(outcome.served, outcome.servedForm);
    rules[outcome.rule] += requests;
    if (outcome.rule == "dominance") {
      report.dominance.requests += requests;
      dominance[outcome.served] += requests;
    }
    const int before = metBits(outcome);
    classify(languages, outcome, requests);
    if (!outcome.firstChoice.empty()) {
      firstChoices[outcome.firstChoice] += requests;
      if ((before & 1) == 0) {
        unmet[outcome.firstChoice] += requests;
        unmetServed[outcome.firstChoice][outcome.served] += requests;
      }
    }
    // Request totals are held below 2^63 (RequestTally), so no gain can overflow.
    const auto weight = static_cast<std::int64_t>(requests);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const int after = item.withCandidate[i];
      gains[i].firstChoice += weight * ((after & 1) - (before & 1));
      gains[i].language += weight * (((after >> 1) & 1) - ((before >> 1) & 1));
    }
  }

  report.served = byRequests(served, true, &forms);
  for (const auto& rule : kRuleOrder) {
    const auto found = rules.find(rule);
    report.byRule.push_back({rule, found == rules.end() ? 0 : found->second, ""});
    if (found != rules.end()) rules.erase(found);
  }
  for (const auto& rule : rules) report.byRule.push_back({rule.first, rule.second, ""});
  for (const auto& demand : byRequests(unmet)) {
    report.unmet.push_back({demand.name, demand.requests,
                            byRequests(unmetServed[demand.name], true, &forms),
                            registryLanguageOf(demand.name)});
  }
  report.dominance.tags = byRequests(dominance, true, &forms);
  report.period = tally.period();
  if (tally.periodUnit()) addPeriods(report, tally, evaluator);

  report.candidates = candidates.size();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    gains[i].tag = candidates[i];
    gains[i].tagLanguage = registryLanguageOf(candidates[i]);
    const auto first = firstChoices.find(candidates[i]);
    if (first != firstChoices.end()) gains[i].firstChoiceOf = first->second;
  }
  gains.erase(
      std::remove_if(gains.begin(), gains.end(),
                     [](const Gain& gain) { return gain.firstChoice == 0 && gain.language == 0; }),
      gains.end());
  report.byLanguage = byLanguage(gains, top);
  std::stable_sort(gains.begin(), gains.end(), [](const Gain& a, const Gain& b) {
    if (a.firstChoice != b.firstChoice) return a.firstChoice > b.firstChoice;
    return a.language > b.language;
  });
  if (gains.size() > top) gains.resize(top);
  report.next = std::move(gains);
  return report;
}

Report buildReport(const RequestTally& tally, const NegotiatorFactory& negotiators,
                   const std::vector<std::string>& candidates, std::size_t top) {
  HeaderEvaluator evaluator(negotiators, candidates);
  for (const HeaderCount* header : tally.headers()) evaluator.add(header);
  evaluator.finish();
  return buildReport(tally, evaluator, top);
}

}  // namespace quorvel_tool
