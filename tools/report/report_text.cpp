#include <algorithm>
#include <cstddef>

#include "report/report_render.h"

namespace quorvel_tool {
namespace {

using detail::percent;

// A table printed with its columns aligned: the first column to the left, the others to the
// right, as numbers are; a last column marked `ragged` is left-aligned and not padded.
class TextTable {
 public:
  explicit TextTable(std::vector<std::string> heading, bool raggedLast = false)
      : raggedLast_(raggedLast) {
    rows_.push_back(std::move(heading));
  }
  void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

  void print(std::ostream& out) const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
      widths.resize(std::max(widths.size(), row.size()));
      for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    for (const auto& row : rows_) {
      std::string line = "  ";
      for (std::size_t i = 0; i < row.size(); ++i) {
        const std::string padding(widths[i] - row[i].size(), ' ');
        if (i > 0) line += "  ";
        const bool last = i + 1 == row.size();
        if (i == 0 || (last && raggedLast_)) {
          line += row[i] + (last ? "" : padding);
        } else {
          line += padding + row[i];
        }
      }
      out << line << '\n';
    }
  }

 private:
  bool raggedLast_;
  std::vector<std::vector<std::string>> rows_;
};

// A section of requests by name: each name's label, its requests and their share.
void printCounts(std::ostream& out, const char* title, const char* column,
                 const std::vector<RequestCount>& counts, std::uint64_t requests,
                 std::string (*label)(const std::string&)) {
  out << '\n' << title << '\n';
  TextTable table({column, "requests", "share"});
  for (const auto& entry : counts) {
    table.add({label(entry.name), std::to_string(entry.requests),
               percent(shareOf(entry.requests, requests))});
  }
  table.print(out);
}

std::string signedNumber(std::int64_t value) {
  return (value > 0 ? "+" : "") + std::to_string(value);
}

std::string joined(const std::vector<std::string>& tags) {
  std::string text;
  for (const auto& tag : tags) text += (text.empty() ? "" : " ") + tag;
  return text;
}

}  // namespace

void writeReportText(std::ostream& out, const Report& report, const ReportSubject& subject) {
  const std::uint64_t requests = report.totals.requests;
  out << "Entity: " << detail::shownList(subject.available) << (subject.source ? " SOURCE" : "");
  if (!subject.preferences.empty()) out << " (preferring " << joined(subject.preferences) << ")";
  out << "\n\nTotals\n";
  TextTable totals({"lines read", std::to_string(report.totals.linesRead)});
  totals.add({"requests", std::to_string(requests)});
  totals.add({"distinct headers", std::to_string(report.distinctHeaders)});
  totals.add({"lines refused", std::to_string(report.totals.refusedLines)});
  totals.add({"lines with no header", std::to_string(report.totals.noHeaderLines)});
  totals.print(out);
  for (const auto& line : report.refused) {
    out << "  refused: " << detail::shownText(line.input) << " line " << line.line << ": "
        << line.reason << '\n';
  }

  printCounts(out, "Served", "tag", report.served, requests, detail::servedLabel);
  printCounts(out, "By rule", "rule", report.byRule, requests, detail::ruleLabel);

  out << "\nUnmet demand\n";
  if (report.unmet.empty()) {
    out << "  every request with a first choice is served it\n";
  } else {
    TextTable unmet({"first choice", "requests", "share", "served instead"}, true);
    for (const auto& demand : report.unmet) {
      unmet.add({demand.firstChoice, std::to_string(demand.requests),
                 percent(shareOf(demand.requests, requests)), detail::servedInsteadText(demand)});
    }
    unmet.print(out);
  }

  out << "\nWhat to translate next (" << report.candidates << " candidates tried)\n";
  if (report.next.empty()) {
    out << "  no candidate would serve more requests their first choice or its language\n";
    return;
  }
  TextTable next({"add", "first choice", "language"});
  for (const auto& gain : report.next) {
    next.add({gain.tag, signedNumber(gain.firstChoice), signedNumber(gain.language)});
  }
  next.print(out);
}

}  // namespace quorvel_tool
