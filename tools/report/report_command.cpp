/*
 * Carries a parsed command line through to a written report. runReportCommand checks the options
 * that depend on one another, builds the entity and passes both to runReport. That settles the
 * candidate tags first, since the evaluator is built from them, then feeds every input line to a
 * tally whose outcome classes are added up in ReportFigures. buildReport turns those figures into
 * a Report, and one of four writers prints it. Bad options, candidates and inputs leave as
 * InputError, so the returned status is only ever 0 or 1.
 */
#include "report/report_command.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "cli/registry_scan.h"
#include "input/line_reader.h"
#include "input/tag_input.h"
#include "quorvel400.h"
#include "quorvel_negotiate.hpp"
#include "report/log_first_choices.h"
#include "report/own_tag.h"
#include "report/progress.h"
#include "report/request_tally.h"

namespace quorvel_tool {

const std::vector<std::string> kReportFormats = {"text", "json", "csv", "html"};
// The order matters: runReport casts a name's position in this list to PeriodUnit, so a new period
// goes at the same place in both.
const std::vector<std::string> kReportPeriods = {"day", "week", "month"};

namespace {

// The cores this process may run on: its affinity (taskset, a container's cpuset) where the
// system says, else every core.
std::size_t usableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  // The call fails where the machine has more cores than a cpu_set_t can hold; the count below
  // then stands in.
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<std::size_t>(CPU_COUNT(&set));
  }
#endif
  // hardware_concurrency may return 0 when the number is not known, and the pool size needs at
  // least 1.
  return std::max(1U, std::thread::hardware_concurrency());
}

// The names must be spelled as in kInputFormats, since refusedLinesHint compares them with the
// format in use and prints them as the value to try.
const char* formatName(LineLook look) {
  switch (look) {
    case LineLook::kCounted:
      return "counted";
    case LineLook::kCombined:
    case LineLook::kCombinedWithoutLanguage:
      return "combined";
    case LineLook::kJsonLines:
      return "jsonl";
    case LineLook::kNothingKnown:
      break;
  }
  return "";
}

// Each phrase completes the sentence "N of M lines look like ..." in refusedLinesHint.
const char* lookDescription(LineLook look) {
  switch (look) {
    case LineLook::kCounted:
      return "counted lines (COUNT<tab>HEADER)";
    case LineLook::kCombined:
      return "combined-format log lines";
    case LineLook::kCombinedWithoutLanguage:
      return "combined-format log lines without the Accept-Language value";
    case LineLook::kJsonLines:
      return "JSON objects";
    case LineLook::kNothingKnown:
      break;
  }
  return "";
}

}  // namespace

void checkInputsOpen(const std::vector<std::string>& inputs, const InputSource& source) {
  std::vector<std::string> failures;
  for (const std::string& path : inputs) {
    if (path == "-") continue;
    // Cleared so that a failure which sets no errno is not reported with the error of some earlier
    // call.
    errno = 0;
    std::FILE* file = source.openNamed(path);
    if (file != nullptr) {
      std::fclose(file);
      continue;
    }
    // Failures are gathered rather than thrown one by one, so that a single run names every input
    // to correct.
    failures.push_back(quoted(path) + ": " +
                       (errno != 0 ? std::strerror(errno) : "cannot open it"));
  }
  if (failures.empty()) return;
  // One failure gives "cannot read 'path': reason" in full; with two of five inputs the message
  // starts "cannot read 2 of 5 inputs: " and the loop below joins the failures with "; ".
  std::string message = failures.size() == 1
                            ? "cannot read " + failures.front()
                            : "cannot read " + std::to_string(failures.size()) + " of " +
                                  std::to_string(inputs.size()) + " inputs: ";
  if (failures.size() > 1) {
    for (std::size_t i = 0; i < failures.size(); ++i) message += (i ? "; " : "") + failures[i];
  }
  throw InputError(message);
}

