// The option values of one command line, filled by the parser for the command asked for.
#ifndef QUORVEL_TOOLS_INVOCATION_H
#define QUORVEL_TOOLS_INVOCATION_H

#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/entity.h"
#include "report/report_command.h"

namespace quorvel_tool {

struct Invocation {
  bool json = false;
  std::vector<std::string> tags;  // canonicalize, info
  ResolveOptions resolve;
  EntityOptions normalize;
  LookupOptions lookup;
  ReportCommand report;
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_INVOCATION_H
