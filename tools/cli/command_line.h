// The tool's command line: which command was asked for, with its option values.
#ifndef QUORVEL_TOOLS_COMMAND_LINE_H
#define QUORVEL_TOOLS_COMMAND_LINE_H

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/entity.h"
#include "report/report_command.h"

namespace quorvel_tool {

enum class Command { kCanonicalize, kInfo, kResolve, kNormalize, kLookup, kRegistry, kReport };

struct Invocation {
  Command command = Command::kRegistry;
  bool json = false;
  std::vector<std::string> tags;  // canonicalize, info
  ResolveOptions resolve;
  EntityOptions normalize;
  LookupOptions lookup;
  ReportCommand report;
};

// Reads the arguments (those after the program name) into `invocation`. Returns an exit status
// when the command line has been answered already (--help, --version and help print their text
// on `out`), and nothing when the command is to be run. Throws InputError on a usage error.
std::optional<int> parseCommandLine(const std::vector<std::string>& arguments,
                                    Invocation& invocation, std::ostream& out);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_COMMAND_LINE_H
