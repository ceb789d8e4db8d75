// The options and help texts several commands share.
#ifndef QUORVEL_TOOLS_COMMAND_OPTIONS_H
#define QUORVEL_TOOLS_COMMAND_OPTIONS_H

#include <CLI/CLI.hpp>

#include "cli/entity.h"

namespace quorvel_tool {

// What a TAGS value is, for the footers of the commands that take one.
extern const char* const kTagsHelp;

// Adds --json, which prints one JSON document instead of text.
void addJsonFlag(CLI::App& command, bool& json);

// Adds the options that describe an entity: --available (required), --prefer and --source.
void addEntityOptions(CLI::App& command, EntityOptions& options);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_COMMAND_OPTIONS_H
