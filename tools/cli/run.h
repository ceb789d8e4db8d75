// The whole tool as a function: the arguments in, the exit status out, the output and the
// lines for standard error written to the streams given.
#ifndef QUORVEL_TOOLS_RUN_H
#define QUORVEL_TOOLS_RUN_H

#include <ostream>
#include <string>
#include <vector>

namespace quorvel_tool {

// Runs the tool on the arguments after the program name. Every line on `err` starts with
// "quorvel: " and holds no raw control byte; a usage error (status 2) writes exactly one. With
// --json among the options, a status of 2 or 3 also writes {"error": {...}} on `out`.
int runTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// Returns whether --json is among the options (before any "--").
bool wantsJson(const std::vector<std::string>& arguments);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_RUN_H
