#include "report/report_cli.h"

namespace quorvel_tool {
CLI::App* addReportCommand(CLI::App& app, ReportCommand& command, const std::string& tagsHelp) {
  auto* report = app.add_subcommand(
      "report",
      "Read request logs (one Accept-Language header a line) and report what the entity "
      "serves them, by which rule, the demand it leaves unmet and which tag to add next");
  report->add_option("--available", command.entity.available, "The tags the entity is available in")
      ->type_name("TAGS")
      ->required();
  report
      ->add_option("--prefer", command.entity.prefer,
                   "The entity's preferred fallback tags, in order")
      ->type_name("TAGS");
  report->add_flag("--source", command.entity.source,
                   "The entity has source content (adds SOURCE)");
  report
      ->add_option("--format", command.options.format,
                   "text (aligned tables, the default), json, csv or html")
      ->check(CLI::IsMember(kReportFormats));
  report->add_option("--top", command.options.top, "How many candidates to list (default 10)")
      ->check(CLI::Range(std::size_t{1}, std::size_t{100000}));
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
      tagsHelp +
      "\n\nA line is an Accept-Language header value, or a count, a tab and a header value for "
      "logs already aggregated. An empty line is a request without header. A malformed line "
      "is counted as refused, or with --strict ends the report.\n\nExit status: 0 on a report, "
      "2 on a usage error, an unreadable input or (with --strict) a malformed line, 3 when the "
      "output could not be written.");
  return report;
}

}  // namespace quorvel_tool
