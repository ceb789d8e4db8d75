/*
 * Declares the report command's options, flags and positional inputs and ties them to the fields
 * of one ReportCommand, which parsing then fills. Checks on a single value are made by CLI11
 * during the parse. Rules that span several options, such as --by needing a source of times, are
 * left to runReportCommand, which reads the filled ReportCommand afterwards.
 */
#include "report/report_cli.h"

#include "cli/command_options.h"

namespace quorvel_tool {

// The options keep references into `report`, as bound fields and in capturing lambdas, so it must
// outlive the parsing of `command`.
void addReportOptions(CLI::App& command, ReportCommand& report) {
  addEntityOptions(command, report.entity);
  // The pointer is kept for excludes below: --format and --json given together are refused, rather
  // than one overriding the other.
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
            // Records that the option was given at all, which an empty TAGS string could not show.
            report.options.hasCandidates = true;
          },
          "The tags to try adding, registry tags or languages with a region the registry lacks "
          "(es_419) (default: every registry locale not available, and the log's most requested "
          "such first choices)")
      ->type_name("TAGS");
  // The name stays text here; runReportCommand finds the InputFormat by its position in
  // kInputFormats, so this check also guarantees that the lookup succeeds.
  command
      .add_option("--input-format", report.inputFormat,
                  "How each line is written: plain (an Accept-Language value, the default), "
                  "counted (COUNT<tab>VALUE), combined (the nginx/Apache combined format with the "
                  "value as its last quoted field) or jsonl (one JSON object)")
      ->check(CLI::IsMember(kInputFormats));
  command
      .add_option_function<std::string>(
          "--field",
          [&report](const std::string& name) {
            report.options.log.field = name;
            // The field has a default name, so its value cannot tell whether the option was used;
            // runReportCommand refuses it for formats other than jsonl.
            report.fieldGiven = true;
          },
          "jsonl: the member that holds the Accept-Language value (default accept_language)")
      ->type_name("NAME");
  command
      .add_option("--time-field", report.options.log.timeField,
                  "jsonl: the member that holds the request's time (ISO 8601)")
      ->type_name("NAME");
  // Only the word is checked here; whether the lines carry times depends on --input-format and
  // --time-field together.
  command
      .add_option("--by", report.options.by,
                  "Also count first choices and served languages by day, week or month "
                  "(inputs with times)")
      ->check(CLI::IsMember(kReportPeriods));
  command.add_flag("--strict", report.options.strict,
                   "Stop at the first malformed line (exit status 2) instead of counting it");
  command.add_flag("--progress", report.progress, "Show a progress line on standard error");
  command.add_flag("--no-progress", report.noProgress, "Never show a progress line");
  command.add_option("INPUT", report.options.inputs,
                     "Files of request lines, plain or gzip-compressed; - or none for standard "
                     "input");
  command.footer(
      std::string(kTagsHelp) +
      "\n\nA line is one request: its Accept-Language header value (plain), or a count, a tab "
      "and a header value for logs already aggregated (counted), or a combined-format or JSON "
      "line holding the value. An empty value, or \"-\" in the combined format, is a request "
      "without header. A malformed line is counted as refused, or with --strict ends the "
      "report.\n\nExit status: 0 on a report, 1 when every line was refused, 2 on a usage "
      "error, an unreadable input or (with --strict) a malformed line, 3 when the output could "
      "not be written or the report could not finish.");
}

}  // namespace quorvel_tool
