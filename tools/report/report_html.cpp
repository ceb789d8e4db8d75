// The report as one self-contained page: its own styles, inline SVG charts, no script and
// nothing fetched, so that it can be mailed or archived and still reads the same.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "report/language_names.h"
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

// "50%": a share on a chart's scale.
std::string wholePercent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", share * 100.0);
  return text;
}

// A coordinate in CSS pixels, as SVG attributes take it.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// A length in percent of the chart's width, as SVG attributes take it.
std::string percentOfWidth(double fraction) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", std::max(0.0, std::min(fraction, 1.0)) * 100.0);
  return text;
}

// A chart's label cut to what leaves room for its caption on a phone, never inside a UTF-8
// sequence; the table beside the chart has the whole name.
std::string chartLabel(const std::string& text) {
  constexpr std::size_t kLongest = 22;  // characters
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++characters > kLongest - 1 && i + 1 < text.size()) {
      std::size_t rest = 0;
      for (std::size_t j = i; j < text.size(); ++j) {
        rest += (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80 ? 1 : 0;
      }
      if (rest > 1) return text.substr(0, i) + "\u2026";
    }
  }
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
    svg << "<text class=\"label\" x=\"2\" y=\"" << y + kText << "\">" << html(chartLabel(bar.label))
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

// Whether the text has a run without a blank too long for a phone's column: only such text may
// break anywhere, so that a short tag or a date keeps its column as wide as itself.
bool hasLongWord(const std::string& text) {
  constexpr std::size_t kLongWord = 16;
  std::size_t run = 0;
  for (const char c : text) {
    run = c == ' ' ? 0 : run + 1;
    if (run > kLongWord) return true;
  }
  return false;
}

