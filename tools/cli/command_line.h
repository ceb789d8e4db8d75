// The tool's command line: which command was asked for, with its option values.
#ifndef QUORVEL_TOOLS_COMMAND_LINE_H
#define QUORVEL_TOOLS_COMMAND_LINE_H

#include <ostream>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "cli/invocation.h"

namespace quorvel_tool {

// What a command line comes to: a command to run on the values read into the invocation, or
// (command null) an exit status, the line having been answered already.
struct ParsedCommandLine {
  const CommandRow* command = nullptr;
  int status = 0;
};

// Reads the arguments (those after the program name) into `invocation`; --help, --version and
// help print their text on `out`. Throws InputError on a usage error.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments,
                                   Invocation& invocation, std::ostream& out);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_COMMAND_LINE_H
