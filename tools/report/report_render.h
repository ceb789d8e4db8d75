// The report's renderers: aligned text, one JSON document, CSV tables and an HTML page.
#ifndef QUORVEL_TOOLS_REPORT_RENDER_H
#define QUORVEL_TOOLS_REPORT_RENDER_H

#include <cstddef>
#include <cstdint>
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

// How many translations the summary names, and how many first choices the unmet-demand table
// of the text and HTML forms shows (the JSON and CSV forms hold every one).
constexpr std::size_t kSummaryTranslations = 3;
constexpr std::size_t kUnmetRowsShown = 10;

// The label the report shows for a rule's short name ("wildcard" is "*").
std::string ruleLabel(const std::string& rule);
// "40.5%": a share as a percentage with one decimal.
std::string percent(double share);
// The share rounded to six decimals, as the JSON and CSV forms hold it.
double roundedShare(double share);
// The text a served tag is shown as: the tag as shownText() has it, or "(none)" when nothing
// serves.
std::string servedLabel(const std::string& tag);
// Text from outside (an available tag as written, an input's name) as the text, CSV and HTML
// forms show it: escaped as the tool's messages escape what they echo.
std::string shownText(const std::string& text);
// The tags as shown, separated by blanks.
std::string shownList(const std::vector<std::string>& tags);

// How a form writes a count: the text form as digits ("10283"), the page with digit groups.
using CountText = std::string (*)(std::uint64_t);
std::string digits(std::uint64_t value);
// "+10283", "0", "-5", with the count written as `count` writes it and a minus for a loss.
std::string signedCount(std::int64_t value, CountText count, const char* minus = "-");
// "1 request", "12 requests".
std::string requestsText(std::uint64_t requests, CountText count);
// "en_US 100, de_DE 20": what an unmet demand was served instead, each tag and its count
// joined by `space` (the page keeps them on one line).
std::string servedInsteadText(const UnmetDemand& demand, CountText count, const char* space = " ");

// The answer for one language, in words: "Portuguese: +9682 requests in their language (pt_BR
// or pt_PT; pt_BR is the first choice of 9682)", or for a language whose readers are served in
// it already, what its best tags bring to their first choices ("French: 0 requests in their
// language, +40 their first choice (fr_CH, the first choice of 40)").
std::string translationSentence(const LanguageGain& gain, CountText count);

// What the registry's order decided, in words ("15.0% of requests named no language of the
// site and got de_DE, the first in the registry's order; give --prefer to choose."), or an
// empty string when it decided nothing.
std::string dominanceSentence(const Report& report, const ReportSubject& subject, CountText count);

// "access.log: 20000 lines, 211627 requests; 219 lines refused (2190 requests)".
std::string inputText(const InputFigures& input, CountText count);
// "2026-10-10 13:55:36 to 2026-10-16 23:59:01 UTC", or an empty string when the log had no times.
std::string periodText(const TimeSpan& period);

}  // namespace detail
}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REPORT_RENDER_H
