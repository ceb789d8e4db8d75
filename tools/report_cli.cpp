/*
 * Defines the options of the `report` subcommand and turns their values into a run of the report.
 * addReportCommand() only ties the options to fields of the command, which parsing fills;
 * runReportCommand() comes after parsing, checks the values, builds the entity's tags and passes
 * them to runReport() with a factory of negotiators. Each negotiator maps a header's ranges to an
 * outcome, for the entity as it is or with one tag added.
 */
#include "report_cli.h"

#include <iostream>

#include "accept_language.h"
#include "quorvel400.h"
#include "resolution.h"
#include "tag_input.h"

namespace quorvel_tool {
namespace {

namespace q = quorvel400;

struct EntityTags {
  q::LocaleSet available;
  q::LocaleList preferences;
};

// The header's ranges, best first, become the request and the leading preferences.
Outcome negotiateHeader(const EntityTags& entity, const std::vector<LanguageRange>& ranges) {
  Outcome outcome;
  q::LocaleString request;
  q::LocaleList preferences;
  bool first = true;
  for (const auto& range : rankedRanges(ranges)) {
    const q::LocaleString form = q::canonicalize(range.range);
    // The best range is the first choice even when its form is empty, while the request is the
    // best range that has a form: an empty form followed by fr leaves firstChoice empty and makes
    // fr the request.
    if (first) outcome.firstChoice = form;
    first = false;
    if (form.empty()) continue;
    if (request.empty()) {
      request = form;
    } else {
      preferences.push_back(form);
    }
  }
  // The entity's own preferences stand behind the header's; when no range has a form, the request
  // stays empty and they are the whole list.
  preferences.insert(preferences.end(), entity.preferences.begin(), entity.preferences.end());
  const Decision decision = decide(request, preferences, entity.available);
  outcome.served = decision.answer;
  outcome.rule = ruleName(decision.rule);
  return outcome;
}

}  // namespace

// The options keep references into `command`, so it has to outlive the parsing. Tags are stored as
// typed and read in runReportCommand().
CLI::App* addReportCommand(CLI::App& app, ReportCommand& command) {
  auto* report = app.add_subcommand(
      "report",
      "Read request logs (one Accept-Language header a line) and report what the entity "
      "serves them, by which rule, the demand it leaves unmet and which tag to add next");
  report->add_option("--available", command.available, "The tags the entity is available in")
      ->type_name("TAGS")
      ->required();
  report->add_option("--prefer", command.prefer, "The entity's preferred fallback tags, in order")
      ->type_name("TAGS");
  report->add_flag("--source", command.source, "The entity has source content (adds SOURCE)");
  report
      ->add_option("--format", command.options.format,
                   "text (aligned tables, the default), json, csv or html")
      ->check(CLI::IsMember(kReportFormats));
  report->add_option("--top", command.options.top, "How many candidates to list (default 10)")
      ->check(CLI::PositiveNumber);
  report
      ->add_option("--candidates", command.options.candidates,
                   "The tags to try adding (default: every registry locale not available)")
      ->type_name("TAGS");
  report->add_flag("--strict", command.options.strict,
                   "Stop at the first malformed line (exit status 2) instead of counting it");
  report->add_flag("--progress", command.progress, "Show a progress line on standard error");
  report->add_flag("--no-progress", command.noProgress, "Never show a progress line");
  report->add_option("INPUT", command.options.inputs,
                     "Files of request lines, plain or gzip-compressed; - or none for standard "
                     "input");
  report->footer(
      "A line is an Accept-Language header value, or a count, a tab and a header value for "
      "logs already aggregated. An empty line is a request without header. A malformed line "
      "is counted as refused, or with --strict ends the report.\n\nExit status: 0 on a report, "
      "2 on a usage error, an unreadable input or (with --strict) a malformed line, 3 when the "
      "output could not be written.");
  return report;
}

int runReportCommand(ReportCommand& command) {
  if (command.progress && command.noProgress) {
    throw InputError("give either --progress or --no-progress");
  }
  command.options.progress = command.progress     ? ProgressMode::kOn
                             : command.noProgress ? ProgressMode::kOff
                                                  : ProgressMode::kAuto;
  command.options.hasCandidates = !command.options.candidates.empty();
  // Filled in before the subject copies the inputs below, so that standard input is listed there
  // too.
  if (command.options.inputs.empty()) command.options.inputs.push_back("-");

  EntityTags entity;
  for (const auto& tag : readTags(command.available)) entity.available.insert(tag);
  // Tested before SOURCE goes in, so --source cannot make up for an empty --available.
  if (entity.available.empty()) throw InputError("--available is empty");
  if (command.source) entity.available.insert(q::SOURCE);
  for (const auto& tag : readTags(command.prefer)) {
    // SOURCE bypasses canonicalize(); a tag whose form is empty is left out without an error.
    const q::LocaleString form = tag == q::SOURCE ? q::SOURCE : q::canonicalize(tag);
    if (!form.empty()) entity.preferences.push_back(form);
  }

  ReportSubject subject;
  subject.available.assign(entity.available.begin(), entity.available.end());
  // The subject tells of SOURCE by its flag alone, while the set given to runReport() keeps it.
  subject.available.erase(
      std::remove(subject.available.begin(), subject.available.end(), q::SOURCE),
      subject.available.end());
  subject.preferences.assign(entity.preferences.begin(), entity.preferences.end());
  subject.source = command.source;
  subject.inputs = command.options.inputs;

  // The factory refers to entity, which lives until runReport() returns. Each negotiator holds its
  // own extended copy, so a tag added for one does not show in another.
  const NegotiatorFactory negotiators = [&entity](const std::string& addedTag) -> Negotiator {
    EntityTags extended = entity;
    if (!addedTag.empty()) extended.available.insert(addedTag);
    return [extended](const std::vector<LanguageRange>& ranges) {
      return negotiateHeader(extended, ranges);
    };
  };
  return runReport(command.options, subject, entity.available, negotiators, std::cout);
}

}  // namespace quorvel_tool
