// The report's whole path on any log: the log read as a file (plain or gzip) in each input form,
// counted by meaning, negotiated through the negotiation library with what each candidate would
// change, and rendered in the four forms. Every run keeps the report's sums (the served tags, the
// rules and the languages each add up to the requests; every input, unmet demand and period to
// its own), the same figures on one thread as on several, and forms that parse: one JSON document
// (nlohmann) with the same totals, CSV rows of balanced quotes, HTML whose elements nest and
// whose tables all close, text lines a terminal shows as they are.
//
// The input: its first byte chooses the form (bits 0-1: plain, counted, combined, jsonl with a
// time member), the period (bits 2-3: none, day, week, month) and the entity (bits 4-5); the
// rest is the log.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "input/line_reader.h"
#include "quorvel_negotiate.hpp"
#include "report/evaluation_pool.h"
#include "report/header_evaluator.h"
#include "report/report.h"
#include "report/report_render.h"
#include "report/request_tally.h"
#include "tool_fuzz_support.h"

namespace {

namespace tool = quorvel_tool;

// Enough lines for repeats, refusals, meanings shared and periods, few enough for many runs a
// second.
constexpr std::size_t kMaxLines = 64;

struct Site {
  std::vector<std::string> available;
  std::vector<std::string> preferences;
};

const Site kSites[] = {
    {{"de_DE", "en_GB", "en_US", "fr_FR"}, {"fr_FR"}},
    {{"de-DE", "zh_TW", "nb_NO", "es-419"}, {}},
    {{"en_US", "SOURCE"}, {"ja"}},
    {{"pt_BR", "zh_CN", "zh_TW", "it_IT"}, {"zh_TW", "pt"}},
};

const std::vector<std::string> kCandidates = {"de_AT", "en_AU", "es_ES", "es_MX", "fr_CH", "ja_JP",
                                              "nb",    "no_NO", "pt_PT", "sv_SE", "zh_HK", "ko_KR"};

const std::string& logPath() {
  static const std::string kPath = [] {
    char pattern[] = "/tmp/quorvel_fuzz_report_XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern) != nullptr);
    return std::string(pattern) + "/log";
  }();
  return kPath;
}

tool::Report reportOn(const quorvel::Entity& entity, const tool::Candidates& candidates,
                      const tool::LogFormatOptions& format, int by, std::size_t threads,
                      bool& failed, std::string& message) {
  tool::HeaderEvaluator evaluator(candidates);
  tool::EvaluationPool pool(candidates, threads);
  tool::ReportFigures figures(evaluator);
  tool::RequestTally tally(evaluator, pool, figures.sink(), false, format);
  if (by != 0) tally.countByPeriod(static_cast<tool::PeriodUnit>(by - 1));
  try {
    tool::LineReader reader(logPath());
    tally.beginInput(reader.name());
    tool::Line line;
    while (reader.next(line)) tally.add(line);
    tally.finish();
  } catch (const tool::InputError& error) {
    // A broken gzip stream, times in too many periods.
    failed = true;
    message = error.what();
    return tool::Report();
  }
  (void)entity;
  return tool::buildReport(tally, figures, 10);
}

void checkSums(const tool::Report& report) {
  const std::uint64_t requests = report.totals.requests;
  std::uint64_t served = 0;
  for (const auto& entry : report.served) served += entry.requests;
  FUZZ_CHECK(served == requests);
  std::uint64_t ruled = 0;
  std::uint64_t dominance = 0;
  for (const auto& entry : report.byRule) {
    ruled += entry.requests;
    if (entry.name == "dominance") dominance = entry.requests;
  }
  FUZZ_CHECK(ruled == requests);
  FUZZ_CHECK(report.dominance.requests == dominance);
  const tool::LanguageFigures& languages = report.languages;
  FUZZ_CHECK(languages.inLanguage + languages.otherLanguage + languages.noFirstChoice == requests);
  FUZZ_CHECK(languages.firstChoiceMet <= languages.inLanguage);
  std::uint64_t unmet = 0;
  for (const auto& demand : report.unmet) {
    std::uint64_t instead = 0;
    for (const auto& entry : demand.servedInstead) instead += entry.requests;
    FUZZ_CHECK(instead == demand.requests);
    unmet += demand.requests;
  }
  FUZZ_CHECK(unmet + languages.firstChoiceMet + languages.noFirstChoice == requests);
  std::uint64_t inputLines = 0;
  std::uint64_t inputRequests = 0;
  for (const auto& input : report.inputs) {
    inputLines += input.lines;
    inputRequests += input.requests;
  }
  FUZZ_CHECK(inputLines == report.totals.linesRead);
  FUZZ_CHECK(inputRequests == requests);
  FUZZ_CHECK(report.totals.refusedLines <= report.totals.linesRead);
  FUZZ_CHECK(report.totals.noHeaderRequests <= requests);
  std::uint64_t periods = 0;
  for (const auto& period : report.periods) {
    FUZZ_CHECK(period.languages.inLanguage + period.languages.otherLanguage +
                   period.languages.noFirstChoice ==
               period.requests);
    periods += period.requests;
  }
  if (!report.periodUnit.empty()) FUZZ_CHECK(periods == report.period.requests);
  for (const auto& gain : report.next) {
    FUZZ_CHECK(static_cast<std::uint64_t>(gain.firstChoice < 0 ? -gain.firstChoice
                                                               : gain.firstChoice) <= requests);
    FUZZ_CHECK(gain.firstChoice != 0 || gain.language != 0);
  }
}

// The CSV's rows: quoted fields double their quotes and end at a quote followed by a comma or a
// line end.
void checkCsv(const std::string& csv) {
  bool quoted = false;
  bool fieldStart = true;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < csv.size() && csv[i + 1] == '"') {
          ++i;
        } else {
          quoted = false;
          FUZZ_CHECK(i + 1 == csv.size() || csv[i + 1] == ',' || csv[i + 1] == '\n');
        }
      }
      continue;
    }
    if (c == '"') {
      FUZZ_CHECK(fieldStart);
      quoted = true;
    } else {
      FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
    }
    fieldStart = c == ',' || c == '\n';
  }
  FUZZ_CHECK(!quoted);
}

