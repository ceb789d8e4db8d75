// The report's forms as a reader meets them: the answer in words and where each form puts it,
// CSV that a spreadsheet opens without running anything, and the English names of the
// registry's languages. The figures themselves are checked on generated logs (report/).
#include "report/report_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/registry_scan.h"
#include "report/language_names.h"

namespace {

namespace tool = quorvel_tool;

// This helper and the two after it render one form into a string, so that a test can search the
// whole output and print it when a check fails.
std::string csvOf(const tool::Report& report, const tool::ReportSubject& subject) {
  std::ostringstream out;
  tool::writeReportCsv(out, report, subject);
  return out.str();
}

std::string textOf(const tool::Report& report, const tool::ReportSubject& subject) {
  std::ostringstream out;
  tool::writeReportText(out, report, subject);
  return out.str();
}

std::string htmlOf(const tool::Report& report, const tool::ReportSubject& subject) {
  std::ostringstream out;
  tool::writeReportHtml(out, report, subject);
  return out.str();
}

// The three figures are independent. A tag can bring readers their language without being anyone's
// first choice (900, 0, 0), or gain first choices where the language was already served (0, 40,
// 40).
tool::Gain choice(const char* tag, std::int64_t language, std::int64_t firstChoice,
                  std::uint64_t firstChoiceOf) {
  tool::Gain gain;
  gain.tag = tag;
  gain.language = language;
  gain.firstChoice = firstChoice;
  gain.firstChoiceOf = firstChoiceOf;
  return gain;
}

// Builds a language's entry from its tags, which stay in the order given. The group's figures are
// the largest of any tag, not sums, because tags of one language bring the same readers: es_ES and
// es_MX with 900 each give 900 readers, not 1800.
tool::LanguageGain group(const char* language, std::vector<tool::Gain> choices) {
  tool::LanguageGain gain;
  gain.language = language;
  gain.choices = std::move(choices);
  for (const auto& entry : gain.choices) {
    gain.readers = std::max(gain.readers, entry.language);
    gain.firstChoice = std::max(gain.firstChoice, entry.firstChoice);
  }
  return gain;
}

TEST(ReportWords, ATranslationIsNamedByItsLanguageWithItsRegionalChoices) {
  struct Row {
    const char* name;
    tool::LanguageGain gain;
    std::string expected;
  };
  // The rows fix how a sentence is put together. Tags with the best language figure are listed, at
  // most three by name, so five equal ones end in "or 2 more". The "first choice of" part takes
  // its number from firstChoiceOf: ja_JP, with a firstChoice of 1 but a firstChoiceOf of 0, gets
  // none. When the language gains nothing, as for fr_CH, the gain in first choices is given
  // instead.
  const std::vector<Row> rows = {
      {"two tags bring the same readers; one is asked for by name",
       group("es", {choice("es_ES", 900, 0, 0), choice("es_MX", 900, 700, 700)}),
       "Spanish: +900 requests in their language (es_ES or es_MX; es_MX is the first choice of "
       "700)"},
      {"readers asking for the language alone", group("ja", {choice("ja_JP", 1, 1, 0)}),
       "Japanese: +1 request in their language (ja_JP)"},
      {"only the best tags are the choice",
       group("pt", {choice("pt_BR", 50, 50, 50), choice("pt_PT", 20, 0, 3)}),
       "Portuguese: +50 requests in their language (pt_BR, the first choice of 50)"},
      {"the tag asked for by name is not the best",
       group("pt", {choice("pt_PT", 50, 0, 0), choice("pt_BR", 20, 20, 20)}),
       "Portuguese: +50 requests in their language (pt_PT; pt_BR is the first choice of 20)"},
      {"many equal tags",
       group("ar", {choice("ar_AE", 5, 0, 0), choice("ar_BH", 5, 0, 0), choice("ar_DZ", 5, 0, 0),
                    choice("ar_EG", 5, 0, 0), choice("ar_IQ", 5, 0, 0)}),
       "Arabic: +5 requests in their language (ar_AE, ar_BH, ar_DZ or 2 more)"},
      {"readers served in their language already", group("fr", {choice("fr_CH", 0, 40, 40)}),
       "French: 0 requests in their language, +40 their first choice (fr_CH, the first choice "
       "of 40)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(tool::detail::translationSentence(row.gain, tool::detail::digits), row.expected);
  }
}

TEST(ReportWords, WhatTheRegistrysOrderDecidedIsSaid) {
  tool::Report report;
  report.totals.requests = 200;
  tool::ReportSubject subject;
  // No request was decided by the registry's order yet, so there is nothing to say and the
  // sentence is empty.
  EXPECT_EQ(tool::detail::dominanceSentence(report, subject, tool::detail::digits), "");
  // 30 of the 200 requests give the 15.0% of both sentences below.
  report.dominance.requests = 30;
  report.dominance.tags = {{"de_DE", 30, "de"}};
  EXPECT_EQ(tool::detail::dominanceSentence(report, subject, tool::detail::digits),
            "15.0% of requests named no language of the site and got de_DE, the first in the "
            "registry's order; give --prefer to choose.");
  // With a second tag each one carries its own count, and 29 + 1 keeps the total at 30. With
  // preferences set, the advice to give --prefer would be pointless, so the ending says that the
  // headers refused them.
  report.dominance.tags = {{"de_DE", 29, "de"}, {"fr_FR", 1, "fr"}};
  subject.preferences = {"en_US"};
  EXPECT_EQ(tool::detail::dominanceSentence(report, subject, tool::detail::digits),
            "15.0% of requests named no language of the site and got de_DE (29 requests) or "
            "fr_FR (1 request), the first in the registry's order; their headers refused the "
            "site's preferences.");
}

// A report with every part filled, as a log with times read --by day gives one.
tool::Report fullReport() {
  tool::Report report;
  // The figures here have to agree with each other, since the forms print them side by side: the
  // totals repeat the single input's 120 lines, 200 requests, 2 refused lines and 9 refused
  // requests.
  report.totals.linesRead = 120;
  report.totals.requests = 200;
  report.totals.refusedLines = 2;
  report.totals.refusedRequests = 9;
  report.distinctHeaders = 14;
  report.distinctHeadersExact = false;  // more than the report keeps in memory
  report.inputFormat = "combined";
  report.inputs = {{"access.log", 120, 200, 2, 9}};
  // Both ends are inclusive: the last second is 172799 after the first, two days less one second,
  // so it prints as 23:59:59.
  report.period = {true, 1791590400, 1791763199, 200};  // 2026-10-10 to 2026-10-11
  // The first, third and fourth figures share out all requests: 150 + 20 + 30 = 200. The second is
  // not part of that sum. Each figure is also the sum of the two days' figures below, such as 100
  // + 50 = 150.
  report.languages = {150, 120, 20, 30};
  report.dominance.requests = 30;
  report.dominance.tags = {{"de_DE", 30, "de"}};
  report.served = {{"de_DE", 120, "de"}, {"en_US", 80, "en"}};
  // Fourteen first choices, xx_0 with 14 requests down to xx_13 with 1. That is four more than the
  // text and HTML forms list, while JSON and CSV carry them all.
  for (int i = 0; i < 14; ++i) {
    report.unmet.push_back({"xx_" + std::to_string(i),
                            14 - static_cast<std::uint64_t>(i),
                            {{"en_US", 14 - static_cast<std::uint64_t>(i), "en"}},
                            ""});
  }
  report.byLanguage = {group("es", {choice("es_ES", 9, 0, 0), choice("es_MX", 9, 7, 7)})};
  report.next = report.byLanguage[0].choices;
  report.candidates = 2;
  report.periodUnit = "day";
  // The second day starts 86400 seconds after the first, and 120 + 80 requests make the total of
  // 200. The second day's 50 of 80 and 20 of 80 give the 62.5% and 25.0% looked for in the text
  // form.
  report.periods = {{"2026-10-10", 1791590400, 120, {100, 80, 10, 10}, {{"de_DE", 60, "de"}}},
                    {"2026-10-11", 1791676800, 80, {50, 40, 10, 20}, {{"de_DE", 20, "de"}}}};
  return report;
}

TEST(ReportForms, EachFormSaysTheAnswerAndTheFiguresBehindIt) {
  const tool::Report report = fullReport();
  tool::ReportSubject subject;
  subject.available = {"de_DE", "en_US"};
  const std::string translation =
      "Spanish: +9 requests in their language (es_ES or es_MX; es_MX is the first choice of 7)";
  const std::string dominance =
      "15.0% of requests named no language of the site and got de_DE, the first in the "
      "registry's order; give --prefer to choose.";

  const std::string text = textOf(report, subject);
  // The summary has to follow the period line after one blank line: the first line break ends the
  // period line, the second makes the blank line, and the summary starts two characters after the
  // first.
  EXPECT_EQ(text.find("Summary"), text.find('\n', text.find("Period: ")) + 2) << text;
  EXPECT_NE(text.find("Input (combined): access.log: 120 lines, 200 requests; 2 lines refused "
                      "(9 requests)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Period: 2026-10-10 00:00:00 to 2026-10-11 23:59:59 UTC\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    1. " + translation + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  " + dominance + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  4 more first choices"), std::string::npos) << text;
  // A count that is not exact is a lower bound, so the text says "at least". HTML says the same
  // below, and JSON and CSV give a separate flag.
  EXPECT_NE(text.find("  distinct headers         at least 14\n"), std::string::npos) << text;
  // Counting from xx_0, ten rows end at xx_9, so xx_10 is the first that must be left out.
  EXPECT_EQ(text.find("xx_10"), std::string::npos) << text;
  // The line break and the indent tie the match to the start of a table row. The period line also
  // holds this date, but in the middle of the line.
  const std::size_t day = text.find("\n  2026-10-11 ");
  ASSERT_NE(day, std::string::npos) << text;
  // Cuts out the row alone, from after the leading line break up to the next one, so that a figure
  // elsewhere in the report can't satisfy the checks on this day.
  const std::string dayLine = text.substr(day + 1, text.find('\n', day + 1) - day - 1);
  EXPECT_NE(dayLine.find(" 80 "), std::string::npos) << dayLine;
  EXPECT_NE(dayLine.find(" 62.5% "), std::string::npos) << dayLine;
  EXPECT_NE(dayLine.find("de_DE 25.0%"), std::string::npos) << dayLine;

  const std::string html = htmlOf(report, subject);
  // The answer comes before the first table. A missing summary fails as well, because find then
  // gives npos, which is less than no other position.
  EXPECT_LT(html.find("id=\"summary\""), html.find("<table"));
  EXPECT_NE(html.find("<li>" + translation + "</li>"), std::string::npos);
  // Forty characters end well before the apostrophe in "registry's", so the check does not depend
  // on how the markup writes that character.
  EXPECT_NE(html.find(dominance.substr(0, 40)), std::string::npos);
  EXPECT_NE(html.find("4 more first choices"), std::string::npos);
  EXPECT_NE(html.find("id=\"period-chart\""), std::string::npos);
  EXPECT_NE(html.find("Period: 2026-10-10 00:00:00 to"), std::string::npos);
  EXPECT_NE(html.find("<b>14</b><span>distinct headers</span><span>at least"), std::string::npos);

  const nlohmann::ordered_json json = tool::reportJson(report, subject);
  EXPECT_EQ(json["summary"]["translateFirst"][0], translation);
  EXPECT_EQ(json["dominance"]["text"], dominance);
  EXPECT_EQ(json["unmetDemand"].size(), 14u);
  EXPECT_EQ(json["period"]["first"], "2026-10-10T00:00:00Z");
  // The share is a fraction, not a percentage: 50 / 80 = 0.625, which a double holds exactly, so
  // comparing for equality works.
  EXPECT_EQ(json["byPeriod"]["periods"][1]["servedInTheirLanguage"]["share"], 0.625);
  EXPECT_EQ(json["inputs"][0]["refusedRequests"], 9);
  EXPECT_EQ(json["totals"]["distinctHeadersExact"], false);

  const std::string csv = csvOf(report, subject);
  // The sentence contains a comma, so its cell must be quoted to stay one cell.
  EXPECT_NE(csv.find("\ndominance,\"" + dominance + "\"\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nxx_13,1,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\ndistinctHeaders,14\ndistinctHeadersExact,false\n"), std::string::npos)
      << csv;
  // The share has six decimals in CSV, where the text form rounds the same 50 of 80 to 62.5%.
  EXPECT_NE(csv.find("\nday,2026-10-11,2026-10-11T00:00:00Z,80,50,0.625000,"), std::string::npos)
      << csv;
}

TEST(ReportCsv, CellsASpreadsheetWouldRunAsAFormulaAreText) {
  struct Row {
    const char* name;
    std::string input;     // an input's name, as the refused table shows it
    std::string expected;  // its cell
  };
  // A cell that would start a formula gets a leading apostrophe and is quoted, with the quotes
  // inside it doubled. The first character alone does not decide: "-1+1" is changed, but "-12" is
  // a plain number and stays as it is.
  const std::vector<Row> rows = {
      {"equals", "=HYPERLINK(\"http://x\",\"log\")",
       "\"'=HYPERLINK(\"\"http://x\"\",\"\"log\"\")\""},
      {"plus", "+1+1", "\"'+1+1\""},
      {"minus", "-1+1", "\"'-1+1\""},
      {"at", "@SUM(A1)", "\"'@SUM(A1)\""},
      // Control bytes are escaped before the cell is written, so a tab or a carriage return
      // never begins one.
      {"tab", "\tx", "\\x09x"},
      {"carriage return", "\rx", "\\x0dx"},
      {"a number stays a number", "-12", "-12"},
      {"a plain name", "access.log", "access.log"},
      {"a comma is quoted", "a,b", "\"a,b\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    tool::Report report;
    report.refused.push_back({row.input, 3, "malformed"});
    const std::string csv = csvOf(report, {});
    // The line breaks at both ends pin the whole row, so a stray quote or apostrophe around the
    // first cell would fail the match.
    EXPECT_NE(csv.find("\n" + row.expected + ",3,malformed,1\n"), std::string::npos) << csv;
  }
}

TEST(ReportCsv, ServedInsteadOfNothingIsNoFormula) {
  tool::Report report;
  report.totals.requests = 43751;
  // The empty name stands for requests that were served nothing. Written as it is, the cell would
  // begin with "=43751" and read as a formula; "(none)" in front prevents that without an
  // apostrophe. All 43751 requests share this first choice, hence 1.000000.
  report.unmet.push_back({"ja", 43751, {{"", 43751, ""}}, "ja"});
  const std::string csv = csvOf(report, {});
  EXPECT_NE(csv.find("\nja,43751,1.000000,(none)=43751,ja\n"), std::string::npos) << csv;
}

TEST(ReportCsv, AvailableTagsAsWrittenAreNeutralisedAndEscaped) {
  tool::ReportSubject subject;
  // The available tags are joined by spaces into one cell, so the equals sign of the first tag
  // begins the whole cell, and one apostrophe covers both tags.
  subject.available = {"=cmd|' /C calc'!A0", "de_DE"};
  // The control byte sits inside the second tag, not at the start of a cell: escaping applies to
  // the whole text.
  subject.preferences = {"de_DE", "x\x1cy"};
  tool::Report report;
  report.served.push_back({"=cmd|' /C calc'!A0", 5, ""});
  report.served.push_back({"\x1b[31mx", 1, ""});
  const std::string csv = csvOf(report, subject);
  EXPECT_NE(csv.find("\navailable,\"'=cmd|' /C calc'!A0 de_DE\"\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n\"'=cmd|' /C calc'!A0\",5,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n\\x1b[31mx,1,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\npreferences,de_DE x\\x1cy\n"), std::string::npos) << csv;
}

TEST(LanguageNames, EveryRegistryLanguageHasOneAndNothingElseDoes) {
  std::vector<std::string> named;
  for (const auto& row : tool::languageNames()) {
    EXPECT_FALSE(row.second.empty()) << row.first;
    named.push_back(row.first);
  }
  const std::set<std::string>& languages = tool::registeredLanguages();
  // A set iterates in sorted order without duplicates, so equality demands that the table of names
  // is sorted, has one row for each language and holds nothing more. A new registry language needs
  // its row at the right place.
  EXPECT_EQ(named, std::vector<std::string>(languages.begin(), languages.end()));
  EXPECT_EQ(tool::languageName("es"), "Spanish");
  EXPECT_EQ(tool::languageName("zh_TW"), "Chinese (Traditional)");
  // A language without a name is given back as its tag.
  EXPECT_EQ(tool::languageName("xx"), "xx");
}

}  // namespace
