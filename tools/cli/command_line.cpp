#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "cli/command_options.h"
#include "input/tag_input.h"

namespace quorvel_tool {
namespace {

const char* const kExitHelp =
    "Exit status: 0 on an answer, 1 when there is none (for any of the tags), 2 on a usage "
    "error or bad input (an unknown command or option, a missing value, an unreadable @FILE, a "
    "malformed header, text that is not UTF-8), 3 when the output could not be written or an "
    "internal check failed.";

const char* const kSeeHelp = " (see quorvel --help)";

bool isOptionLike(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

[[noreturn]] void throwCommandRequired() {
  throw InputError("a command is required: " + commandList("or", false) + kSeeHelp);
}

[[noreturn]] void throwUnknownCommand(const std::string& prefix, const std::string& word) {
  throw InputError(prefix + "unknown command " + quoted(word) + "; the commands are " +
                   commandList("and", true) + kSeeHelp);
}

// Returns the arguments to give the parser, after the checks it does not make or words
// differently: an unknown command or option is named as such, a value option followed by another
// option has no value, an option is given at most once, and a command without positional
// arguments takes none. "help [COMMAND]" becomes "[COMMAND] --help"; an empty value after "="
// ("--format=") becomes an argument of its own, so that the parser does not take the next
// argument for it; the options are put before the positional arguments.
std::vector<std::string> checkedArguments(CLI::App& app,
                                          const std::vector<std::string>& arguments) {
  if (arguments.empty()) throwCommandRequired();
  const std::string& first = arguments[0];
  if (first == "help") {
    if (arguments.size() == 1) return {"--help"};
    if (arguments.size() > 2)
      throw InputError("help takes at most one command" + std::string(kSeeHelp));
    if (findCommand(arguments[1]) == nullptr) throwUnknownCommand("help: ", arguments[1]);
    return {arguments[1], "--help"};
  }
  if (isOptionLike(first)) {
    if (app.get_option_no_throw(first) != nullptr) return arguments;  // --help, --version
    throw InputError(quoted(first) + " is not an option of quorvel itself; the command comes " +
                     "first and its options after it" + kSeeHelp);
  }
  if (findCommand(first) == nullptr) throwUnknownCommand("", first);
  CLI::App* command = app.get_subcommand(first);
  bool hasPositionals = false;
  for (const CLI::Option* option : command->get_options()) {
    hasPositionals = hasPositionals || option->get_positional();
  }
  std::vector<const CLI::Option*> given;
  std::vector<std::string> options{first};
  std::vector<std::string> positionals;
  std::vector<std::string> unexpected;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || !isOptionLike(argument)) {
      if (!hasPositionals) unexpected.push_back(quoted(argument));
      positionals.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = argument.find('=');
    const bool inlineValue = argument.compare(0, 2, "--") == 0 && equals != std::string::npos;
    const std::string name = inlineValue ? argument.substr(0, equals) : argument;
    const CLI::Option* option = command->get_option_no_throw(name);
    if (option == nullptr) {
      if (name == "--version") {
        throw InputError("--version is an option of quorvel itself (quorvel --version), not of " +
                         first + kSeeHelp);
      }
      throw InputError("unknown option " + quoted(name) + " for " + first + kSeeHelp);
    }
    if (option == command->get_help_ptr()) {
      options.push_back(argument);
      if (inlineValue) throw InputError(name + " takes no value" + kSeeHelp);
      continue;
    }
    if (std::find(given.begin(), given.end(), option) != given.end()) {
      throw InputError(option->get_name() +
                       ": given more than once; each option may be given once" + kSeeHelp);
    }
    given.push_back(option);
    if (option->get_expected_max() == 0) {
      if (inlineValue) throw InputError(option->get_name() + " takes no value" + kSeeHelp);
      options.push_back(argument);
      continue;
    }
    if (inlineValue) {
      if (equals + 1 < argument.size()) {
        options.push_back(argument);
      } else {
        // The parser reads "--format=" as "--format" and would take the next argument as its
        // value, so a script's "--format=$FORMAT" with nothing in FORMAT would swallow it.
        options.push_back(name);
        options.emplace_back();
      }
      continue;
    }
    options.push_back(argument);
    const bool nextIsOption = i + 1 < arguments.size() && isOptionLike(arguments[i + 1]) &&
                              command->get_option_no_throw(arguments[i + 1].substr(
                                  0, arguments[i + 1].find('='))) != nullptr;
    if (i + 1 == arguments.size() || nextIsOption) {
      throw InputError(
          option->get_name() + ": the value (" + option->get_type_name() + ") is missing" +
          (nextIsOption ? "; the next argument " + quoted(arguments[i + 1]) + " is an option"
                        : std::string()) +
          kSeeHelp);
    }
    options.push_back(arguments[++i]);
  }
  if (!unexpected.empty()) {
    std::string list;
    for (const auto& word : unexpected) list += (list.empty() ? "" : " ") + word;
    throw InputError(first + " takes no arguments; unexpected: " + list + kSeeHelp);
  }
  // The parser mistakes arguments on both sides of "--" (canonicalize en -- de), so the options
  // go first and every argument after one "--".
  if (!positionals.empty()) {
    options.emplace_back("--");
    options.insert(options.end(), positionals.begin(), positionals.end());
  }
  return options;
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments,
                                   Invocation& invocation, std::ostream& out) {
  CLI::App app{
      "quorvel: the locale registry, canonicalization and fallback decisions of the "
      "quorvel-4-0 library, on its built-in registry."};
  app.name("quorvel");
  app.set_version_flag("--version", std::string("quorvel ") + QUORVEL_TOOL_VERSION);
  // At most one command; its absence is reported below, after CLI11 has named unknown words.
  app.require_subcommand(0, 1);
  app.footer("quorvel help COMMAND, or quorvel COMMAND --help, describes a command.\n\n" +
             std::string(kTagsHelp) + "\n\n" + kExitHelp);
  for (const CommandRow& row : commandTable()) {
    row.addOptions(*app.add_subcommand(row.name, row.summary), invocation);
  }

  std::vector<std::string> parsed = checkedArguments(app, arguments);
  // CLI11 takes the arguments last first.
  std::reverse(parsed.begin(), parsed.end());
  try {
    app.parse(parsed);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return {nullptr, app.exit(error, out, out)};  // --help
    throw InputError(escaped(error.what()) + kSeeHelp);
  }
  for (const CommandRow& row : commandTable()) {
    if (app.get_subcommand(row.name)->parsed()) return {&row, 0};
  }
  throwCommandRequired();
}

}  // namespace quorvel_tool
