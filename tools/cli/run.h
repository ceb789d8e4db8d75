// The whole tool as a function: the arguments in, the exit status out, every byte read and
// written through the streams given.
#ifndef QUORVEL_TOOLS_RUN_H
#define QUORVEL_TOOLS_RUN_H

#include <string>
#include <vector>

#include "cli/streams.h"

namespace quorvel_tool {

// Runs the tool on the arguments after the program name. Every line on `streams.err` starts
// with "quorvel: " and holds no raw control byte; a usage error (status 2) writes exactly one
// (a stream of requests also names its refused lines). With --json among the options, a status
// of 2 or 3 also writes {"error": {...}} on `streams.out`. When the output cannot be written
// the status is 3, with one line saying so.
int runTool(const std::vector<std::string>& arguments, const Streams& streams);

// Returns whether --json is among the options (before any "--").
bool wantsJson(const std::vector<std::string>& arguments);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_RUN_H
