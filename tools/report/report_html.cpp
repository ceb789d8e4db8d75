// The report as one self-contained page: its own styles, inline SVG charts, no script and
// nothing fetched, so that it can be mailed or archived and still reads the same.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "report/report_render.h"

namespace quorvel_tool {
namespace {

using detail::percent;

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += "\u202f";  // a narrow no-break space
    out += digits[i];
  }
  return out;
}

std::string signedGrouped(std::int64_t value) {
  if (value < 0) return "\u2212" + grouped(static_cast<std::uint64_t>(-value));
  return (value > 0 ? "+" : "") + grouped(static_cast<std::uint64_t>(value));
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

struct Bar {
  std::string label;
  double value = 0;   // from 0 to the chart's largest
  double second = 0;  // a lighter second bar below the first, for charts of two series
  std::string caption;
};

// A horizontal bar chart; the view box scales the chart to the width of the page.
std::string barChart(const std::string& id, const std::string& title, const std::vector<Bar>& bars,
                     bool twoSeries) {
  constexpr double kWidth = 400;
  constexpr double kLabelWidth = 118;
  constexpr double kCaptionWidth = 64;
  const double rowHeight = twoSeries ? 34 : 24;
  double largest = 0;
  for (const auto& bar : bars) largest = std::max({largest, bar.value, bar.second});
  const double barSpace = kWidth - kLabelWidth - kCaptionWidth;
  const double height = rowHeight * static_cast<double>(bars.size()) + 8;

  std::ostringstream svg;
  svg << "<figure class=\"chart\"><svg id=\"" << id << "\" viewBox=\"0 0 " << kWidth << ' '
      << number(height) << "\" role=\"img\" aria-labelledby=\"" << id << "-title\"><title id=\""
      << id << "-title\">" << escaped(title) << "</title>";
  double y = 4;
  for (const auto& bar : bars) {
    const double first = largest > 0 ? barSpace * bar.value / largest : 0;
    svg << "<text class=\"label\" x=\"" << number(kLabelWidth - 8) << "\" y=\"" << number(y + 15)
        << "\">" << escaped(bar.label) << "</text>"
        << "<rect class=\"bar\" x=\"" << kLabelWidth << "\" y=\"" << number(y + 3) << "\" width=\""
        << number(std::max(first, 1.0)) << "\" height=\"16\" rx=\"2\"/>";
    if (twoSeries) {
      const double second = largest > 0 ? barSpace * bar.second / largest : 0;
      svg << "<rect class=\"bar second\" x=\"" << kLabelWidth << "\" y=\"" << number(y + 21)
          << "\" width=\"" << number(std::max(second, 1.0)) << "\" height=\"9\" rx=\"2\"/>";
    }
    svg << "<text class=\"value\" x=\"" << number(kLabelWidth + std::max(first, 1.0) + 6)
        << "\" y=\"" << number(y + 15) << "\">" << escaped(bar.caption) << "</text>";
    y += rowHeight;
  }
  svg << "</svg></figure>";
  return svg.str();
}

class HtmlTable {
 public:
  // Columns after the first hold numbers, right-aligned, unless `textLast` marks the last one as
  // text.
  HtmlTable(const std::string& id, std::vector<std::string> heading, bool textLast = false)
      : textLast_(textLast) {
    html_ << "<div class=\"table\"><table id=\"" << id << "\"><thead><tr>";
    for (std::size_t i = 0; i < heading.size(); ++i) {
      html_ << "<th" << (isText(i, heading.size()) ? "" : " class=\"n\"") << ">"
            << escaped(heading[i]) << "</th>";
    }
    html_ << "</tr></thead><tbody>";
  }
  void add(const std::vector<std::string>& cells) {
    html_ << "<tr>";
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const bool text = isText(i, cells.size());
      html_ << (text ? "<td>" : "<td class=\"n\">") << escaped(cells[i]) << "</td>";
    }
    html_ << "</tr>";
  }
  std::string done() {
    html_ << "</tbody></table></div>";
    return html_.str();
  }

 private:
  bool isText(std::size_t column, std::size_t columns) const {
    return column == 0 || (textLast_ && column + 1 == columns);
  }

  bool textLast_;
  std::ostringstream html_;
};

