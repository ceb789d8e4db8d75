#include "report/report.h"

#include <algorithm>
#include <map>

#include "quorvel400.h"

namespace quorvel_tool {

const std::vector<std::string> kRuleOrder = {"exact",  "language",  "preference",     "wildcard",
                                             "source", "dominance", "header-ignored", "none"};

namespace {

// The language subtag of a registry form: "zh" for zh_TW. The registry itself also keeps zh_TW
// as a language of its own, but a visitor asking for "zh" is served Chinese by either.
std::string languageOf(const std::string& tag) {
  if (tag == quorvel400::SOURCE) return {};
  return tag.substr(0, tag.find('_'));
}

bool servesLanguage(const HeaderOutcome& outcome) {
  const std::string wanted = languageOf(outcome.firstChoice);
  return !wanted.empty() && languageOf(outcome.servedForm) == wanted;
}

// A first choice that is a language alone ("de") is met by any tag of that language.
bool servesFirstChoice(const HeaderOutcome& outcome) {
  if (outcome.firstChoice.empty()) return false;
  if (outcome.servedForm == outcome.firstChoice) return true;
  return outcome.firstChoice.find('_') == std::string::npos && servesLanguage(outcome);
}

std::vector<RequestCount> byRequests(const std::map<std::string, std::uint64_t>& counts) {
  std::vector<RequestCount> sorted;
  for (const auto& entry : counts) sorted.push_back({entry.first, entry.second});
  std::stable_sort(sorted.begin(), sorted.end(), [](const RequestCount& a, const RequestCount& b) {
    return a.requests > b.requests;
  });
  return sorted;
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
  for (auto& own : negotiators_) workers_.emplace_back([this, &own] { work(own); });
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
    const HeaderOutcome outcome = negotiators[i + 1](header);
    item.withCandidate[i] = static_cast<std::uint8_t>((servesFirstChoice(outcome) ? 1 : 0) |
                                                      (servesLanguage(outcome) ? 2 : 0));
  }
}

Report buildReport(const RequestTally& tally, const HeaderEvaluator& evaluator, std::size_t top) {
  Report report;
  report.totals = tally.totals();
  report.refused = tally.refused();
  report.distinctHeaders = evaluator.evaluated().size();

  const std::vector<std::string>& candidates = evaluator.candidates();
  std::map<std::string, std::uint64_t> served;
  std::map<std::string, std::uint64_t> rules;
  std::map<std::string, std::uint64_t> unmet;
  std::map<std::string, std::map<std::string, std::uint64_t>> unmetServed;
  std::vector<Gain> gains(candidates.size());
  for (const auto& item : evaluator.evaluated()) {
    const HeaderOutcome& outcome = item.outcome;
    const std::uint64_t requests = item.header->requests;
    served[outcome.served] += requests;
    rules[outcome.rule] += requests;
    if (!outcome.firstChoice.empty() && !servesFirstChoice(outcome)) {
      unmet[outcome.firstChoice] += requests;
      unmetServed[outcome.firstChoice][outcome.served] += requests;
    }
    const int before = (servesFirstChoice(outcome) ? 1 : 0) + (servesLanguage(outcome) ? 2 : 0);
    const auto weight = static_cast<std::int64_t>(requests);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const int after = item.withCandidate[i];
      gains[i].firstChoice += weight * ((after & 1) - (before & 1));
      gains[i].language += weight * (((after >> 1) & 1) - ((before >> 1) & 1));
    }
  }

  report.served = byRequests(served);
  for (const auto& rule : kRuleOrder) {
    const auto found = rules.find(rule);
    report.byRule.push_back({rule, found == rules.end() ? 0 : found->second});
    if (found != rules.end()) rules.erase(found);
  }
  for (const auto& rule : rules) report.byRule.push_back({rule.first, rule.second});
  for (const auto& demand : byRequests(unmet)) {
    report.unmet.push_back({demand.name, demand.requests, byRequests(unmetServed[demand.name])});
  }

  report.candidates = candidates.size();
  for (std::size_t i = 0; i < candidates.size(); ++i) gains[i].tag = candidates[i];
  gains.erase(
      std::remove_if(gains.begin(), gains.end(),
                     [](const Gain& gain) { return gain.firstChoice == 0 && gain.language == 0; }),
      gains.end());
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
