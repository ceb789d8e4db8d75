/*
 * Turns a tally of Accept-Language headers into a traffic report, counting requests rather than
 * distinct headers. buildReport first negotiates each header for the entity as it is, which fills
 * the served, rule and unmet tables and sets a baseline of satisfied requests. gainsOf then
 * repeats the negotiation once per candidate tag on several threads, and each gain is the
 * difference from that baseline. The negotiator factory is therefore called concurrently, while
 * the tally is only read.
 */
#include "report.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "quorvel400.h"

namespace quorvel_tool {

// The names must match the rule names in the outcomes; a rule missing from this list is still
// reported, after the listed ones.
const std::vector<std::string> kRuleOrder = {"exact",  "language",  "preference",     "wildcard",
                                             "source", "dominance", "header-ignored", "none"};

namespace {

struct Negotiated {
  // Not owned: it points to a header handed out by the tally, which has to stay alive while this
  // is used.
  const HeaderCount* header;
  HeaderOutcome outcome;
};

// The language subtag of a registry form: "zh" for zh_TW. The registry itself also keeps zh_TW
// as a language of its own, but a visitor asking for "zh" is served Chinese by either.
std::string languageOf(const std::string& tag) {
  // SOURCE is not a language, so being served it never counts as being served in the wanted
  // language.
  if (tag == quorvel400::SOURCE) return {};
  return tag.substr(0, tag.find('_'));
}

// Requests served their first choice, and requests served in their first choice's language.
struct Satisfied {
  // The two counts overlap: zh_TW served for zh_TW adds to both, while zh_CN served for zh_TW adds
  // to language alone.
  std::uint64_t firstChoice = 0;
  std::uint64_t language = 0;
};

bool servesLanguage(const HeaderOutcome& outcome) {
  const std::string wanted = languageOf(outcome.firstChoice);
  // Without the test for empty, a header with no first choice that is served nothing would compare
  // equal and count as satisfied.
  return !wanted.empty() && languageOf(outcome.served) == wanted;
}

// A first choice that is a language alone ("de") is met by any tag of that language.
bool servesFirstChoice(const HeaderOutcome& outcome) {
  if (outcome.firstChoice.empty()) return false;
  if (outcome.served == outcome.firstChoice) return true;
  // The relaxation works one way: de_AT satisfies a wish for de, but de does not satisfy a wish
  // for de_AT.
  return outcome.firstChoice.find('_') == std::string::npos && servesLanguage(outcome);
}

void addSatisfied(const HeaderOutcome& outcome, std::uint64_t requests, Satisfied& satisfied) {
  if (servesFirstChoice(outcome)) satisfied.firstChoice += requests;
  if (servesLanguage(outcome)) satisfied.language += requests;
}

std::vector<RequestCount> byRequests(const std::map<std::string, std::uint64_t>& counts) {
  std::vector<RequestCount> sorted;
  for (const auto& entry : counts) sorted.push_back({entry.first, entry.second});
  // The map yields names in ascending order and the sort is stable, so equal counts stay sorted by
  // name and the output is repeatable.
  std::stable_sort(sorted.begin(), sorted.end(), [](const RequestCount& a, const RequestCount& b) {
    return a.requests > b.requests;
  });
  return sorted;
}

Gain gainOf(const std::string& tag, const std::vector<Negotiated>& current, const Satisfied& before,
            const NegotiatorFactory& negotiators) {
  const Negotiator negotiate = negotiators(tag);
  Satisfied after;
  for (const auto& entry : current) {
    addSatisfied(negotiate(entry.header->ranges), entry.header->requests, after);
  }
  Gain gain;
  gain.tag = tag;
  // Converted to signed before subtracting, because an added tag can also lose requests: 10 before
  // and 7 after must give -3, not a huge unsigned number.
  gain.firstChoice =
      static_cast<std::int64_t>(after.firstChoice) - static_cast<std::int64_t>(before.firstChoice);
  gain.language =
      static_cast<std::int64_t>(after.language) - static_cast<std::int64_t>(before.language);
  return gain;
}

// Tries every candidate, spread over a few threads: each one negotiates every header again.
std::vector<Gain> gainsOf(const std::vector<std::string>& candidates,
                          const std::vector<Negotiated>& current, const Satisfied& before,
                          const NegotiatorFactory& negotiators) {
  // Sized in advance so that each thread writes only the slots whose index it drew. This needs no
  // lock, and the results keep the order of the candidates whichever thread finishes first.
  std::vector<Gain> gains(candidates.size());
  std::atomic<std::size_t> nextCandidate{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto work = [&]() {
    try {
      for (std::size_t i = nextCandidate++; i < candidates.size(); i = nextCandidate++) {
        gains[i] = gainOf(candidates[i], current, before, negotiators);
      }
    } catch (...) {
      // An exception leaving a thread function would end the program, so the first one is kept for
      // the caller. Moving the counter to the end stops the other threads from drawing new
      // candidates; those already begun run to completion.
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
      nextCandidate = candidates.size();
    }
  };
  // hardware_concurrency may return 0 when the number is unknown, hence the minimum of 1. Three
  // candidates use at most three threads, and none gives 0, where the call to work below returns
  // at once.
  const std::size_t threads = std::min<std::size_t>(
      {std::max(1U, std::thread::hardware_concurrency()), 8, candidates.size()});
  std::vector<std::thread> workers;
  // Starts at 1 because the calling thread takes a share itself: four threads means three workers.
  for (std::size_t i = 1; i < threads; ++i) workers.emplace_back(work);
  work();
  for (auto& worker : workers) worker.join();
  // Read without the mutex, which is sound only after every worker has been joined.
  if (failure) std::rethrow_exception(failure);
  return gains;
}

}  // namespace

double shareOf(std::uint64_t part, std::uint64_t whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

Report buildReport(const RequestTally& tally, const NegotiatorFactory& negotiators,
                   const std::vector<std::string>& candidates, std::size_t top) {
  Report report;
  report.totals = tally.totals();
  report.refused = tally.refused();
  const std::vector<const HeaderCount*> headers = tally.headers();
  report.distinctHeaders = headers.size();

  const Negotiator negotiate = negotiators(std::string());
  std::vector<Negotiated> current;
  current.reserve(headers.size());
  std::map<std::string, std::uint64_t> served;
  std::map<std::string, std::uint64_t> rules;
  std::map<std::string, std::uint64_t> unmet;
  std::map<std::string, std::map<std::string, std::uint64_t>> unmetServed;
  Satisfied before;
  for (const HeaderCount* header : headers) {
    HeaderOutcome outcome = negotiate(header->ranges);
    served[outcome.served] += header->requests;
    rules[outcome.rule] += header->requests;
    // Headers without a first choice express no demand that could be unmet, so they are left out
    // here but still count in served and rules.
    if (!outcome.firstChoice.empty() && !servesFirstChoice(outcome)) {
      unmet[outcome.firstChoice] += header->requests;
      unmetServed[outcome.firstChoice][outcome.served] += header->requests;
    }
    addSatisfied(outcome, header->requests, before);
    // The outcome is moved away, so this has to come after every use of it in the loop.
    current.push_back({header, std::move(outcome)});
  }

  report.served = byRequests(served);
  for (const auto& rule : kRuleOrder) {
    const auto found = rules.find(rule);
    report.byRule.push_back({rule, found == rules.end() ? 0 : found->second});
    // Listed rules are removed once reported, with 0 requests if unused, so what remains in the
    // map is exactly the unlisted ones appended below.
    if (found != rules.end()) rules.erase(found);
  }
  for (const auto& rule : rules) report.byRule.push_back({rule.first, rule.second});
  for (const auto& demand : byRequests(unmet)) {
    report.unmet.push_back({demand.name, demand.requests, byRequests(unmetServed[demand.name])});
  }

  report.candidates = candidates.size();
  std::vector<Gain> gains = gainsOf(candidates, current, before, negotiators);
  // Only candidates that change neither count are dropped; one with a loss stays and sorts by its
  // value.
  gains.erase(
      std::remove_if(gains.begin(), gains.end(),
                     [](const Gain& gain) { return gain.firstChoice == 0 && gain.language == 0; }),
      gains.end());
  std::stable_sort(gains.begin(), gains.end(), [](const Gain& a, const Gain& b) {
    if (a.firstChoice != b.firstChoice) return a.firstChoice > b.firstChoice;
    return a.language > b.language;
  });
  // Cut after sorting, so the best remain; report.candidates still counts all that were tried.
  if (gains.size() > top) gains.resize(top);
  report.next = std::move(gains);
  return report;
}

}  // namespace quorvel_tool
