/*
 * Prints the report as aligned plain text. writeReportText() calls the section printers in a fixed
 * order, and each reads the Report without changing it. Tabular sections fill a TextTable row by
 * row and print it afterwards, as column widths are known only once all rows are in. Sentences
 * come from the detail functions the JSON form also uses. Some sections without data print one
 * explaining line, others nothing.
 */
#include <algorithm>
#include <cstddef>

#include "report/report_render.h"

namespace quorvel_tool {
namespace {

using detail::digits;
using detail::percent;

// A table printed with its columns aligned: the first column to the left, the others to the
// right, as numbers are; a last column marked `ragged` is left-aligned and not padded. A line
// of its own (a group's heading) may stand between rows; it takes no part in the alignment.
class TextTable {
 public:
  // `indent` applies to rows of cells only; a line from addLine() is printed after two blanks
  // whatever its value.
  explicit TextTable(std::vector<std::string> heading, bool raggedLast = false,
                     std::size_t indent = 2)
      : raggedLast_(raggedLast), indent_(indent) {
    // The heading is an ordinary first row, so it counts towards the widths and is printed like
    // the rest. printSummary() and printTotals() rely on this to pass their first figure as the
    // heading.
    rows_.push_back({std::move(heading), {}});
  }
  void add(std::vector<std::string> row) { rows_.push_back({std::move(row), {}}); }
  // Empty cells mark this row as a line of its own; print() tells the two kinds apart by that
  // alone.
  void addLine(std::string line) { rows_.push_back({{}, std::move(line)}); }

  void print(std::ostream& out) const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
      // Rows may differ in length: `widths` grows to the longest one, and its new entries start at
      // zero.
      widths.resize(std::max(widths.size(), row.cells.size()));
      for (std::size_t i = 0; i < row.cells.size(); ++i) {
        widths[i] = std::max(widths[i], row.cells[i].size());
      }
    }
    for (const auto& row : rows_) {
      if (row.cells.empty()) {
        out << "  " << row.line << '\n';
        continue;
      }
      std::string line(indent_, ' ');
      for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const std::string& cell = row.cells[i];
        // The subtraction can't wrap below zero, since the first pass made each width at least as
        // large as every cell in its column.
        const std::string padding(widths[i] - cell.size(), ' ');
        if (i > 0) line += "  ";
        const bool last = i + 1 == row.cells.size();
        // A left-aligned last cell gets no padding after it, so its line isn't filled up with
        // blanks.
        if (i == 0 || (last && raggedLast_)) {
          line += cell + (last ? "" : padding);
        } else {
          line += padding + cell;
        }
      }
      out << line << '\n';
    }
  }

 private:
  struct Row {
    std::vector<std::string> cells;  // none for a line of its own
    std::string line;
  };
  bool raggedLast_;
  std::size_t indent_;
  std::vector<Row> rows_;
};

// A section of requests by name: each name's label, its requests and their share.
void printCounts(std::ostream& out, const char* title, const char* column,
                 const std::vector<RequestCount>& counts, std::uint64_t requests,
                 std::string (*label)(const std::string&)) {
  out << '\n' << title << '\n';
  // `label` turns the stored name into the shown one, which lets the served tags and the rules
  // share this layout.
  TextTable table({column, "requests", "share"});
  for (const auto& entry : counts) {
    table.add(
        {label(entry.name), digits(entry.requests), percent(shareOf(entry.requests, requests))});
  }
  table.print(out);
}

// Signed gains use the plain "-" that signedCount() takes by default: 12 gives "+12" and 0 gives
// "0".
std::string signedDigits(std::int64_t value) { return detail::signedCount(value, digits); }

// The first lines: what was asked about, of which inputs, over which time.
void printSubject(std::ostream& out, const Report& report, const ReportSubject& subject) {
  out << "Entity: " << detail::shownList(subject.available) << (subject.source ? " SOURCE" : "");
  if (!subject.preferences.empty()) {
    out << " (preferring " << detail::shownList(subject.preferences) << ")";
  }
  out << '\n';
  for (const auto& input : report.inputs) {
    out << "Input" << (report.inputFormat == "plain" ? "" : " (" + report.inputFormat + ")") << ": "
        << detail::inputText(input, digits) << '\n';
  }
  const std::string period = detail::periodText(report.period);
  if (!period.empty()) {
    out << "Period: " << period;
    // The period can rest on fewer requests than the report counts; then the line says how many it
    // covers.
    if (report.period.requests < report.totals.requests) {
      out << " (the times of " << detail::requestsText(report.period.requests, digits) << ")";
    }
    out << '\n';
  }
}

void printSummary(std::ostream& out, const Report& report, const ReportSubject& subject) {
  const std::uint64_t requests = report.totals.requests;
  const LanguageFigures& languages = report.languages;
  out << "\nSummary of " << detail::requestsText(requests, digits) << "\n";
  TextTable table({"served in their language", digits(languages.inLanguage),
                   percent(shareOf(languages.inLanguage, requests))});
  table.add({"served in another language", digits(languages.otherLanguage),
             percent(shareOf(languages.otherLanguage, requests))});
  table.add({"named no language", digits(languages.noFirstChoice),
             percent(shareOf(languages.noFirstChoice, requests))});
  table.print(out);
  if (report.byLanguage.empty()) {
    out << "  translate next: no candidate would serve more requests in their language or their "
           "first choice\n";
  } else {
    out << "  translate next:\n";
    // At most kSummaryTranslations sentences, the same ones the JSON summary holds, numbered from
    // 1.
    for (std::size_t i = 0; i < std::min(detail::kSummaryTranslations, report.byLanguage.size());
         ++i) {
      out << "    " << i + 1 << ". " << detail::translationSentence(report.byLanguage[i], digits)
          << '\n';
    }
  }
  const std::string dominance = detail::dominanceSentence(report, subject, digits);
  if (!dominance.empty()) out << "  " << dominance << '\n';
}

