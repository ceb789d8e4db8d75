// The command line of `quorvel report`.
#ifndef QUORVEL_TOOLS_REPORT_CLI_H
#define QUORVEL_TOOLS_REPORT_CLI_H

#include <CLI/CLI.hpp>

#include "report/report_command.h"

namespace quorvel_tool {

// Adds the report's options, its INPUT arguments and the footer of its --help; their values
// land in `report`.
void addReportOptions(CLI::App& command, ReportCommand& report);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REPORT_CLI_H
