/*
 * Turns a finished Report and its ReportSubject into one ordered JSON document. reportJson() is
 * the entry point: it sets the top-level keys one after another and leaves the larger parts to
 * helpers that each return a Json value. Parts with nothing to describe become null or an empty
 * array, so a reader finds the same top-level keys in every report. Sentences are worded by the
 * detail functions the text form also uses, and no state is kept between calls.
 */
#include <algorithm>

#include "report/language_names.h"
#include "report/log_time.h"
#include "report/report_render.h"

namespace quorvel_tool {
namespace {

using Json = nlohmann::ordered_json;
using detail::digits;
using detail::roundedShare;

// Null stands for an empty tag, which the text form shows as "(none)". Both branches are spelled
// as Json because the conditional operator needs one common type.
Json tagOrNull(const std::string& tag) { return tag.empty() ? Json(nullptr) : Json(tag); }

// The share is taken of `whole`, so callers must pass the total that `requests` is part of: 1 of 3
// gives 0.333333.
Json requestsAndShare(std::uint64_t requests, std::uint64_t whole) {
  return {{"requests", requests}, {"share", roundedShare(shareOf(requests, whole))}};
}

// The classification of the summary, over all requests or over one period's.
void addLanguages(Json& object, const LanguageFigures& languages, std::uint64_t requests) {
  // The keys are added to the caller's object, after those it already holds. `requests` must be
  // the total that `languages` was counted over, or the shares mean nothing.
  object["servedInTheirLanguage"] = requestsAndShare(languages.inLanguage, requests);
  object["firstChoiceMet"] = requestsAndShare(languages.firstChoiceMet, requests);
  object["servedInAnotherLanguage"] = requestsAndShare(languages.otherLanguage, requests);
  object["namedNoLanguage"] = requestsAndShare(languages.noFirstChoice, requests);
}

Json summaryJson(const Report& report, const ReportSubject& subject) {
  Json summary;
  summary["requests"] = report.totals.requests;
  addLanguages(summary, report.languages, report.totals.requests);
  // Started as an array because a default Json is null: with no gains the loop adds nothing, and
  // the key must still hold [].
  Json first = Json::array();
  for (std::size_t i = 0; i < std::min(detail::kSummaryTranslations, report.byLanguage.size());
       ++i) {
    first.push_back(detail::translationSentence(report.byLanguage[i], digits));
  }
  summary["translateFirst"] = first;
  Json notes = Json::array();
  const std::string dominance = detail::dominanceSentence(report, subject, digits);
  if (!dominance.empty()) notes.push_back(dominance);
  summary["notes"] = notes;
  return summary;
}

Json inputsJson(const Report& report) {
  Json inputs = Json::array();
  for (const auto& input : report.inputs) {
    // The name goes in as it is, since the JSON serializer does its own escaping; the text form
    // passes it through shownText().
    inputs.push_back({{"name", input.name},
                      {"lines", input.lines},
                      {"requests", input.requests},
                      {"refusedLines", input.refusedLines},
                      {"refusedRequests", input.refusedRequests}});
  }
  return inputs;
}

Json periodJson(const TimeSpan& period) {
  if (!period.known) return nullptr;
  return {{"first", isoTime(period.first)},
          {"last", isoTime(period.last)},
          {"requests", period.requests}};
}

Json translateNextJson(const Report& report) {
  Json byLanguage = Json::array();
  for (const LanguageGain& group : report.byLanguage) {
    // Filled before the group's entry is built, because the entry takes a copy of it.
    Json choices = Json::array();
    for (const Gain& choice : group.choices) {
      choices.push_back({{"tag", choice.tag},
                         {"inTheirLanguage", choice.language},
                         {"firstChoice", choice.firstChoice},
                         {"firstChoiceOf", choice.firstChoiceOf}});
    }
    byLanguage.push_back({{"language", group.language},
                          {"name", languageName(group.language)},
                          {"inTheirLanguage", group.readers},
                          {"firstChoice", group.firstChoice},
                          {"text", detail::translationSentence(group, digits)},
                          {"choices", choices}});
  }
  Json gains = Json::array();
  // A flat list from report.next, apart from the groups above. The keys differ too: the `language`
  // figure that `choices` writes as "inTheirLanguage" keeps its own name here, and the tag's
  // language is under "tagLanguage".
  for (const auto& gain : report.next) {
    gains.push_back({{"tag", gain.tag},
                     {"tagLanguage", gain.tagLanguage},
                     {"firstChoice", gain.firstChoice},
                     {"language", gain.language},
                     {"firstChoiceOf", gain.firstChoiceOf}});
  }
  return {{"candidates", report.candidates}, {"byLanguage", byLanguage}, {"gains", gains}};
}

Json periodsJson(const Report& report) {
  // Null means that no period unit is set. A unit without any periods still gives an object, with
  // an empty `periods` array.
  if (report.periodUnit.empty()) return nullptr;
  Json periods = Json::array();
  for (const PeriodFigures& period : report.periods) {
    Json entry = {
        {"label", period.label}, {"start", isoTime(period.start)}, {"requests", period.requests}};
    // Shares here are of the period's own requests, not of the report's total, so small and large
    // periods can be compared: 5 of 20 gives 0.25.
    addLanguages(entry, period.languages, period.requests);
    Json first = Json::array();
    for (const RequestCount& choice : period.firstChoices) {
      first.push_back({{"tag", choice.name},
                       {"requests", choice.requests},
                       {"share", roundedShare(shareOf(choice.requests, period.requests))}});
    }
    entry["firstChoices"] = first;
    periods.push_back(entry);
  }
  return {{"unit", report.periodUnit}, {"periods", periods}};
}

}  // namespace

nlohmann::ordered_json reportJson(const Report& report, const ReportSubject& subject) {
  const std::uint64_t requests = report.totals.requests;
  // ordered_json keeps new keys in the order they are added, so the order of the statements below
  // is the order in the output.
  Json document;
  document["entity"] = {{"available", subject.available},
                        {"preferences", subject.preferences},
                        {"source", subject.source}};
  document["inputFormat"] = report.inputFormat;
  document["inputs"] = inputsJson(report);
  document["period"] = periodJson(report.period);
  document["summary"] = summaryJson(report, subject);
  document["totals"] = {{"linesRead", report.totals.linesRead},
                        {"requests", requests},
                        {"distinctHeaders", report.distinctHeaders},
                        {"distinctHeadersExact", report.distinctHeadersExact},
                        {"refusedLines", report.totals.refusedLines},
                        {"refusedRequests", report.totals.refusedRequests},
                        {"noHeaderLines", report.totals.noHeaderLines},
                        {"noHeaderRequests", report.totals.noHeaderRequests}};
  Json refused = Json::array();
  // This list can be shorter than totals.refusedLines; a reader who needs the full count must take
  // it from `totals`.
  for (const auto& line : report.refused) {
    refused.push_back({{"input", line.input},
                       {"line", line.line},
                       {"reason", line.reason},
                       {"requests", line.requests}});
  }
  document["refused"] = refused;
  Json served = Json::array();
  for (const auto& entry : report.served) {
    served.push_back({{"tag", tagOrNull(entry.name)},
                      {"language", tagOrNull(entry.language)},
                      {"requests", entry.requests},
                      {"share", roundedShare(shareOf(entry.requests, requests))}});
  }
  document["served"] = served;
  Json rules = Json::array();
  // Rules keep their short names here, such as "wildcard"; ruleLabel() is for display.
  for (const auto& entry : report.byRule) {
    rules.push_back({{"rule", entry.name},
                     {"requests", entry.requests},
                     {"share", roundedShare(shareOf(entry.requests, requests))}});
  }
  document["byRule"] = rules;
  // Starts with the request count and share, then gains `tags` and `text`. The object is written
  // even when the count is zero; `text` is then null.
  Json dominance = requestsAndShare(report.dominance.requests, requests);
  Json dominanceTags = Json::array();
  for (const auto& entry : report.dominance.tags) {
    dominanceTags.push_back({{"tag", entry.name}, {"requests", entry.requests}});
  }
  dominance["tags"] = dominanceTags;
  const std::string dominanceText = detail::dominanceSentence(report, subject, digits);
  dominance["text"] = dominanceText.empty() ? Json(nullptr) : Json(dominanceText);
  document["dominance"] = dominance;
  Json unmet = Json::array();
  for (const auto& demand : report.unmet) {
    Json instead = Json::array();
    for (const auto& entry : demand.servedInstead) {
      instead.push_back({{"tag", tagOrNull(entry.name)}, {"requests", entry.requests}});
    }
    unmet.push_back({{"firstChoice", demand.firstChoice},
                     {"language", tagOrNull(demand.language)},
                     {"requests", demand.requests},
                     {"share", roundedShare(shareOf(demand.requests, requests))},
                     {"servedInstead", instead}});
  }
  document["unmetDemand"] = unmet;
  document["translateNext"] = translateNextJson(report);
  document["byPeriod"] = periodsJson(report);
  return document;
}

}  // namespace quorvel_tool