std::string refusedLinesHint(const RequestTally& tally, InputFormat format) {
  const TallyTotals& totals = tally.totals();
  // Exactly half is not most: 50 refused of 100 gives 100 <= 100 and no hint, 51 gives one.
  if (totals.linesRead == 0 || totals.refusedLines * 2 <= totals.linesRead) return {};
  const std::string lines =
      std::to_string(totals.refusedLines) + " of " + std::to_string(totals.linesRead) + " lines";
  const auto look = tally.commonestRefusedLook();
  const std::string named = formatName(look.first);
  // The look must also cover more than half of the refused lines. With 60 of 100 lines refused, 40
  // that look like JSON objects (80 > 60) bring "40 of 100 lines look like JSON objects; try
  // --input-format jsonl", while 30 (60 > 60 fails) fall through to the first refused line.
  if (look.first != LineLook::kNothingKnown && look.second * 2 > totals.refusedLines) {
    const std::string some = std::to_string(look.second) + " of " +
                             std::to_string(totals.linesRead) + " lines look like " +
                             lookDescription(look.first);
    if (look.first == LineLook::kCombinedWithoutLanguage) {
      return some + "; add it to the log format as its last quoted field (see docs/cli.md)";
    }
    // Lines that look like the format already in use were refused for another reason, so naming
    // that format would not help; the first refusal's reason is shown instead.
    if (named != kInputFormats[static_cast<std::size_t>(format)]) {
      return some + "; try --input-format " + named;
    }
  }
  const RefusedLine& first = tally.refused().front();
  return lines + " were refused; the first, " + quoted(first.input) + " line " +
         std::to_string(first.line) + ": " + first.reason;
}

std::vector<std::string> registryLocales() {
  std::set<std::string> locales;
  for (const auto& language : registeredLanguages()) {
    for (const auto& tag : quorvel400::lookupPerLangPriorityList(language)) {
      // A priority list can also hold tags that are not locales of their own; these are dropped,
      // and the set removes locales that several languages share.
      if (quorvel400::isKnownLocale(tag)) locales.insert(tag);
    }
  }
  return {locales.begin(), locales.end()};
}

std::string candidateForm(const std::string& tag) {
  // The registry's canonical form of a region it lacks is the language alone (en for en_IN):
  // such a tag is tried as the site's own.
  const std::string registry = quorvel400::canonicalize(tag);
  // The order of the three attempts decides the result. A known locale wins, then the language
  // with its region, and the bare registry form comes last: tried earlier, it would turn en_IN
  // into en and lose the region.
  if (!registry.empty() && quorvel400::isKnownLocale(registry)) return registry;
  const std::string own = languageRegionForm(tag, true, false);
  if (!own.empty()) return own;
  if (!registry.empty()) return registry;
  throw InputError("the candidate " + quoted(tag) +
                   " is neither a registry tag nor a language with a region (es_419, en_IN)");
}

std::vector<std::string> reportCandidates(const ReportOptions& options,
                                          const std::set<std::string>& available,
                                          const std::vector<std::string>& fromLog) {
  std::vector<std::string> tags;
  if (options.hasCandidates) {
    for (const auto& tag : readTags(options.candidates)) tags.push_back(candidateForm(tag));
  } else {
    tags = registryLocales();
    tags.insert(tags.end(), fromLog.begin(), fromLog.end());
  }
  std::vector<std::string> candidates;
  std::set<std::string> seen;
  for (const auto& tag : tags) {
    // Duplicates are judged on the candidate's form, so two spellings in --candidates that lead to
    // one form are tried once, at the place of the first.
    if (!seen.insert(tag).second || isAvailable(tag, available)) continue;
    candidates.push_back(tag);
  }
  return candidates;
}

bool isAvailable(const std::string& tag, const std::set<std::string>& available) {
  if (available.count(tag) != 0) return true;
  // A site's own tag is matched in its own spelling (en-IN), which the candidate folds.
  for (const std::string& form : available) {
    if (sameFoldedTag(form, tag)) return true;
  }
  return false;
}

std::vector<std::string> logCandidates(const ReportOptions& options, const InputSource& source,
                                       const std::set<std::string>& available) {
  if (options.hasCandidates) return {};
  return logFirstChoices(
      options.inputs, source, options.log,
      [&available](const std::string& form) {
        // Known locales are skipped because registryLocales already supplies them; taking them
        // here would use up places among the kLogCandidates.
        return !quorvel400::isKnownLocale(quorvel400::canonicalize(form)) &&
               !isAvailable(form, available);
      },
      kLogCandidates);
}