const char* const kStyle = R"(
:root{--ink:#1d2433;--muted:#5b6475;--line:#e3e6ec;--bar:#2f6fdb;--bar2:#9dbcf0;--bg:#f6f7f9}
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--ink);font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif}
main{max-width:920px;margin:0 auto;padding:16px}
h1{font-size:1.45rem;margin:.2em 0 .1em}
h2{font-size:1.1rem;margin:0 0 .6em}
.subject{color:var(--muted);margin:0 0 1em;overflow-wrap:anywhere}
section{background:#fff;border:1px solid var(--line);border-radius:10px;padding:14px 16px;margin:0 0 14px}
.cards{display:grid;grid-template-columns:repeat(auto-fit,minmax(130px,1fr));gap:10px;margin:0 0 14px}
.card{background:#fff;border:1px solid var(--line);border-radius:10px;padding:10px 12px}
.card b{display:block;font-size:1.35rem;font-variant-numeric:tabular-nums}
.card span{color:var(--muted);font-size:.85rem}
.table{max-width:100%;overflow-x:auto}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
th,td{padding:5px 6px;border-bottom:1px solid var(--line);text-align:left;vertical-align:top;overflow-wrap:break-word}
th{font-size:.8rem;color:var(--muted);font-weight:600;text-transform:uppercase;letter-spacing:.03em}
.n{text-align:right;white-space:nowrap}
figure.chart{margin:0 0 12px}
figure.chart svg{display:block;width:100%;max-width:480px;height:auto}
svg text{font-size:13px;fill:var(--ink)}
svg .label{text-anchor:end}
svg .value{fill:var(--muted)}
svg .bar{fill:var(--bar)}
svg .second{fill:var(--bar2)}
.legend{color:var(--muted);font-size:.85rem;margin:0 0 8px}
.legend i{display:inline-block;width:.8em;height:.8em;border-radius:2px;margin:0 .3em 0 .8em;vertical-align:-.05em}
.refused{color:var(--muted);font-size:.9rem;overflow-wrap:anywhere}
.empty{color:var(--muted)}
footer{color:var(--muted);font-size:.8rem;text-align:center;padding:8px}
)";

constexpr std::size_t kServedBars = 10;

std::string servedSection(const Report& report) {
  const std::uint64_t requests = report.totals.requests;
  std::vector<Bar> bars;
  std::uint64_t rest = 0;
  for (std::size_t i = 0; i < report.served.size(); ++i) {
    const auto& entry = report.served[i];
    const double share = shareOf(entry.requests, requests);
    if (i < kServedBars) {
      bars.push_back({detail::servedLabel(entry.name), share, 0, percent(share)});
    } else {
      rest += entry.requests;
    }
  }
  if (rest > 0) {
    bars.push_back({"other", shareOf(rest, requests), 0, percent(shareOf(rest, requests))});
  }
  HtmlTable table("served", {"tag", "requests", "share"});
  for (const auto& entry : report.served) {
    table.add({detail::servedLabel(entry.name), grouped(entry.requests),
               percent(shareOf(entry.requests, requests))});
  }
  return "<section><h2>Served</h2>" +
         barChart("served-chart", "Share of requests served", bars, false) + table.done() +
         "</section>";
}

std::string rulesSection(const Report& report) {
  const std::uint64_t requests = report.totals.requests;
  std::vector<Bar> bars;
  HtmlTable table("by-rule", {"rule", "requests", "share"});
  for (const auto& entry : report.byRule) {
    const double share = shareOf(entry.requests, requests);
    const std::string label = detail::ruleLabel(entry.name);
    bars.push_back({label, share, 0, percent(share)});
    table.add({label, grouped(entry.requests), percent(share)});
  }
  return "<section><h2>By rule</h2>" +
         barChart("rules-chart", "Share of requests by rule", bars, false) + table.done() +
         "</section>";
}

std::string unmetSection(const Report& report) {
  std::string html = "<section><h2>Unmet demand</h2>";
  if (report.unmet.empty()) {
    return html +
           "<p class=\"empty\">Every request with a first choice is served it.</p></section>";
  }
  HtmlTable table("unmet", {"first choice", "requests", "share", "served instead"}, true);
  for (const auto& demand : report.unmet) {
    table.add({demand.firstChoice, grouped(demand.requests),
               percent(shareOf(demand.requests, report.totals.requests)),
               detail::servedInsteadText(demand)});
  }
  return html + table.done() + "</section>";
}

std::string nextSection(const Report& report) {
  std::string html = "<section><h2>What to translate next</h2>";
  html += "<p class=\"legend\">" + std::to_string(report.candidates) +
          " candidates tried. Requests newly served:<i style=\"background:var(--bar)\"></i>their "
          "first choice<i style=\"background:var(--bar2)\"></i>their first choice's language</p>";
  if (report.next.empty()) {
    return html +
           "<p class=\"empty\">No candidate would serve more requests their first choice or its "
           "language.</p></section>";
  }
  std::vector<Bar> bars;
  HtmlTable table("translate-next", {"add", "first choice", "language"});
  for (const auto& gain : report.next) {
    bars.push_back({gain.tag, static_cast<double>(std::max<std::int64_t>(gain.firstChoice, 0)),
                    static_cast<double>(std::max<std::int64_t>(gain.language, 0)),
                    signedGrouped(gain.firstChoice)});
    table.add({gain.tag, signedGrouped(gain.firstChoice), signedGrouped(gain.language)});
  }
  return html + barChart("next-chart", "Requests gained by adding one tag", bars, true) +
         table.done() + "</section>";
}

std::string card(const std::string& id, std::uint64_t value, const std::string& label) {
  return "<div class=\"card\" id=\"" + id + "\"><b>" + grouped(value) + "</b><span>" + label +
         "</span></div>";
}

}  // namespace

