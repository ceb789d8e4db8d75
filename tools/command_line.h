// The tool's command line: which command was asked for, with its option values.
#ifndef QUORVEL_TOOLS_COMMAND_LINE_H
#define QUORVEL_TOOLS_COMMAND_LINE_H

#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "entity.h"
#include "report_command.h"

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

// Reads the command line into `invocation`. Returns an exit status when the command line has
// been answered already (--help, --version print their text), and nothing when the command is
// to be run. Throws InputError on a usage error.
std::optional<int> parseCommandLine(int argc, char** argv, Invocation& invocation);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_COMMAND_LINE_H
