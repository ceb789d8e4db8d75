/*
 * Writes a Report as CSV: a series of named tables in one stream, parted by empty lines.
 * writeReportCsv takes them in a fixed order through one CsvWriter, which remembers whether a
 * table has been started. Every table is written with its column names even when it has no rows,
 * so a reader finds the same tables whatever the log held. All cells pass through csvField, which
 * handles both quoting and text that a spreadsheet would run. Shares are fractions of 1 with six
 * decimals.
 */
#include <algorithm>
#include <cstdio>

#include "report/language_names.h"
#include "report/log_time.h"
#include "report/report_render.h"

namespace quorvel_tool {
namespace {

// Whether a cell is a number as the report writes one ("-12", "0.250000"): a spreadsheet
// reads it as a number, and it runs nothing.
bool isPlainNumber(const std::string& text) {
  std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // A lone sign or an empty text has no digits and is not a number, so "-" still counts as a
  // formula start.
  if (i == digits) return false;
  if (i < text.size() && text[i] == '.') {
    const std::size_t decimals = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    // A point needs digits after it: "-12." is refused, "-12.5" accepted.
    if (i == decimals) return false;
  }
  return i == text.size();
}

// A spreadsheet runs a cell that begins with one of these as a formula: "=HYPERLINK(...)" in a
// file name, or "=43751" in a list of counts.
bool looksLikeFormula(const std::string& text) {
  // The number test is what keeps losses readable: a gain of -12 starts with "-" yet stays a bare
  // number, while "-12+A1" is treated as a formula.
  return !text.empty() && std::string("=+-@\t\r").find(text[0]) != std::string::npos &&
         !isPlainNumber(text);
}

// A field as RFC 4180 has it, quoted when it holds a comma, a quote or a line end. A field a
// spreadsheet would take for a formula is neutralised as OWASP recommends: a leading "'" makes
// it text, and it is quoted.
std::string csvField(const std::string& text) {
  // A formula start forces quoting even without a comma or quote: =43751 is written as "'=43751",
  // and a plain a,b as "a,b".
  const bool formula = looksLikeFormula(text);
  if (!formula && text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quotedText = formula ? "\"'" : "\"";
  for (const char c : text) {
    // A quote inside a quoted field is doubled, so a"b becomes "a""b".
    if (c == '"') quotedText += '"';
    quotedText += c;
  }
  return quotedText + "\"";
}

// One request of four gives 0.250000. The fixed number of decimals keeps the form that
// isPlainNumber recognises.
std::string shareField(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", detail::roundedShare(share));
  return text;
}

// Tables follow one another: a row "table,NAME", the column names, the rows, an empty line.
// Lines end in "\n" alone, as the rest of the tool's output does.
class CsvWriter {
 public:
  explicit CsvWriter(std::ostream& out) : out_(out) {}
  // The separating empty line goes before each table but the first, so the output neither begins
  // nor ends with one.
  void table(const std::string& name, const std::vector<std::string>& columns) {
    if (started_) out_ << '\n';
    started_ = true;
    row({"table", name});
    row(columns);
  }
  // Field counts are not checked against the columns; each caller must pass its cells in the order
  // of the names it gave to table().
  void row(const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) out_ << (i ? "," : "") << csvField(fields[i]);
    out_ << '\n';
  }

 private:
  std::ostream& out_;
  bool started_ = false;
};

// The classification of the summary, over all requests or over one period's: requests and share.
std::vector<std::string> languageFields(const LanguageFigures& languages, std::uint64_t requests) {
  std::vector<std::string> fields;
  // The order must match kLanguageColumns, count then share for each part. The parts overlap, as
  // firstChoiceMet is within inLanguage: of 200 requests with 150 in their language, 90 of these
  // first choices, 30 in another language and 20 without a first choice, the shares are 0.75,
  // 0.45, 0.15 and 0.10, and only the first, third and fourth add up to 1.
  for (const std::uint64_t part : {languages.inLanguage, languages.firstChoiceMet,
                                   languages.otherLanguage, languages.noFirstChoice}) {
    fields.push_back(std::to_string(part));
    fields.push_back(shareField(shareOf(part, requests)));
  }
  return fields;
}

const std::vector<std::string> kLanguageColumns = {
    "servedInTheirLanguage", "servedInTheirLanguageShare", "firstChoiceMet",
    "firstChoiceMetShare",   "servedInAnotherLanguage",    "servedInAnotherLanguageShare",
    "namedNoLanguage",       "namedNoLanguageShare"};

// Takes the leading columns by value and appends the eight shared ones, so that the summary and
// the periods name the classification alike.
std::vector<std::string> withLanguageColumns(std::vector<std::string> columns) {
  columns.insert(columns.end(), kLanguageColumns.begin(), kLanguageColumns.end());
  return columns;
}

void writeSubject(CsvWriter& csv, const Report& report, const ReportSubject& subject) {
  csv.table("entity", {"field", "value"});
  csv.row({"available", detail::shownList(subject.available)});
  csv.row({"preferences", detail::shownList(subject.preferences)});
  csv.row({"source", subject.source ? "true" : "false"});

  csv.table("inputs", {"name", "format", "lines", "requests", "refusedLines", "refusedRequests"});
  for (const auto& input : report.inputs) {
    csv.row({detail::shownText(input.name), report.inputFormat, std::to_string(input.lines),
             std::to_string(input.requests), std::to_string(input.refusedLines),
             std::to_string(input.refusedRequests)});
  }
  csv.table("period", {"first", "last", "requests"});
  // Without a known period the table keeps its column names and has no row, rather than showing a
  // made-up time.
  if (report.period.known) {
    csv.row({isoTime(report.period.first), isoTime(report.period.last),
             std::to_string(report.period.requests)});
  }
}

void writeSummary(CsvWriter& csv, const Report& report, const ReportSubject& subject) {
  csv.table("summary", withLanguageColumns({"requests"}));
  std::vector<std::string> row = {std::to_string(report.totals.requests)};
  for (auto& field : languageFields(report.languages, report.totals.requests)) {
    row.push_back(std::move(field));
  }
  csv.row(row);
  csv.table("notes", {"kind", "text"});
  // Bounded by the languages present, as byLanguage may hold fewer than kSummaryTranslations, or
  // none.
  for (std::size_t i = 0; i < std::min(detail::kSummaryTranslations, report.byLanguage.size());
       ++i) {
    csv.row({"translateFirst", detail::translationSentence(report.byLanguage[i], detail::digits)});
  }
  const std::string dominance = detail::dominanceSentence(report, subject, detail::digits);
  // An empty sentence means there is nothing to note, and the row is left out.
  if (!dominance.empty()) csv.row({"dominance", dominance});
}

void writeNext(CsvWriter& csv, const Report& report) {
  csv.table("translateNextByLanguage", {"language", "name", "inTheirLanguage", "firstChoice", "tag",
                                        "tagInTheirLanguage", "tagFirstChoice", "firstChoiceOf"});
  for (const LanguageGain& group : report.byLanguage) {
    // One row per tag, with the language's own figures repeated on each. These are the largest
    // gains among its tags, not sums, so adding up the inTheirLanguage column over the rows would
    // count readers several times.
    for (const Gain& choice : group.choices) {
      csv.row({group.language, languageName(group.language), std::to_string(group.readers),
               std::to_string(group.firstChoice), choice.tag, std::to_string(choice.language),
               std::to_string(choice.firstChoice), std::to_string(choice.firstChoiceOf)});
    }
  }
  csv.table("translateNext", {"tag", "firstChoice", "language", "tagLanguage", "firstChoiceOf"});
  // The flat list ranks tags by first-choice gain across languages, so its order can differ from
  // the grouped table above.
  for (const auto& gain : report.next) {
    csv.row({gain.tag, std::to_string(gain.firstChoice), std::to_string(gain.language),
             gain.tagLanguage, std::to_string(gain.firstChoiceOf)});
  }
}

void writePeriods(CsvWriter& csv, const Report& report) {
  csv.table("byPeriod", withLanguageColumns({"unit", "period", "start", "requests"}));
  for (const PeriodFigures& period : report.periods) {
    // Four cells to match the four leading columns; the eight of languageFields follow, with
    // shares taken within the period.
    std::vector<std::string> row = {report.periodUnit, period.label, isoTime(period.start),
                                    std::to_string(period.requests)};
    for (auto& field : languageFields(period.languages, period.requests)) {
      row.push_back(std::move(field));
    }
    csv.row(row);
  }
  csv.table("periodFirstChoices", {"period", "firstChoice", "requests", "share"});
  for (const PeriodFigures& period : report.periods) {
    for (const RequestCount& choice : period.firstChoices) {
      // The share is of the period's requests, not the report's: 30 of a day's 120 is 0.250000
      // however large the log.
      csv.row({period.label, choice.name, std::to_string(choice.requests),
               shareField(shareOf(choice.requests, period.requests))});
    }
  }
}

}  // namespace

void writeReportCsv(std::ostream& out, const Report& report, const ReportSubject& subject) {
  const std::uint64_t requests = report.totals.requests;
  CsvWriter csv(out);
  writeSubject(csv, report, subject);
  writeSummary(csv, report, subject);

  csv.table("totals", {"field", "value"});
  csv.row({"linesRead", std::to_string(report.totals.linesRead)});
  csv.row({"requests", std::to_string(requests)});
  csv.row({"distinctHeaders", std::to_string(report.distinctHeaders)});
  csv.row({"distinctHeadersExact", report.distinctHeadersExact ? "true" : "false"});
  csv.row({"refusedLines", std::to_string(report.totals.refusedLines)});
  csv.row({"refusedRequests", std::to_string(report.totals.refusedRequests)});
  csv.row({"noHeaderLines", std::to_string(report.totals.noHeaderLines)});
  csv.row({"noHeaderRequests", std::to_string(report.totals.noHeaderRequests)});

  csv.table("refused", {"input", "line", "reason", "requests"});
  // These rows are the refused lines the report holds; the full counts are in the totals table.
  for (const auto& line : report.refused) {
    csv.row({detail::shownText(line.input), std::to_string(line.line), line.reason,
             std::to_string(line.requests)});
  }
  csv.table("served", {"tag", "requests", "share", "language"});
  for (const auto& entry : report.served) {
    csv.row({detail::shownText(entry.name), std::to_string(entry.requests),
             shareField(shareOf(entry.requests, requests)), entry.language});
  }
  csv.table("byRule", {"rule", "requests", "share"});
  for (const auto& entry : report.byRule) {
    csv.row({entry.name, std::to_string(entry.requests),
             shareField(shareOf(entry.requests, requests))});
  }
  csv.table("dominance", {"tag", "requests", "share"});
  for (const auto& entry : report.dominance.tags) {
    // The share is of all requests, not of those decided by dominance: a tag given to 20 of 200
    // requests shows 0.100000, even if dominance decided only 50.
    csv.row({detail::shownText(entry.name), std::to_string(entry.requests),
             shareField(shareOf(entry.requests, requests))});
  }
  csv.table("unmetDemand", {"firstChoice", "requests", "share", "servedInstead", "language"});
  for (const auto& demand : report.unmet) {
    // What was served instead is packed into one cell as label=count pairs parted by spaces, in
    // the order of servedInstead, so each first choice keeps a single row.
    std::string instead;
    for (const auto& entry : demand.servedInstead) {
      instead += (instead.empty() ? "" : " ") + detail::servedLabel(entry.name) + "=" +
                 std::to_string(entry.requests);
    }
    csv.row({demand.firstChoice, std::to_string(demand.requests),
             shareField(shareOf(demand.requests, requests)), instead, demand.language});
  }
  writeNext(csv, report);
  writePeriods(csv, report);
}

}  // namespace quorvel_tool