int runReport(const ReportOptions& options, const ReportSubject& subject,
              const std::set<std::string>& available, const quorvel::Entity& entity,
              const Streams& streams) {
  // Bad candidates are answered before any input is read.
  std::vector<std::string> candidates = reportCandidates(options, available, {});
  const bool showProgress = options.progress == ProgressMode::kOn ||
                            (options.progress == ProgressMode::kAuto && streams.errIsTerminal);
  // Must precede logCandidates, which already reads the inputs.
  checkInputsOpen(subject.inputs, streams.input);
  const std::vector<std::string> fromLog = logCandidates(options, streams.input, available);
  // Rebuilt from the start rather than appended to, so that duplicates and available tags are
  // removed across both sources.
  if (!fromLog.empty()) candidates = reportCandidates(options, available, fromLog);
  const Candidates tried(entity, candidates);
  HeaderEvaluator evaluator(tried);
  // The caller's thread and one for each further core it may run on, up to eight in all.
  EvaluationPool pool(tried, std::min<std::size_t>(usableCores(), 8));
  ReportFigures figures(evaluator);
  // The sink holds a pointer to `figures`, and `figures` a reference to `evaluator`, so both are
  // declared before the tally and outlive it.
  RequestTally tally(evaluator, pool, figures.sink(), options.strict, options.log);
  if (!options.by.empty()) {
    // Expects `by` to be one of kReportPeriods, which the --by check ensures; an unlisted word
    // would give the end position, which is no PeriodUnit.
    const auto unit = std::find(kReportPeriods.begin(), kReportPeriods.end(), options.by);
    tally.countByPeriod(static_cast<PeriodUnit>(unit - kReportPeriods.begin()));
  }
  {
    // The enclosing block destroys the progress line before the report and the hint are written.
    ProgressLine progress(showProgress, streams.err, streams.errDescriptor);
    std::uint64_t lines = 0;
    for (const auto& input : subject.inputs) {
      LineReader reader(input, streams.input);
      tally.beginInput(reader.name());
      Line line;
      while (reader.next(line)) {
        tally.add(line);
        // `lines` runs on across all inputs, while the byte counts are those of the current
        // reader.
        progress.update(reader.bytesRead(), reader.totalBytes(), ++lines);
      }
    }
  }
  // Comes before buildReport, which reads the figures that the tally's sink has filled.
  tally.finish();
  Report report = buildReport(tally, figures, options.top);
  report.inputFormat = kInputFormats[static_cast<std::size_t>(options.log.format)];
  std::ostream& out = streams.out;
  if (options.format == "json") {
    // File names and log text need not be valid UTF-8; the replace handler puts U+FFFD for bad
    // bytes, where the default handler would throw after all the counting is done.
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
  const std::string hint = refusedLinesHint(tally, options.log.format);
  if (!hint.empty()) printLine(streams.err, hint);
  const TallyTotals& totals = report.totals;
  // An empty input refuses nothing and returns 0; 1 needs at least one line read and each of them
  // refused.
  return totals.linesRead > 0 && totals.refusedLines == totals.linesRead ? 1 : 0;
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
  const auto format = std::find(kInputFormats.begin(), kInputFormats.end(), command.inputFormat);
  options.log.format = static_cast<InputFormat>(format - kInputFormats.begin());
  // `field` has a default, so only fieldGiven shows its use; timeField is empty unless given and
  // needs no flag.
  if (options.log.format != InputFormat::kJsonLines &&
      (command.fieldGiven || !options.log.timeField.empty())) {
    throw InputError("--field and --time-field go with --input-format jsonl");
  }
  // Combined lines carry their time themselves; other formats need a time field, which the check
  // above has already limited to jsonl.
  if (!options.by.empty() && options.log.format != InputFormat::kCombined &&
      options.log.timeField.empty()) {
    throw InputError(
        "--by needs the time of each request: give --input-format combined, or "
        "jsonl with --time-field");
  }

  Diagnostics diagnostics;
  // entityOf refuses an empty --available, so the report always has an entity to ask.
  const Entity entity = entityOf(command.entity, diagnostics);

  ReportSubject subject;
  std::set<std::string> forms;
  const std::vector<std::string_view> available = entity.negotiable.available();
  const std::vector<std::string_view> availableForms = entity.negotiable.availableForms();
  // The two lists run in parallel: entry i of availableForms is the form of tag i. SOURCE is kept
  // out of the subject's list, which has its own `source` flag, but its form still counts as
  // available.
  for (std::size_t i = 0; i < available.size(); ++i) {
    if (available[i] != quorvel400::SOURCE) subject.available.emplace_back(available[i]);
    forms.emplace(availableForms[i]);
  }
  for (const std::string_view tag : entity.negotiable.preferences()) {
    subject.preferences.emplace_back(tag);
  }
  subject.source = entity.tags.source;
  subject.inputs = options.inputs;
  const int status = runReport(options, subject, forms, entity.negotiable, streams);
  printLines(streams.err, diagnostics);
  return status;
}

}  // namespace quorvel_tool