class HtmlTable {
 public:
  // Columns after the first hold numbers, right-aligned, unless `textLast` marks the last one as
  // text. A `stacked` table shows each row as a block of labelled values in a narrow window,
  // where its columns would not fit side by side.
  HtmlTable(const std::string& id, std::vector<std::string> heading, bool textLast = false,
            bool stacked = false)
      : textLast_(textLast), heading_(std::move(heading)), stacked_(stacked) {
    html_ << "<div class=\"table\"><table id=\"" << id << "\""
          << (stacked ? " class=\"stack\"" : "") << "><thead><tr>";
    for (std::size_t i = 0; i < heading_.size(); ++i) {
      html_ << "<th" << (isText(i, heading_.size()) ? "" : " class=\"n\"") << ">"
            << html(heading_[i]) << "</th>";
    }
    html_ << "</tr></thead><tbody>";
  }
  void add(const std::vector<std::string>& cells) {
    html_ << "<tr>";
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // The first column names the row: a short name keeps to one line.
      html_ << "<td"
            << (!isText(i, cells.size()) ? " class=\"n\""
                : hasLongWord(cells[i])  ? " class=\"long\""
                : i == 0                 ? " class=\"key\""
                                         : "");
      if (stacked_ && i < heading_.size()) html_ << " data-label=\"" << html(heading_[i]) << "\"";
      html_ << ">" << html(cells[i]) << "</td>";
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
  std::vector<std::string> heading_;
  bool stacked_;
  std::ostringstream html_;
};

struct Series {
  std::string name;
  std::vector<double> values;  // one for each period, from 0 to the chart's top
};

// The series' classes, each a colour (and from the second on a dash) of its own.
constexpr std::size_t kSeriesStyles = 5;

std::string seriesClass(std::size_t index) {
  return "series s" + std::to_string(index % kSeriesStyles + 1);
}

std::string lineSwatch(std::size_t index) {
  return "<svg class=\"swatch\" width=\"22\" height=\"12\" aria-hidden=\"true\"><line class=\"" +
         seriesClass(index) + "\" x1=\"1\" y1=\"6\" x2=\"21\" y2=\"6\"/></svg>";
}

// A line chart of shares over the periods, without a view box as the bar charts are: points
// across at percentages of the width, the text at its size in CSS pixels. The grid's labels
// stand above their lines at the left, where the plot does not reach; the periods' labels name
// the first, the middle and the last period.
std::string lineChart(const std::string& id, const std::string& title,
                      const std::vector<std::string>& labels, const std::vector<Series>& series,
                      double top) {
  constexpr double kPlotTop = 24;
  constexpr double kPlotBottom = 164;
  constexpr double kHeight = 196;
  constexpr double kLeft = 0.14;
  constexpr double kRight = 0.97;
  const std::size_t count = labels.size();
  const auto x = [count](std::size_t i) {
    return percentOfWidth(count < 2 ? (kLeft + kRight) / 2
                                    : kLeft + (kRight - kLeft) * static_cast<double>(i) /
                                                  static_cast<double>(count - 1));
  };
  const auto height = [top](double value) {
    return kPlotBottom - (kPlotBottom - kPlotTop) * (top > 0 ? value / top : 0);
  };
  const auto y = [&height](double value) { return number(height(value)); };

  std::ostringstream svg;
  svg << "<figure class=\"chart\"><p class=\"legend\">";
  for (std::size_t i = 0; i < series.size(); ++i) {
    svg << "<span class=\"key\">" << lineSwatch(i) << html(series[i].name) << "</span>";
  }
  svg << "</p><svg id=\"" << id << "\" class=\"lines\" width=\"100%\" height=\"" << number(kHeight)
      << "\" role=\"img\" aria-labelledby=\"" << id << "-title\"><title id=\"" << id << "-title\">"
      << html(title) << "</title>";
  for (const double grid : {0.0, top / 2, top}) {
    svg << "<line class=\"grid\" x1=\"0\" x2=\"100%\" y1=\"" << y(grid) << "\" y2=\"" << y(grid)
        << "\"/><text class=\"axis\" x=\"2\" y=\"" << number(height(grid) - 4) << "\">"
        << wholePercent(grid) << "</text>";
  }
  for (std::size_t s = 0; s < series.size(); ++s) {
    const std::vector<double>& values = series[s].values;
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
      svg << "<line class=\"" << seriesClass(s) << "\" x1=\"" << x(i) << "\" y1=\"" << y(values[i])
          << "\" x2=\"" << x(i + 1) << "\" y2=\"" << y(values[i + 1]) << "\"/>";
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      svg << "<circle class=\"" << seriesClass(s) << "\" cx=\"" << x(i) << "\" cy=\""
          << y(values[i]) << "\" r=\"3\"/>";
    }
  }
  std::vector<std::size_t> named = {0};
  if (count > 2) named.push_back(count / 2);
  if (count > 1) named.push_back(count - 1);
  for (const std::size_t i : named) {
    // The middle label gives way in a narrow window, where three would touch.
    const bool first = i == 0 && count > 1;
    const bool last = i + 1 == count && count > 1;
    svg << "<text class=\"axis" << (first || last ? "" : " middle") << "\" x=\"" << x(i)
        << "\" y=\"" << number(kHeight - 8) << "\" text-anchor=\""
        << (first  ? "start"
            : last ? "end"
                   : "middle")
        << "\">" << html(labels[i]) << "</text>";
  }
  svg << "</svg></figure>";
  return svg.str();
}

