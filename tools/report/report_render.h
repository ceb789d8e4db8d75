// The report's renderers: aligned text, one JSON document, CSV tables and an HTML page.
#ifndef QUORVEL_TOOLS_REPORT_RENDER_H
#define QUORVEL_TOOLS_REPORT_RENDER_H

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "report/report.h"

namespace quorvel_tool {

// What the report was asked about, shown at its head.
struct ReportSubject {
  std::vector<std::string> available;
  std::vector<std::string> preferences;
  bool source = false;
  std::vector<std::string> inputs;
};

void writeReportText(std::ostream& out, const Report& report, const ReportSubject& subject);
nlohmann::ordered_json reportJson(const Report& report, const ReportSubject& subject);
void writeReportCsv(std::ostream& out, const Report& report, const ReportSubject& subject);
void writeReportHtml(std::ostream& out, const Report& report, const ReportSubject& subject);

namespace detail {

// The label the report shows for a rule's short name ("wildcard" is "*").
std::string ruleLabel(const std::string& rule);
// "40.5%": a share as a percentage with one decimal.
std::string percent(double share);
// The share rounded to six decimals, as the JSON and CSV forms hold it.
double roundedShare(double share);
// The text a served tag is shown as: the tag as shownText() has it, or "(none)" when nothing
// serves.
std::string servedLabel(const std::string& tag);
// "en_US 100, de_DE 20": what an unmet demand was served instead.
std::string servedInsteadText(const UnmetDemand& demand);
// Text from outside (an available tag as written, an input's name) as the text, CSV and HTML
// forms show it: escaped as the tool's messages escape what they echo.
std::string shownText(const std::string& text);
// The tags as shown, separated by blanks.
std::string shownList(const std::vector<std::string>& tags);

}  // namespace detail
}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REPORT_RENDER_H