// The HTML's elements nest (void elements and those closed by "/>" aside), no text holds a raw
// "<" that starts no tag, and every table that opens closes.
void checkHtml(const std::string& html) {
  static const char* const kVoid[] = {"meta", "br", "hr", "img", "input", "link", "col", "wbr"};
  std::vector<std::string> open;
  std::size_t tables = 0;
  for (std::size_t i = html.find('<'); i != std::string::npos; i = html.find('<', i)) {
    const std::size_t end = html.find('>', i);
    FUZZ_CHECK(end != std::string::npos);
    std::string tag = html.substr(i + 1, end - i - 1);
    i = end + 1;
    if (tag.empty() || tag[0] == '!') continue;
    const bool closing = tag[0] == '/';
    const bool selfClosing = tag.back() == '/';
    std::string name = tag.substr(closing ? 1 : 0);
    name = name.substr(0, name.find_first_of(" \t\n/"));
    FUZZ_CHECK(!name.empty());
    for (const char c : name) FUZZ_CHECK((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    bool isVoid = selfClosing;
    for (const char* known : kVoid) isVoid = isVoid || name == known;
    if (closing) {
      FUZZ_CHECK(!open.empty() && open.back() == name);
      open.pop_back();
    } else if (!isVoid) {
      open.push_back(name);
      if (name == "table") ++tables;
    }
  }
  FUZZ_CHECK(open.empty());
  FUZZ_CHECK(tables > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  std::string log(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t cut = 0;
  for (std::size_t lines = 0; lines < kMaxLines && cut != std::string::npos; ++lines) {
    cut = log.find('\n', cut);
    if (cut != std::string::npos) ++cut;
  }
  if (cut != std::string::npos) log.resize(cut);
  {
    std::FILE* file = std::fopen(logPath().c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(log.data(), 1, log.size(), file) == log.size());
    FUZZ_CHECK(std::fclose(file) == 0);
  }

  tool::LogFormatOptions format;
  format.format = static_cast<tool::InputFormat>(choice & 3);
  if (format.format == tool::InputFormat::kJsonLines) format.timeField = "time";
  const bool timed = format.format == tool::InputFormat::kCombined ||
                     format.format == tool::InputFormat::kJsonLines;
  const int by = timed ? (choice >> 2) & 3 : 0;
  const Site& site = kSites[(choice >> 4) & 3];
  const quorvel::Entity entity(site.available, site.preferences);
  std::vector<std::string> candidates;
  for (const std::string& tag : kCandidates) {
    bool has = false;
    for (const auto form : entity.availableForms()) has = has || form == tag;
    if (!has) candidates.push_back(tag);
  }
  const tool::Candidates tried(entity, candidates);

  bool failed = false;
  std::string message;
  const tool::Report report = reportOn(entity, tried, format, by, 3, failed, message);
  bool failedAlone = false;
  std::string messageAlone;
  const tool::Report alone = reportOn(entity, tried, format, by, 1, failedAlone, messageAlone);
  FUZZ_CHECK(failed == failedAlone && message == messageAlone);
  if (failed) {
    FUZZ_CHECK(fuzz::isSafeLine(quorvel_tool::escaped(message)));
    return 0;
  }
  checkSums(report);

  tool::ReportSubject subject;
  for (const auto tag : entity.available()) subject.available.emplace_back(tag);
  for (const auto tag : entity.preferences()) subject.preferences.emplace_back(tag);
  subject.inputs = {"log"};

  const std::string json = tool::reportJson(report, subject)
                               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  FUZZ_CHECK(!document.is_discarded() && document.is_object());
  FUZZ_CHECK(document["totals"]["requests"] == report.totals.requests);
  FUZZ_CHECK(document["totals"]["linesRead"] == report.totals.linesRead);
  // One thread or three: the same report.
  FUZZ_CHECK(tool::reportJson(alone, subject)
                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) == json);

  std::ostringstream csv;
  tool::writeReportCsv(csv, report, subject);
  checkCsv(csv.str());
  std::ostringstream html;
  tool::writeReportHtml(html, report, subject);
  checkHtml(html.str());
  std::ostringstream text;
  tool::writeReportText(text, report, subject);
  std::istringstream lines(text.str());
  for (std::string line; std::getline(lines, line);) FUZZ_CHECK(fuzz::isSafeLine(line));
  return 0;
}
