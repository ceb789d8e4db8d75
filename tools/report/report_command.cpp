#include "report/report_command.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/registry_scan.h"
#include "input/line_reader.h"
#include "input/tag_input.h"
#include "negotiation/negotiation.h"
#include "quorvel400.h"
#include "report/progress.h"
#include "report/request_tally.h"

namespace quorvel_tool {

const std::vector<std::string> kReportFormats = {"text", "json", "csv", "html"};

std::vector<std::string> registryLocales() {
  std::set<std::string> locales;
  for (const auto& language : registeredLanguages()) {
    for (const auto& tag : quorvel400::lookupPerLangPriorityList(language)) {
      if (quorvel400::isKnownLocale(tag)) locales.insert(tag);
    }
  }
  return {locales.begin(), locales.end()};
}

std::vector<std::string> reportCandidates(const ReportOptions& options,
                                          const std::set<std::string>& available) {
  std::vector<std::string> tags;
  if (options.hasCandidates) {
    std::set<std::string> seen;
    for (const auto& tag : readTags(options.candidates)) {
      const std::string form = quorvel400::canonicalize(tag);
      if (form.empty()) throw InputError("the candidate " + quoted(tag) + " has no registry form");
      if (seen.insert(form).second) tags.push_back(form);
    }
  } else {
    tags = registryLocales();
  }
  std::vector<std::string> candidates;
  for (const auto& tag : tags) {
    if (available.count(tag) == 0) candidates.push_back(tag);
  }
  return candidates;
}

int runReport(const ReportOptions& options, const ReportSubject& subject,
              const std::set<std::string>& available, const NegotiatorFactory& negotiators,
              const Streams& streams) {
  const std::vector<std::string> candidates = reportCandidates(options, available);
  const bool showProgress = options.progress == ProgressMode::kOn ||
                            (options.progress == ProgressMode::kAuto && streams.errIsTerminal);
  RequestTally tally(options.strict);
  HeaderEvaluator evaluator(negotiators, candidates);
  tally.observeNewHeaders([&evaluator](const HeaderCount* header) { evaluator.add(header); });
  {
    ProgressLine progress(showProgress, streams.err);
    std::uint64_t lines = 0;
    for (const auto& input : subject.inputs) {
      LineReader reader(input, streams.input);
      Line line;
      while (reader.next(line)) {
        tally.add(line, reader.name());
        progress.update(reader.bytesRead(), reader.totalBytes(), ++lines);
      }
    }
  }
  evaluator.finish();
  const Report report = buildReport(tally, evaluator, options.top);
  std::ostream& out = streams.out;
  if (options.format == "json") {
    out << reportJson(report, subject)
               .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
        << '\n';
  } else if (options.format == "csv") {
    writeReportCsv(out, report, subject);
  } else if (options.format == "html") {
    writeReportHtml(out, report, subject);
  } else {
    writeReportText(out, report, subject);
  }
  return 0;
}

NegotiatorFactory negotiatorsFor(const Entity& entity) {
  return [&entity](const std::string& addedTag) -> Negotiator {
    auto extended = std::make_shared<Entity>(entity);
    if (!addedTag.empty()) {
      extended->available.insert(addedTag);
      extended->wideAvailable.insert(toWide(addedTag));
    }
    return [extended](const std::vector<LanguageRange>& ranges) {
      const Negotiation negotiation = negotiate(*extended, ranges);
      return HeaderOutcome{negotiation.decision.answer, ruleName(negotiation.decision.rule),
                           negotiation.firstChoice};
    };
  };
}

int runReportCommand(ReportCommand command, const Streams& streams) {
  if (command.progress && command.noProgress) {
    throw InputError("give either --progress or --no-progress");
  }
  ReportOptions& options = command.options;
  options.progress = command.progress     ? ProgressMode::kOn
                     : command.noProgress ? ProgressMode::kOff
                                          : ProgressMode::kAuto;
  if (options.inputs.empty()) options.inputs.push_back("-");

  Diagnostics diagnostics;
  // entityOf refuses an empty --available, so the report always has an entity to ask.
  const Entity entity = entityOf(command.entity, diagnostics);

  ReportSubject subject;
  for (const auto& tag : entity.available) {
    if (tag != quorvel400::SOURCE) subject.available.push_back(tag);
  }
  subject.preferences.assign(entity.preferences.begin(), entity.preferences.end());
  subject.source = entity.source;
  subject.inputs = options.inputs;
  const int status = runReport(options, subject, entity.available, negotiatorsFor(entity), streams);
  printLines(streams.err, diagnostics);
  return status;
}

}  // namespace quorvel_tool
