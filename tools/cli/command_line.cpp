#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "input/tag_input.h"
#include "report/report_cli.h"

namespace quorvel_tool {
namespace {

const char* const kTagsHelp =
    "TAGS is a list of tags separated by commas or blanks (\"de_DE,en_GB\"), or @FILE to read "
    "them from FILE, one tag a line. Available tags are taken as written; requests and "
    "preferences are canonicalized (\"EN-nz\" is en_NZ), and SOURCE stands for the entity's "
    "source content.";

const char* const kExitHelp =
    "Exit status: 0 on an answer, 1 when there is none (for any of the tags), 2 on a usage "
    "error or bad input (an unknown command or option, a missing value, an unreadable @FILE, a "
    "malformed header, text that is not UTF-8), 3 when the output could not be written or an "
    "internal check failed.";

const char* const kTagsExitHelp =
    "Exit status: 0 when every tag has a registry form, 1 when one has none, 2 on a usage error "
    "or bad input (an unknown option, no TAG, an argument that is not UTF-8), 3 when the output "
    "could not be written.";

const char* const kResolveExitHelp =
    "Exit status: 0 when every request is served, 1 when one is not (no available tag serves "
    "it, or --strict and the header refuses every available tag), 2 on a usage error or bad "
    "input (an unknown option, a missing value, REQUEST with --accept-language, an unreadable or "
    "binary @FILE, an empty --available, a malformed header, text that is not UTF-8), 3 when the "
    "output could not be written or an internal check failed.";

const char* const kMapExitHelp =
    "Exit status: 0 when the entity has a default, 1 when its map is empty (nothing answers), "
    "2 on a usage error or bad input (an unknown option, a missing value, an unreadable or "
    "binary @FILE, an empty --available, text that is not UTF-8), 3 when the output could not "
    "be written.";

const char* const kRegistryExitHelp =
    "Exit status: 0 on the listing, 2 on a usage error (an unknown option or an argument), 3 "
    "when the output could not be written.";

// The commands in the order help lists them.
const char* const kCommands[] = {"canonicalize", "info",     "resolve", "normalize",
                                 "lookup",       "registry", "report"};

bool isCommand(const std::string& word) {
  for (const char* command : kCommands) {
    if (word == command) return true;
  }
  return false;
}

const char* const kCommandList =
    "canonicalize, info, resolve, normalize, lookup, registry, report and help";
const char* const kSeeHelp = " (see quorvel --help)";

bool isOptionLike(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// Returns the arguments to give the parser, after the checks it does not make or words
// differently: an unknown command or option is named as such, a value option followed by another
// option has no value, an option is given at most once, and a command without positional
// arguments takes none. "help [COMMAND]" becomes "[COMMAND] --help"; the options are put before
// the positional arguments.
std::vector<std::string> checkedArguments(CLI::App& app,
                                          const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    throw InputError(
        "a command is required: canonicalize, info, resolve, normalize, lookup, registry or "
        "report" +
        std::string(kSeeHelp));
  }
  const std::string& first = arguments[0];
  if (first == "help") {
    if (arguments.size() == 1) return {"--help"};
    if (arguments.size() > 2)
      throw InputError("help takes at most one command" + std::string(kSeeHelp));
    if (!isCommand(arguments[1])) {
      throw InputError("help: unknown command " + quoted(arguments[1]) + "; the commands are " +
                       kCommandList + kSeeHelp);
    }
    return {arguments[1], "--help"};
  }
  if (isOptionLike(first)) {
    if (app.get_option_no_throw(first) != nullptr) return arguments;  // --help, --version
    throw InputError(quoted(first) + " is not an option of quorvel itself; the command comes " +
                     "first and its options after it" + kSeeHelp);
  }
  if (!isCommand(first)) {
    throw InputError("unknown command " + quoted(first) + "; the commands are " + kCommandList +
                     kSeeHelp);
  }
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
    options.push_back(argument);
    if (option == command->get_help_ptr()) {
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
      continue;
    }
    if (inlineValue) continue;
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

const char* const kAcceptLanguageHelp =
    "Accept-Language: ranges (en-GB, zh-Hant-TW, *) with optional ;q= weights from 0 to 1 with "
    "up to three decimals, separated by commas. A range of weight 0 refuses the available tags "
    "it matches (en refuses en_US and en_GB; *;q=0 every tag no other range matches). The others "
    "are taken by descending q (ties in header order): the first is the request, the rest are "
    "preferences; * stands for the tags no other range matches. Scripts are read as scripts "
    "(zh-Hant-TW is zh_TW, zh-Hant alone zh_TW), extensions (-u-..., -x-...) are ignored. When "
    "every available tag is refused the header is ignored, or with --strict nothing is "
    "answered. A malformed header is a usage error.";

void addJsonFlag(CLI::App& command, bool& json) {
  command.add_flag("--json", json, "Print one JSON document");
}

void addEntityOptions(CLI::App& command, EntityOptions& options, bool& json, const char* exitHelp) {
  command.add_option("--available", options.available, "The tags the entity is available in")
      ->type_name("TAGS")
      ->required();
  command.add_option("--prefer", options.prefer, "The entity's preferred fallback tags, in order")
      ->type_name("TAGS");
  command.add_flag("--source", options.source, "The entity has source content (adds SOURCE)");
  addJsonFlag(command, json);
  command.footer(std::string(kTagsHelp) + "\n\n" + exitHelp);
}

CLI::App* addTagsCommand(CLI::App& app, const char* name, const char* description,
                         Invocation& invocation) {
  auto* command = app.add_subcommand(name, description);
  command->add_option("TAG", invocation.tags, "Loosely written tags")->required();
  addJsonFlag(*command, invocation.json);
  command->footer(kTagsExitHelp);
  return command;
}

// Returns the arguments after the program name, last first as CLI11 wants them. CLI11 reads
// "--prefer=" like "--prefer" and would take the next argument as its value, so a script's
// "--prefer=$TAGS" with nothing in TAGS would swallow the option after it; such an argument
// becomes the option and an empty value.
std::vector<std::string> reversedArguments(const std::vector<std::string>& given) {
  static const char* const kValueOptions[] = {
      "--available=", "--prefer=", "--accept-language=", "--candidates="};
  std::vector<std::string> arguments;
  bool optionsEnded = false;
  for (const std::string& argument : given) {
    if (argument == "--") optionsEnded = true;
    bool split = false;
    for (const char* option : kValueOptions) split = split || (!optionsEnded && argument == option);
    if (split) {
      arguments.push_back(argument.substr(0, argument.size() - 1));
      arguments.emplace_back();
    } else {
      arguments.push_back(argument);
    }
  }
  std::reverse(arguments.begin(), arguments.end());
  return arguments;
}

}  // namespace

std::optional<int> parseCommandLine(const std::vector<std::string>& arguments,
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

  auto* canonicalize =
      addTagsCommand(app, "canonicalize", "Print each tag's registry form, one a line", invocation);
  auto* info = addTagsCommand(
      app, "info",
      "For each tag: its registry form, whether that is a registered locale and/or language, "
      "its language, its priority ordinal and its language's priority list",
      invocation);

  ResolveOptions& resolveOptions = invocation.resolve;
  auto* resolve = app.add_subcommand(
      "resolve",
      "Print the tag an entity is served in for each request: the request, its language, the "
      "first preference that resolves, SOURCE, or the dominant available tag");
  addEntityOptions(*resolve, resolveOptions.entity, invocation.json, kResolveExitHelp);
  auto* acceptLanguage = resolve->add_option(
      "--accept-language", resolveOptions.acceptLanguage,
      "An HTTP Accept-Language header value; its best range is the request and the others are "
      "preferences before --prefer");
  acceptLanguage->type_name("HEADER");
  resolve->add_flag("--explain", resolveOptions.explain, "Say which rule decided each answer");
  resolve
      ->add_flag("--strict", resolveOptions.strict,
                 "When the header refuses every available tag, answer nothing (exit status 1) "
                 "instead of the entity's default")
      ->needs(acceptLanguage);
  resolve
      ->add_option("--requests-from", resolveOptions.requestsFrom,
                   "Answer the requests of FILE (- for standard input), one a line, each on a line "
                   "of its own as it is read")
      ->type_name("FILE");
  resolve->add_flag("--accept-language-lines", resolveOptions.acceptLanguageLines,
                    "The lines of --requests-from are Accept-Language header values");
  resolve->add_option("REQUEST", resolveOptions.requests,
                      "Requested tags, each answered on its own line; with none, the entity's "
                      "default is printed");
  resolve->footer(std::string(kTagsHelp) + "\n\n" + kAcceptLanguageHelp + "\n\n" +
                  kResolveExitHelp);

  auto* normalize = app.add_subcommand(
      "normalize", "Print the entity's normalized locale map, one KEY -> LIST entry a line");
  addEntityOptions(*normalize, invocation.normalize, invocation.json, kMapExitHelp);

  auto* lookup = app.add_subcommand(
      "lookup", "Print each tag's answer read back from the entity's normalized locale map");
  addEntityOptions(*lookup, invocation.lookup.entity, invocation.json, kMapExitHelp);
  lookup->add_option("TAG", invocation.lookup.tags, "Requested tags")->required();

  auto* registry = app.add_subcommand(
      "registry", "Print every language with its priority ordinal and priority list, in key order");
  addJsonFlag(*registry, invocation.json);
  registry->footer(kRegistryExitHelp);

  auto* report = addReportCommand(app, invocation.report, kTagsHelp);

  try {
    app.parse(reversedArguments(checkedArguments(app, arguments)));
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error, out, out);  // --help, --version
    throw InputError(escaped(error.what()) + kSeeHelp);
  }
  resolveOptions.hasAcceptLanguage = resolve->count("--accept-language") > 0;
  resolveOptions.hasRequestsFrom = resolve->count("--requests-from") > 0;
  if (resolveOptions.acceptLanguageLines && !resolveOptions.hasRequestsFrom) {
    throw InputError("--accept-language-lines needs --requests-from (see quorvel resolve --help)");
  }
  invocation.report.options.hasCandidates = report->count("--candidates") > 0;

  const std::pair<CLI::App*, Command> commands[] = {{canonicalize, Command::kCanonicalize},
                                                    {info, Command::kInfo},
                                                    {resolve, Command::kResolve},
                                                    {normalize, Command::kNormalize},
                                                    {lookup, Command::kLookup},
                                                    {registry, Command::kRegistry},
                                                    {report, Command::kReport}};
  for (const auto& entry : commands) {
    if (entry.first->parsed()) {
      invocation.command = entry.second;
      return std::nullopt;
    }
  }
  throw InputError(
      "a command is required: canonicalize, info, resolve, normalize, lookup, registry or report" +
      std::string(kSeeHelp));
}

}  // namespace quorvel_tool