// Light and dark colours each reach 4.5:1 for text and 3:1 for the bars and lines against the
// cards they are drawn on. Printing takes the light ones whatever the screen's scheme, keeps
// each heading with what follows it, and breaks no chart, card or table row across pages.
const char* const kStyle = R"(
:root{color-scheme:light dark;--bg:#f6f7f9;--card:#fff;--ink:#1d2433;--muted:#5b6475;--line:#dfe3ea;--bar:#1f4fa8;--bar2:#5b8bd9;--s2:#b45309;--s3:#047857;--s4:#7c3aed;--s5:#be123c;--note:#fff7e0;--note-line:#e0b440}
@media (prefers-color-scheme:dark){:root{--bg:#12151b;--card:#1b2029;--ink:#e7eaf0;--muted:#a4adbd;--line:#323a47;--bar:#8fb4ff;--bar2:#4f7fd0;--s2:#f59e0b;--s3:#34d399;--s4:#c4b5fd;--s5:#fb7185;--note:#2a2616;--note-line:#8a6d1c}}
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--ink);font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif}
main{max-width:920px;margin:0 auto;padding:16px}
h1{font-size:1.45rem;margin:.2em 0 .1em}
h2{font-size:1.1rem;margin:0 0 .6em}
h3{font-size:1rem;margin:.8em 0 .3em}
.subject{color:var(--muted);margin:0 0 1em;overflow-wrap:anywhere}
.subject p{margin:0}
section{background:var(--card);border:1px solid var(--line);border-radius:10px;padding:14px 16px;margin:0 0 14px}
.cards{display:grid;grid-template-columns:repeat(auto-fit,minmax(130px,1fr));gap:10px;margin:0 0 14px}
.card{background:var(--card);border:1px solid var(--line);border-radius:10px;padding:10px 12px}
.card b{display:block;font-size:1.35rem;font-variant-numeric:tabular-nums}
.card span{display:block;color:var(--muted);font-size:.85rem}
section .cards{margin:0 0 8px}
.answers{margin:0;padding-left:1.4em;overflow-wrap:anywhere}
.answers li{margin:.2em 0}
.note{background:var(--note);border-left:4px solid var(--note-line);padding:8px 10px;margin:10px 0 0;overflow-wrap:anywhere}
.table{max-width:100%;overflow-x:auto}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
th,td{padding:5px 6px;border-bottom:1px solid var(--line);text-align:left;vertical-align:top;overflow-wrap:break-word}
td.long{overflow-wrap:anywhere}
td.key{white-space:nowrap}
thead th{font-size:.8rem;color:var(--muted);font-weight:600}
tbody th{font-weight:600;padding-top:10px}
tbody th b{font-weight:600}
td.choice{padding-left:1.2em}
.n{text-align:right;white-space:nowrap;width:1%}
thead th.n{white-space:normal}
.more{color:var(--muted);font-size:.9rem;margin:6px 0 0}
figure.chart{margin:0 0 12px}
figure.chart>svg{display:block;width:100%;max-width:560px;overflow:visible}
figure.chart>svg.lines{max-width:none}
svg text{font-size:13px;fill:var(--ink)}
svg .value,svg .axis{fill:var(--muted)}
svg .value{text-anchor:end}
svg .bar{fill:var(--bar)}
svg .second{fill:var(--bar2)}
svg .grid{stroke:var(--line);stroke-width:1}
svg .series{stroke-width:2.5;fill:var(--card)}
svg circle.series{stroke-width:2}
svg .s1{stroke:var(--bar)}
svg .s2{stroke:var(--s2);stroke-dasharray:6 3}
svg .s3{stroke:var(--s3);stroke-dasharray:2 3}
svg .s4{stroke:var(--s4);stroke-dasharray:8 3 2 3}
svg .s5{stroke:var(--s5);stroke-dasharray:4 4}
svg circle.series{stroke-dasharray:none}
.legend{color:var(--muted);font-size:.85rem;margin:0 0 8px}
.legend .swatch{display:inline-block;margin:0 .3em 0 .8em;vertical-align:-.1em}
.legend .key{white-space:nowrap}
.refused{color:var(--muted);font-size:.9rem;overflow-wrap:anywhere}
.empty{color:var(--muted)}
footer{color:var(--muted);font-size:.8rem;text-align:center;padding:8px}
@media (max-width:480px){main{padding:10px}section{padding:12px 10px}th,td{padding:5px 4px}svg .middle{display:none}}
@media (max-width:600px){
table.stack thead{display:none}
table.stack tr{display:block;border-bottom:1px solid var(--line);padding:4px 0}
table.stack td{display:flex;justify-content:space-between;gap:12px;border:0;padding:2px 4px;white-space:normal;width:auto}
table.stack td::before{content:attr(data-label);color:var(--muted);text-align:left}
table.stack td:first-child{font-weight:600}
table.stack td:last-child{text-align:right}
}
@media print{
:root{--bg:#fff;--card:#fff;--ink:#000;--muted:#3d4350;--line:#b8bec9;--bar:#1f4fa8;--bar2:#5b8bd9;--s2:#b45309;--s3:#047857;--s4:#7c3aed;--s5:#be123c;--note:#fff;--note-line:#8a6d1c}
main{max-width:none;padding:0}
section{border:0;border-radius:0;padding:0;margin:0 0 18px}
h1,h2,h3,.legend,figure.chart{break-after:avoid}
thead{display:table-header-group}
tr,.card,figure.chart,.note{break-inside:avoid}
footer{display:none}
}
)";

std::string signedCount(std::int64_t value) {
  return detail::signedCount(value, grouped, "\u2212");
}

std::string card(const std::string& id, const std::string& figure, const std::string& label,
                 const std::string& detail = {}) {
  return "<div class=\"card\" id=\"" + id + "\"><b>" + figure + "</b><span>" + html(label) +
         "</span>" + (detail.empty() ? "" : "<span>" + html(detail) + "</span>") + "</div>";
}

std::string subjectBlock(const Report& report, const ReportSubject& subject) {
  std::string available = detail::shownList(subject.available);
  if (subject.source) available += " SOURCE";
  const std::string preferences = detail::shownList(subject.preferences);
  std::string text = "<div class=\"subject\" id=\"subject\"><p>Available: " + html(available) +
                     (preferences.empty() ? "" : "; preferring " + html(preferences)) + "</p>";
  for (const auto& input : report.inputs) {
    text += "<p class=\"input\">Input" +
            (report.inputFormat == "plain" ? "" : " (" + html(report.inputFormat) + ")") + ": " +
            html(detail::inputText(input, grouped)) + "</p>";
  }
  const std::string period = detail::periodText(report.period);
  if (!period.empty()) {
    text += "<p id=\"period\">Period: " + html(period);
    if (report.period.requests < report.totals.requests) {
      text += " (the times of " + html(detail::requestsText(report.period.requests, grouped)) + ")";
    }
    text += "</p>";
  }
  return text + "</div>";
}

std::string summarySection(const Report& report, const ReportSubject& subject) {
  const std::uint64_t requests = report.totals.requests;
  const LanguageFigures& languages = report.languages;
  const auto share = [requests](std::uint64_t part) { return percent(shareOf(part, requests)); };
  std::string text = "<section id=\"summary\"><h2>Summary</h2><div class=\"cards\">";
  text += card("in-their-language", share(languages.inLanguage), "served in their language",
               detail::requestsText(languages.inLanguage, grouped));
  text += card("in-another-language", share(languages.otherLanguage), "served in another language",
               detail::requestsText(languages.otherLanguage, grouped));
  text += card("no-language", share(languages.noFirstChoice), "named no language",
               detail::requestsText(languages.noFirstChoice, grouped));
  text += "</div><h3>Translate next</h3>";
  if (report.byLanguage.empty()) {
    text +=
        "<p class=\"empty\">No candidate would serve more requests in their language or their "
        "first choice.</p>";
  } else {
    text += "<ol class=\"answers\" id=\"top-translations\">";
    for (std::size_t i = 0; i < std::min(detail::kSummaryTranslations, report.byLanguage.size());
         ++i) {
      text += "<li>" + html(detail::translationSentence(report.byLanguage[i], grouped)) + "</li>";
    }
    text += "</ol>";
  }
  const std::string dominance = detail::dominanceSentence(report, subject, grouped);
  if (!dominance.empty()) text += "<p class=\"note\" id=\"dominance\">" + html(dominance) + "</p>";
  return text + "</section>";
}

std::string totalsCards(const Report& report) {
  const TallyTotals& totals = report.totals;
  return "<div class=\"cards\" id=\"totals\">" +
         card("requests", grouped(totals.requests), "requests") +
         card("lines-read", grouped(totals.linesRead), "lines read") +
         card("distinct-headers", grouped(report.distinctHeaders), "distinct headers",
              report.distinctHeadersExact ? "" : "at least: more than the report keeps in memory") +
         card("no-header-requests", grouped(totals.noHeaderRequests), "requests with no header") +
         card("refused-requests", grouped(totals.refusedRequests), "requests refused",
              "on " + grouped(totals.refusedLines) +
                  (totals.refusedLines == 1 ? " line" : " lines")) +
         "</div>";
}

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
  return "<section id=\"served-section\"><h2>Served</h2>" +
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
  return "<section id=\"rules-section\"><h2>By rule</h2>" +
         barChart("rules-chart", "Share of requests by rule", bars, false) + table.done() +
         "</section>";
}

