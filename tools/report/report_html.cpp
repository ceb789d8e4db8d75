// The report as one self-contained page: its own styles, inline SVG charts, no script and
// nothing fetched, so that it can be mailed or archived and still reads the same.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "report/report_render.h"

namespace quorvel_tool {
namespace {

using detail::percent;

// Text as HTML holds it, in an element or an attribute; what comes from outside has been
// through shownText() before.
std::string html(const std::string& text) {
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
      case '\'':
        out += "&#39;";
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

// A length in percent of the chart's width, as SVG attributes take it.
std::string percentOfWidth(double fraction) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", std::max(0.0, std::min(fraction, 1.0)) * 100.0);
  return text;
}

struct Bar {
  std::string label;
  double value = 0;   // from 0 to the chart's largest
  double second = 0;  // a lighter, thinner second bar below the first, for charts of two series
  std::string caption;
};

// A horizontal bar chart. It has no view box: its lengths across are percentages of its width
// and its text keeps the page's size in CSS pixels, so that a narrow window narrows the bars
// and never shrinks the text. Each row is a line of text, the label on the left and the
// caption on the right, over its bars.
std::string barChart(const std::string& id, const std::string& title, const std::vector<Bar>& bars,
                     bool twoSeries) {
  constexpr int kText = 15;  // the baseline of a row's text below its top
  constexpr int kBarTop = 20;
  constexpr int kBarHeight = 12;
  constexpr int kSecondTop = kBarTop + kBarHeight + 2;
  constexpr int kSecondHeight = 8;
  const int rowHeight = twoSeries ? kSecondTop + kSecondHeight + 8 : kBarTop + kBarHeight + 8;
  double largest = 0;
  for (const auto& bar : bars) largest = std::max({largest, bar.value, bar.second});
  const auto width = [largest](double value) {
    // The smallest bar stays visible as a sliver.
    return percentOfWidth(largest > 0 ? std::max(value / largest, 0.004) : 0.004);
  };

  std::ostringstream svg;
  svg << "<figure class=\"chart\"><svg id=\"" << id << "\" width=\"100%\" height=\""
      << rowHeight * static_cast<int>(bars.size()) << "\" role=\"img\" aria-labelledby=\"" << id
      << "-title\"><title id=\"" << id << "-title\">" << html(title) << "</title>";
  int y = 0;
  for (const auto& bar : bars) {
    // The label starts two pixels in, where the hook of a "j" still falls inside the chart.
    svg << "<text class=\"label\" x=\"2\" y=\"" << y + kText << "\">" << html(bar.label)
        << "</text><text class=\"value\" x=\"100%\" y=\"" << y + kText << "\">" << html(bar.caption)
        << "</text><rect class=\"bar\" x=\"0\" y=\"" << y + kBarTop << "\" width=\""
        << width(bar.value) << "\" height=\"" << kBarHeight << "\" rx=\"2\"/>";
    if (twoSeries) {
      svg << "<rect class=\"bar second\" x=\"0\" y=\"" << y + kSecondTop << "\" width=\""
          << width(bar.second) << "\" height=\"" << kSecondHeight << "\" rx=\"2\"/>";
    }
    y += rowHeight;
  }
  svg << "</svg></figure>";
  return svg.str();
}

// A swatch of a series' colour for a legend: drawn, not a background, so that it prints.
std::string swatch(const char* seriesClass) {
  return std::string("<svg class=\"swatch\" width=\"12\" height=\"12\" aria-hidden=\"true\">") +
         "<rect class=\"" + seriesClass + "\" width=\"12\" height=\"12\" rx=\"2\"/></svg>";
}

class HtmlTable {
 public:
  // Columns after the first hold numbers, right-aligned, unless `textLast` marks the last one as
  // text.
  HtmlTable(const std::string& id, std::vector<std::string> heading, bool textLast = false)
      : textLast_(textLast) {
    html_ << "<div class=\"table\"><table id=\"" << id << "\"><thead><tr>";
    for (std::size_t i = 0; i < heading.size(); ++i) {
      html_ << "<th" << (isText(i, heading.size()) ? "" : " class=\"n\"") << ">" << html(heading[i])
            << "</th>";
    }
    html_ << "</tr></thead><tbody>";
  }
  void add(const std::vector<std::string>& cells) {
    html_ << "<tr>";
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const bool text = isText(i, cells.size());
      html_ << (text ? "<td>" : "<td class=\"n\">") << html(cells[i]) << "</td>";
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

// Light and dark colours each reach 4.5:1 for text and 3:1 for the bars against the cards they
// are drawn on. Printing takes the light ones whatever the screen's scheme, keeps each heading
// with what follows it and keeps short sections whole.
const char* const kStyle = R"(
:root{color-scheme:light dark;--bg:#f6f7f9;--card:#fff;--ink:#1d2433;--muted:#5b6475;--line:#dfe3ea;--bar:#1f4fa8;--bar2:#5b8bd9}
@media (prefers-color-scheme:dark){:root{--bg:#12151b;--card:#1b2029;--ink:#e7eaf0;--muted:#a4adbd;--line:#323a47;--bar:#8fb4ff;--bar2:#4f7fd0}}
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--ink);font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif}
main{max-width:920px;margin:0 auto;padding:16px}
h1{font-size:1.45rem;margin:.2em 0 .1em}
h2{font-size:1.1rem;margin:0 0 .6em}
.subject{color:var(--muted);margin:0 0 1em;overflow-wrap:anywhere}
section{background:var(--card);border:1px solid var(--line);border-radius:10px;padding:14px 16px;margin:0 0 14px}
.cards{display:grid;grid-template-columns:repeat(auto-fit,minmax(130px,1fr));gap:10px;margin:0 0 14px}
.card{background:var(--card);border:1px solid var(--line);border-radius:10px;padding:10px 12px}
.card b{display:block;font-size:1.35rem;font-variant-numeric:tabular-nums}
.card span{color:var(--muted);font-size:.85rem}
.table{max-width:100%;overflow-x:auto}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
th,td{padding:5px 6px;border-bottom:1px solid var(--line);text-align:left;vertical-align:top;overflow-wrap:anywhere}
th{font-size:.8rem;color:var(--muted);font-weight:600}
.n{text-align:right;white-space:nowrap}
figure.chart{margin:0 0 12px}
figure.chart svg{display:block;width:100%;max-width:560px;overflow:visible}
svg text{font-size:13px;fill:var(--ink)}
svg .value{fill:var(--muted);text-anchor:end}
svg .bar{fill:var(--bar)}
svg .second{fill:var(--bar2)}
.legend{color:var(--muted);font-size:.85rem;margin:0 0 8px}
.legend .swatch{display:inline-block;margin:0 .3em 0 .8em;vertical-align:-.1em}
.refused{color:var(--muted);font-size:.9rem;overflow-wrap:anywhere}
.empty{color:var(--muted)}
footer{color:var(--muted);font-size:.8rem;text-align:center;padding:8px}
@media (max-width:480px){main{padding:10px}section{padding:12px 10px}th,td{padding:5px 4px}}
@media print{
:root{--bg:#fff;--card:#fff;--ink:#000;--muted:#3d4350;--line:#b8bec9;--bar:#1f4fa8;--bar2:#5b8bd9}
main{max-width:none;padding:0}
section{border:0;border-radius:0;padding:0;margin:0 0 18px;break-inside:avoid}
h1,h2,.legend,figure.chart{break-after:avoid}
thead{display:table-header-group}
tr,.card,figure.chart{break-inside:avoid}
footer{display:none}
}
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
          " candidates tried. Requests newly served:" + swatch("bar") + "their first choice" +
          swatch("bar second") + "their first choice's language</p>";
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

std::string refusedSection(const Report& report) {
  if (report.refused.empty()) return {};
  std::string text = "<section id=\"refused\"><h2>Refused lines</h2><ul class=\"refused\">";
  for (const auto& line : report.refused) {
    text += "<li>" + html(detail::shownText(line.input)) + " line " + std::to_string(line.line) +
            ": " + html(line.reason) + "</li>";
  }
  return text + "</ul></section>";
}

}  // namespace

void writeReportHtml(std::ostream& out, const Report& report, const ReportSubject& subject) {
  std::string available = detail::shownList(subject.available);
  if (subject.source) available += " SOURCE";
  std::string preferences;
  for (const auto& tag : subject.preferences) preferences += (preferences.empty() ? "" : " ") + tag;

  out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      << "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
      << "<meta name=\"color-scheme\" content=\"light dark\">"
      << "<title>Locale report</title><style>" << kStyle << "</style></head><body><main>"
      << "<h1>What visitors are served</h1><p class=\"subject\">Available: " << html(available)
      << (preferences.empty() ? "" : "; preferring " + html(preferences)) << "</p>"
      << "<div class=\"cards\" id=\"totals\">"
      << card("lines-read", report.totals.linesRead, "lines read")
      << card("requests", report.totals.requests, "requests")
      << card("distinct-headers", report.distinctHeaders, "distinct headers")
      << card("refused-lines", report.totals.refusedLines, "lines refused")
      << card("no-header-lines", report.totals.noHeaderLines, "lines with no header") << "</div>";
  out << servedSection(report) << rulesSection(report) << unmetSection(report)
      << nextSection(report) << refusedSection(report)
      << "<footer>quorvel report</footer></main></body></html>\n";
}

}  // namespace quorvel_tool
