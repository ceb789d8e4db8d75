// The command line of `quorvel report`.
#ifndef QUORVEL_TOOLS_REPORT_CLI_H
#define QUORVEL_TOOLS_REPORT_CLI_H

#include <CLI/CLI.hpp>

#include "report/report_command.h"

namespace quorvel_tool {

// Adds the `report` subcommand to the tool's command line; its values land in `command`.
CLI::App* addReportCommand(CLI::App& app, ReportCommand& command, const std::string& tagsHelp);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REPORT_CLI_H