std::string unmetSection(const Report& report) {
  std::string text = "<section id=\"unmet-section\"><h2>Unmet demand</h2>";
  if (report.unmet.empty()) {
    return text +
           "<p class=\"empty\">Every request with a first choice is served it.</p></section>";
  }
  HtmlTable table("unmet", {"first choice", "requests", "share", "served instead"}, true);
  const std::size_t shown = std::min(detail::kUnmetRowsShown, report.unmet.size());
  for (std::size_t i = 0; i < shown; ++i) {
    const UnmetDemand& demand = report.unmet[i];
    table.add({demand.firstChoice, grouped(demand.requests),
               percent(shareOf(demand.requests, report.totals.requests)),
               detail::servedInsteadText(demand, grouped, "\u00a0")});
  }
  text += table.done();
  if (shown < report.unmet.size()) {
    text += "<p class=\"more\" id=\"unmet-more\">" + grouped(report.unmet.size() - shown) +
            " more first choices (every one in --format json and csv)</p>";
  }
  return text + "</section>";
}

std::string nextSection(const Report& report) {
  std::string text = "<section id=\"next-section\"><h2>What to translate next</h2>";
  text += "<p class=\"legend\">" + grouped(report.candidates) +
          " candidates tried. Requests newly served:" + swatch("bar") + "in their language /" +
          swatch("bar second") + "their first choice</p>";
  if (report.byLanguage.empty()) {
    return text +
           "<p class=\"empty\">No candidate would serve more requests in their language or their "
           "first choice.</p></section>";
  }
  std::vector<Bar> bars;
  std::ostringstream rows;
  rows << "<div class=\"table\"><table id=\"translate-next\"><thead><tr><th>add</th>"
       << "<th class=\"n\">in their language</th><th class=\"n\">first choice</th>"
       << "<th class=\"n\">first choice of</th></tr></thead>";
  for (const LanguageGain& group : report.byLanguage) {
    bars.push_back({languageName(group.language),
                    static_cast<double>(std::max<std::int64_t>(group.readers, 0)),
                    static_cast<double>(std::max<std::int64_t>(group.firstChoice, 0)),
                    signedCount(group.readers)});
    rows << "<tbody><tr><th colspan=\"4\" scope=\"rowgroup\">"
         << html(detail::translationSentence(group, grouped)) << "</th></tr>";
    for (const Gain& choice : group.choices) {
      rows << "<tr><td class=\"choice\">" << html(choice.tag) << "</td><td class=\"n\">"
           << signedCount(choice.language) << "</td><td class=\"n\">"
           << signedCount(choice.firstChoice) << "</td><td class=\"n\">"
           << grouped(choice.firstChoiceOf) << "</td></tr>";
    }
    rows << "</tbody>";
  }
  rows << "</table></div>";
  return text + barChart("next-chart", "Requests gained by adding one language", bars, true) +
         rows.str() + "</section>";
}

