#include "report/report_cli.h"

#include "cli/command_options.h"

namespace quorvel_tool {

void addReportOptions(CLI::App& command, ReportCommand& report) {
  addEntityOptions(command, report.entity);
  CLI::Option* format = command
                            .add_option("--format", report.options.format,
                                        "text (aligned tables, the default), json, csv or html")
                            ->check(CLI::IsMember(kReportFormats));
  // --json is every command's way to ask for one JSON document; here it names a format.
  command
      .add_flag_callback(
          "--json", [&report] { report.options.format = "json"; },
          "Print one JSON document (the same as --format json)")
      ->excludes(format);
  command.add_option("--top", report.options.top, "How many candidates to list (default 10)")
      ->check(CLI::Range(std::size_t{1}, std::size_t{100000}));
  command
      .add_option_function<std::string>(
          "--candidates",
          [&report](const std::string& tags) {
            report.options.candidates = tags;
            report.options.hasCandidates = true;
          },
          "The tags to try adding (default: every registry locale not available)")
      ->type_name("TAGS");
  command.add_flag("--strict", report.options.strict,
                   "Stop at the first malformed line (exit status 2) instead of counting it");
  command.add_flag("--progress", report.progress, "Show a progress line on standard error");
  command.add_flag("--no-progress", report.noProgress, "Never show a progress line");
  command.add_option("INPUT", report.options.inputs,
                     "Files of request lines, plain or gzip-compressed; - or none for standard "
                     "input");
  command.footer(
      std::string(kTagsHelp) +
      "\n\nA line is an Accept-Language header value, or a count, a tab and a header value for "
      "logs already aggregated. An empty line is a request without header. A malformed line "
      "is counted as refused, or with --strict ends the report.\n\nExit status: 0 on a report, "
      "2 on a usage error, an unreadable input or (with --strict) a malformed line, 3 when the "
      "output could not be written.");
}

}  // namespace quorvel_tool
