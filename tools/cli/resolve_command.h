// `quorvel resolve`: the tag an entity is served in for requests given as arguments, as an
// Accept-Language header, or as a stream of lines.
#ifndef QUORVEL_TOOLS_RESOLVE_COMMAND_H
#define QUORVEL_TOOLS_RESOLVE_COMMAND_H

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/streams.h"

namespace quorvel_tool {

// Adds resolve's options, its REQUEST arguments and the footer of its --help.
void addResolveOptions(CLI::App& command, ResolveOptions& options, bool& json);

// Answers the requests (or the stream of --requests-from) on the streams; returns the exit
// status.
int runResolve(const ResolveOptions& options, bool json, const Streams& streams);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_RESOLVE_COMMAND_H