constexpr std::size_t kFirstChoiceSeries = 4;

std::string periodsSection(const Report& report) {
  if (report.periodUnit.empty()) return {};
  std::string text = "<section id=\"period-section\"><h2>By " + html(report.periodUnit) + "</h2>";
  if (report.periods.empty()) {
    return text + "<p class=\"empty\">No request carried a time.</p></section>";
  }
  std::vector<std::string> labels;
  std::vector<Series> languages = {
      {"served in their language", {}}, {"in another language", {}}, {"named no language", {}}};
  // The first choices charted: those that lead some period, in the order they first do.
  std::vector<std::string> leading;
  for (const PeriodFigures& period : report.periods) {
    for (std::size_t i = 0; i < std::min<std::size_t>(3, period.firstChoices.size()); ++i) {
      const std::string& tag = period.firstChoices[i].name;
      if (leading.size() < kFirstChoiceSeries &&
          std::find(leading.begin(), leading.end(), tag) == leading.end()) {
        leading.push_back(tag);
      }
    }
  }
  std::vector<Series> firstChoices;
  for (const auto& tag : leading) firstChoices.push_back({tag, {}});
  double firstTop = 0;
  HtmlTable table("by-period",
                  {report.periodUnit, "requests", "in their language", "in another language",
                   "named no language", "first choices"},
                  true, true);
  for (const PeriodFigures& period : report.periods) {
    labels.push_back(period.label);
    const LanguageFigures& figures = period.languages;
    const auto share = [&period](std::uint64_t part) { return shareOf(part, period.requests); };
    languages[0].values.push_back(share(figures.inLanguage));
    languages[1].values.push_back(share(figures.otherLanguage));
    languages[2].values.push_back(share(figures.noFirstChoice));
    for (Series& series : firstChoices) {
      double value = 0;
      for (const RequestCount& choice : period.firstChoices) {
        if (choice.name == series.name) value = share(choice.requests);
      }
      series.values.push_back(value);
      firstTop = std::max(firstTop, value);
    }
    std::string first;
    for (std::size_t i = 0; i < std::min<std::size_t>(3, period.firstChoices.size()); ++i) {
      // A no-break space keeps each tag with its share.
      first += (i ? ", " : "") + period.firstChoices[i].name + "\u00a0" +
               percent(share(period.firstChoices[i].requests));
    }
    table.add({period.label, grouped(period.requests), percent(share(figures.inLanguage)),
               percent(share(figures.otherLanguage)), percent(share(figures.noFirstChoice)),
               first});
  }
  // The first choices' chart reaches the next tenth above its largest share.
  const double firstChartTop = std::min(1.0, std::ceil(firstTop * 10 + 1e-9) / 10);
  text += "<h3>Served in their language, by " + html(report.periodUnit) + "</h3>" +
          lineChart("period-chart",
                    "Share of requests served in their language, by " + report.periodUnit, labels,
                    languages, 1.0);
  if (!firstChoices.empty()) {
    text += "<h3>First choices, by " + html(report.periodUnit) + "</h3>" +
            lineChart("first-choice-chart",
                      "Share of requests by first choice, by " + report.periodUnit, labels,
                      firstChoices, firstChartTop > 0 ? firstChartTop : 1.0);
  }
  return text + table.done() + "</section>";
}

