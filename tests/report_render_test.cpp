// The report's forms as a reader meets them: CSV that a spreadsheet opens without running
// anything, and the English names of the registry's languages.
#include "report/report_render.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/registry_scan.h"
#include "report/language_names.h"

namespace {

namespace tool = quorvel_tool;

std::string csvOf(const tool::Report& report, const tool::ReportSubject& subject) {
  std::ostringstream out;
  tool::writeReportCsv(out, report, subject);
  return out.str();
}

TEST(ReportCsv, CellsASpreadsheetWouldRunAsAFormulaAreText) {
  struct Row {
    const char* name;
    std::string input;     // an input's name, as the refused table shows it
    std::string expected;  // its cell
  };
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
    EXPECT_NE(csv.find("\n" + row.expected + ",3,malformed\n"), std::string::npos) << csv;
  }
}

TEST(ReportCsv, ServedInsteadOfNothingIsNoFormula) {
  tool::Report report;
  report.totals.requests = 43751;
  report.unmet.push_back({"ja", 43751, {{"", 43751}}});
  const std::string csv = csvOf(report, {});
  EXPECT_NE(csv.find("\nja,43751,1.000000,(none)=43751\n"), std::string::npos) << csv;
}

TEST(ReportCsv, AvailableTagsAsWrittenAreNeutralisedAndEscaped) {
  tool::ReportSubject subject;
  subject.available = {"=cmd|' /C calc'!A0", "de_DE"};
  tool::Report report;
  report.served.push_back({"=cmd|' /C calc'!A0", 5});
  report.served.push_back({"\x1b[31mx", 1});
  const std::string csv = csvOf(report, subject);
  EXPECT_NE(csv.find("\navailable,\"'=cmd|' /C calc'!A0 de_DE\"\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n\"'=cmd|' /C calc'!A0\",5,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n\\x1b[31mx,1,"), std::string::npos) << csv;
}

TEST(LanguageNames, EveryRegistryLanguageHasOneAndNothingElseDoes) {
  std::vector<std::string> named;
  for (const auto& row : tool::languageNames()) {
    EXPECT_FALSE(row.second.empty()) << row.first;
    named.push_back(row.first);
  }
  const std::set<std::string>& languages = tool::registeredLanguages();
  EXPECT_EQ(named, std::vector<std::string>(languages.begin(), languages.end()));
  EXPECT_EQ(tool::languageName("es"), "Spanish");
  EXPECT_EQ(tool::languageName("zh_TW"), "Chinese (Traditional)");
  EXPECT_EQ(tool::languageName("xx"), "xx");
}

}  // namespace
