/*
 * Holds the one table that ties a command's name and summary to two functions: the first binds its
 * options to fields of the Invocation, the second runs the command on those fields once parsing
 * has filled them. Most rows compute a result and pass it to printResult with the shared json
 * flag, while resolve and report go to runners of their own. Finding a command and listing the
 * names both walk this table, so a new row reaches both without further change.
 */
#include "cli/command_table.h"

#include "cli/command_options.h"
#include "cli/print_result.h"
#include "cli/resolve_command.h"
#include "report/report_cli.h"

namespace quorvel_tool {
namespace {

const char* const kTagsExitHelp =
    "Exit status: 0 when every tag has a registry form, 1 when one has none, 2 on a usage error "
    "or bad input (an unknown option, no TAG, an argument that is not UTF-8), 3 when the output "
    "could not be written.";

const char* const kMapExitHelp =
    "Exit status: 0 when the entity has a default, 1 when its map is empty (nothing answers), "
    "2 on a usage error or bad input (an unknown option, a missing value, an unreadable or "
    "binary @FILE, an empty --available, text that is not UTF-8), 3 when the output could not "
    "be written.";

const char* const kRegistryExitHelp =
    "Exit status: 0 on the listing, 2 on a usage error (an unknown option or an argument), 3 "
    "when the output could not be written.";

// Serves both canonicalize and info, which read the same invocation.tags. Because TAG is required,
// a command line without one fails in the parser and neither run function is reached.
void addTagArguments(CLI::App& command, Invocation& invocation) {
  command.add_option("TAG", invocation.tags, "Loosely written tags")->required();
  addJsonFlag(command, invocation.json);
  command.footer(kTagsExitHelp);
}

// Takes the entity and the flag instead of the whole invocation because normalize and lookup keep
// their entities in different fields.
void addMapOptions(CLI::App& command, EntityOptions& entity, bool& json) {
  addEntityOptions(command, entity);
  addJsonFlag(command, json);
  // The first operand has to become a std::string, since two character pointers cannot be joined
  // with +.
  command.footer(std::string(kTagsHelp) + "\n\n" + kMapExitHelp);
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointers in
// CommandRow; whatever they need must arrive through their parameters. The order of the rows is
// also the order of the names in commandList.
const std::vector<CommandRow> kCommands = {
    {"canonicalize", "Print each tag's registry form, one a line", addTagArguments,
     [](Invocation& invocation, const Streams& streams) {
       return printResult(canonicalizeTags(invocation.tags), invocation.json, streams);
     }},
    {"info",
     "For each tag: its registry form, whether that is a registered locale and/or language, its "
     "language, its priority ordinal and its language's priority list",
     addTagArguments,
     [](Invocation& invocation, const Streams& streams) {
       return printResult(describeTags(invocation.tags), invocation.json, streams);
     }},
    {"resolve",
     "Print the tag an entity is served in for each request: the request, its language, the "
     "first preference that resolves, SOURCE, or the dominant available tag",
     [](CLI::App& command, Invocation& invocation) {
       addResolveOptions(command, invocation.resolve, invocation.json);
     },
     [](Invocation& invocation, const Streams& streams) {
       return runResolve(invocation.resolve, invocation.json, streams);
     }},
    {"normalize", "Print the entity's normalized locale map, one KEY -> LIST entry a line",
     [](CLI::App& command, Invocation& invocation) {
       addMapOptions(command, invocation.normalize, invocation.json);
     },
     [](Invocation& invocation, const Streams& streams) {
       return printResult(normalizeEntity(invocation.normalize), invocation.json, streams);
     }},
    {"lookup", "Print each tag's answer read back from the entity's normalized locale map",
     [](CLI::App& command, Invocation& invocation) {
       addMapOptions(command, invocation.lookup.entity, invocation.json);
       // These tags land in the lookup options, apart from invocation.tags, which canonicalize and
       // info use.
       command.add_option("TAG", invocation.lookup.tags, "Requested tags")->required();
     },
     [](Invocation& invocation, const Streams& streams) {
       return printResult(lookupTags(invocation.lookup), invocation.json, streams);
     }},
    {"registry", "Print every language with its priority ordinal and priority list, in key order",
     [](CLI::App& command, Invocation& invocation) {
       addJsonFlag(command, invocation.json);
       command.footer(kRegistryExitHelp);
     },
     [](Invocation& invocation, const Streams& streams) {
       return printResult(listRegistry(), invocation.json, streams);
     }},
    {"report",
     "Read request logs (one Accept-Language header a line) and report what the entity serves "
     "them, by which rule, the demand it leaves unmet and which tag to add next",
     [](CLI::App& command, Invocation& invocation) {
       addReportOptions(command, invocation.report);
     },
     [](Invocation& invocation, const Streams& streams) {
       // The options are handed over by move, so invocation.report should not be relied on after
       // this call.
       return runReportCommand(std::move(invocation.report), streams);
     }},
};

}  // namespace

const std::vector<CommandRow>& commandTable() { return kCommands; }

// The match is exact, so a different case or a shortened name gives null, as does "help". The
// pointer refers to a row of kCommands and stays valid while the program runs.
const CommandRow* findCommand(const std::string& name) {
  for (const CommandRow& row : kCommands) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

std::string commandList(const char* conjunction, bool withHelp) {
  std::vector<std::string> names;
  for (const CommandRow& row : kCommands) names.emplace_back(row.name);
  if (withHelp) names.emplace_back("help");
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Only the last name is preceded by the conjunction, and without a comma: a, b and c with "or"
    // give "a, b or c". A single name gets no separator.
    if (i > 0) list += i + 1 == names.size() ? std::string(" ") + conjunction + " " : ", ";
    list += names[i];
  }
  return list;
}

}  // namespace quorvel_tool