std::string refusedSection(const Report& report) {
  if (report.refused.empty()) return {};
  std::string text =
      "<section id=\"refused\"><h2>Refused lines</h2><p class=\"more\">" +
      html(detail::requestsText(report.totals.refusedRequests, grouped)) + " on " +
      grouped(report.totals.refusedLines) + (report.totals.refusedLines == 1 ? " line" : " lines") +
      (report.refused.size() < report.totals.refusedLines ? "; the first shown" : "") +
      "</p><ul class=\"refused\">";
  for (const auto& line : report.refused) {
    text += "<li>" + html(detail::shownText(line.input)) + " line " + std::to_string(line.line) +
            ": " + html(line.reason) + "</li>";
  }
  return text + "</ul></section>";
}

}  // namespace

void writeReportHtml(std::ostream& out, const Report& report, const ReportSubject& subject) {
  out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      << "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
      << "<meta name=\"color-scheme\" content=\"light dark\">"
      << "<title>Locale report</title><style>" << kStyle << "</style></head><body><main>"
      << "<h1>What visitors are served</h1>" << subjectBlock(report, subject)
      << summarySection(report, subject) << totalsCards(report) << servedSection(report)
      << rulesSection(report) << unmetSection(report) << nextSection(report)
      << periodsSection(report) << refusedSection(report)
      << "<footer>quorvel report</footer></main></body></html>\n";
}

}  // namespace quorvel_tool
