// The tool's commands, one row each: the parser, the help, the dispatch and every list of
// command names are made from this table.
#ifndef QUORVEL_TOOLS_COMMAND_TABLE_H
#define QUORVEL_TOOLS_COMMAND_TABLE_H

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "cli/invocation.h"
#include "cli/streams.h"

namespace quorvel_tool {

struct CommandRow {
  const char* name;
  // What the command prints, in one line, for quorvel --help.
  const char* summary;
  // Adds the command's options and arguments, whose values land in the invocation, and the
  // footer of its --help.
  void (*addOptions)(CLI::App& command, Invocation& invocation);
  // Runs the command on the values parsed, writing only to the streams; returns the exit status.
  int (*run)(Invocation& invocation, const Streams& streams);
};

// Every command, in the order quorvel --help lists them. `help` is no row: the command line
// reads "help [COMMAND]" as "[COMMAND] --help".
const std::vector<CommandRow>& commandTable();

// Returns the row of the command named `name`, or null.
const CommandRow* findCommand(const std::string& name);

// Returns the names of the commands as a list: "canonicalize, info, ..., registry or report"
// with `conjunction` "or"; with `withHelp`, help is the last of them.
std::string commandList(const char* conjunction, bool withHelp);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_COMMAND_TABLE_H