void printTotals(std::ostream& out, const Report& report) {
  const TallyTotals& totals = report.totals;
  out << "\nTotals\n";
  TextTable table({"requests", digits(totals.requests)});
  table.add({"lines read", digits(totals.linesRead)});
  // Past what the report keeps in memory, the count is a lower bound.
  table.add({"distinct headers",
             (report.distinctHeadersExact ? "" : "at least ") + digits(report.distinctHeaders)});
  table.add({"requests with no header", digits(totals.noHeaderRequests)});
  table.add({"lines refused", digits(totals.refusedLines)});
  table.add({"requests refused", digits(totals.refusedRequests)});
  table.print(out);
}

void printUnmet(std::ostream& out, const Report& report) {
  out << "\nUnmet demand\n";
  if (report.unmet.empty()) {
    out << "  every request with a first choice is served it\n";
    return;
  }
  // The last column is ragged because it holds lists of varying length, which read better from a
  // common left edge.
  TextTable unmet({"first choice", "requests", "share", "served instead"}, true);
  // With 12 demands, 10 rows are printed and the closing line says 2 more; with 10 or fewer that
  // line is left out.
  const std::size_t shown = std::min(detail::kUnmetRowsShown, report.unmet.size());
  for (std::size_t i = 0; i < shown; ++i) {
    const UnmetDemand& demand = report.unmet[i];
    unmet.add({demand.firstChoice, digits(demand.requests),
               percent(shareOf(demand.requests, report.totals.requests)),
               detail::servedInsteadText(demand, digits)});
  }
  unmet.print(out);
  if (shown < report.unmet.size()) {
    out << "  " << report.unmet.size() - shown
        << " more first choices (every one in --format json and csv)\n";
  }
}

void printNext(std::ostream& out, const Report& report) {
  out << "\nWhat to translate next (" << report.candidates
      << " candidates tried; requests newly served)\n";
  if (report.byLanguage.empty()) {
    out << "  no candidate would serve more requests in their language or their first choice\n";
    return;
  }
  // One table serves all languages, so the columns line up across groups. The indent of 4 sets the
  // rows two blanks deeper than the group sentences.
  TextTable table({"add", "in their language", "first choice", "first choice of"}, false, 4);
  for (const LanguageGain& group : report.byLanguage) {
    table.addLine(detail::translationSentence(group, digits));
    for (const Gain& choice : group.choices) {
      table.add({choice.tag, signedDigits(choice.language), signedDigits(choice.firstChoice),
                 digits(choice.firstChoiceOf)});
    }
  }
  table.print(out);
}

// The periods of --by, each with its share of requests served in their language and its
// largest first choices.
constexpr std::size_t kPeriodFirstChoices = 3;

void printPeriods(std::ostream& out, const Report& report) {
  // An empty unit means no split by period, so the section is left out; a unit with no periods
  // still gets its title and a reason.
  if (report.periodUnit.empty()) return;
  out << "\nBy " << report.periodUnit << "\n";
  if (report.periods.empty()) {
    out << "  no request carried a time\n";
    return;
  }
  TextTable table({report.periodUnit, "requests", "in their language", "in another language",
                   "named no language", "first choices"},
                  true);
  for (const PeriodFigures& period : report.periods) {
    std::string first;
    for (std::size_t i = 0; i < std::min(kPeriodFirstChoices, period.firstChoices.size()); ++i) {
      // Shares are of this period's requests, so 5 of 20 prints as 25.0%. The choices are joined
      // into one cell, the ragged last one.
      first += (i ? ", " : "") + period.firstChoices[i].name + " " +
               percent(shareOf(period.firstChoices[i].requests, period.requests));
    }
    const LanguageFigures& languages = period.languages;
    table.add({period.label, digits(period.requests),
               percent(shareOf(languages.inLanguage, period.requests)),
               percent(shareOf(languages.otherLanguage, period.requests)),
               percent(shareOf(languages.noFirstChoice, period.requests)), first});
  }
  table.print(out);
}

void printRefused(std::ostream& out, const Report& report) {
  if (report.refused.empty()) return;
  // The list can hold fewer lines than were refused; the title gives the full totals and then adds
  // "the first shown".
  out << "\nRefused lines (" << detail::requestsText(report.totals.refusedRequests, digits)
      << " on " << report.totals.refusedLines
      << (report.totals.refusedLines == 1 ? " line" : " lines")
      << (report.refused.size() < report.totals.refusedLines ? "; the first shown" : "") << ")\n";
  for (const auto& line : report.refused) {
    out << "  " << detail::shownText(line.input) << " line " << line.line << ": " << line.reason
        << '\n';
  }
}

}  // namespace

void writeReportText(std::ostream& out, const Report& report, const ReportSubject& subject) {
  // Each printer after this one starts its section with a blank line of its own, so a section that
  // prints nothing leaves no gap.
  printSubject(out, report, subject);
  printSummary(out, report, subject);
  printTotals(out, report);
  printCounts(out, "Served", "tag", report.served, report.totals.requests, detail::servedLabel);
  printCounts(out, "By rule", "rule", report.byRule, report.totals.requests, detail::ruleLabel);
  printUnmet(out, report);
  printNext(out, report);
  printPeriods(out, report);
  printRefused(out, report);
}

}  // namespace quorvel_tool
