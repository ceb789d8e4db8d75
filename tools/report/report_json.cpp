#include "report/report_render.h"

namespace quorvel_tool {

nlohmann::ordered_json reportJson(const Report& report, const ReportSubject& subject) {
  using Json = nlohmann::ordered_json;
  using detail::roundedShare;
  const std::uint64_t requests = report.totals.requests;
  auto tagOrNull = [](const std::string& tag) { return tag.empty() ? Json(nullptr) : Json(tag); };

  Json document;
  document["entity"] = {{"available", subject.available},
                        {"preferences", subject.preferences},
                        {"source", subject.source}};
  document["inputs"] = subject.inputs;
  document["totals"] = {{"linesRead", report.totals.linesRead},
                        {"requests", requests},
                        {"distinctHeaders", report.distinctHeaders},
                        {"refusedLines", report.totals.refusedLines},
                        {"noHeaderLines", report.totals.noHeaderLines},
                        {"noHeaderRequests", report.totals.noHeaderRequests}};
  Json refused = Json::array();
  for (const auto& line : report.refused) {
    refused.push_back({{"input", line.input}, {"line", line.line}, {"reason", line.reason}});
  }
  document["refused"] = refused;
  Json served = Json::array();
  for (const auto& entry : report.served) {
    served.push_back({{"tag", tagOrNull(entry.name)},
                      {"requests", entry.requests},
                      {"share", roundedShare(shareOf(entry.requests, requests))}});
  }
  document["served"] = served;
  Json rules = Json::array();
  for (const auto& entry : report.byRule) {
    rules.push_back({{"rule", entry.name},
                     {"requests", entry.requests},
                     {"share", roundedShare(shareOf(entry.requests, requests))}});
  }
  document["byRule"] = rules;
  Json unmet = Json::array();
  for (const auto& demand : report.unmet) {
    Json instead = Json::array();
    for (const auto& entry : demand.servedInstead) {
      instead.push_back({{"tag", tagOrNull(entry.name)}, {"requests", entry.requests}});
    }
    unmet.push_back({{"firstChoice", demand.firstChoice},
                     {"requests", demand.requests},
                     {"share", roundedShare(shareOf(demand.requests, requests))},
                     {"servedInstead", instead}});
  }
  document["unmetDemand"] = unmet;
  Json gains = Json::array();
  for (const auto& gain : report.next) {
    gains.push_back(
        {{"tag", gain.tag}, {"firstChoice", gain.firstChoice}, {"language", gain.language}});
  }
  document["translateNext"] = {{"candidates", report.candidates}, {"gains", gains}};
  return document;
}

}  // namespace quorvel_tool