void writeReportHtml(std::ostream& out, const Report& report, const ReportSubject& subject) {
  std::string available = detail::shownList(subject.available);
  if (subject.source) available += " SOURCE";
  std::string preferences;
  for (const auto& tag : subject.preferences) preferences += (preferences.empty() ? "" : " ") + tag;

  out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      << "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
      << "<title>Locale report</title><style>" << kStyle << "</style></head><body><main>"
      << "<h1>What visitors are served</h1><p class=\"subject\">Available: " << escaped(available)
      << (preferences.empty() ? "" : "; preferring " + escaped(preferences)) << "</p>"
      << "<div class=\"cards\" id=\"totals\">"
      << card("lines-read", report.totals.linesRead, "lines read")
      << card("requests", report.totals.requests, "requests")
      << card("distinct-headers", report.distinctHeaders, "distinct headers")
      << card("refused-lines", report.totals.refusedLines, "lines refused")
      << card("no-header-lines", report.totals.noHeaderLines, "lines with no header") << "</div>";
  if (!report.refused.empty()) {
    out << "<section><h2>Refused lines</h2><ul class=\"refused\">";
    for (const auto& line : report.refused) {
      out << "<li>" << escaped(detail::shownText(line.input)) << " line " << line.line << ": "
          << escaped(line.reason) << "</li>";
    }
    out << "</ul></section>";
  }
  out << servedSection(report) << rulesSection(report) << unmetSection(report)
      << nextSection(report) << "<footer>quorvel report</footer></main></body></html>\n";
}

}  // namespace quorvel_tool
