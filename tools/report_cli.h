// The command line of `quorvel report`.
#ifndef QUORVEL_TOOLS_REPORT_CLI_H
#define QUORVEL_TOOLS_REPORT_CLI_H

#include <CLI/CLI.hpp>
#include <string>

#include "report_command.h"

namespace quorvel_tool {

struct ReportCommand {
  std::string available;
  std::string prefer;
  bool source = false;
  ReportOptions options;
  bool progress = false;
  bool noProgress = false;
};

// Adds the `report` subcommand to the tool's command line; its values land in `command`.
CLI::App* addReportCommand(CLI::App& app, ReportCommand& command);

// Runs the report the command line asked for. Returns the exit status.
int runReportCommand(ReportCommand& command);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REPORT_CLI_H
