/*
 * Builds a CLI11 parser whose subcommands write straight into one Invocation, then runs it once.
 * Small helpers register what several commands share. The arguments are reversed and empty values
 * split off before the parse; after it, the presence of some options is recorded, a dependency
 * between two of them is checked by hand, and the subcommand that was parsed selects the Command
 * value. Help and version requests end early with a status, while usage errors leave as
 * InputError.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "report_cli.h"
#include "tag_input.h"

namespace quorvel_tool {
namespace {

const char* const kTagsHelp =
    "TAGS is a list of tags separated by commas or blanks (\"de_DE,en_GB\"), or @FILE to read "
    "them from FILE, one tag a line. Available tags are taken as written; requests and "
    "preferences are canonicalized (\"EN-nz\" is en_NZ), and SOURCE stands for the entity's "
    "source content.";

// The numbers are plain text here, so they must change together with the status constants.
const char* const kExitHelp =
    "Exit status: 0 on an answer, 1 when there is none (for any of the tags), 2 on a usage "
    "error or bad input (an unknown option, a missing value, an unreadable @FILE, a malformed "
    "header), 3 when the output could not be written.";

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

// Binds to the EntityOptions passed in, so resolve, normalize and lookup each fill their own.
// CLI11 enforces required() only for a subcommand that was parsed, so info runs without
// --available. The footer is a default that resolve replaces with a longer one.
void addEntityOptions(CLI::App& command, EntityOptions& options, bool& json) {
  command.add_option("--available", options.available, "The tags the entity is available in")
      ->type_name("TAGS")
      ->required();
  command.add_option("--prefer", options.prefer, "The entity's preferred fallback tags, in order")
      ->type_name("TAGS");
  command.add_flag("--source", options.source, "The entity has source content (adds SOURCE)");
  addJsonFlag(command, json);
  command.footer(std::string(kTagsHelp) + "\n\n" + kExitHelp);
}

// Both callers bind TAG to the same `invocation.tags`, which works because a run accepts at most
// one subcommand. The command is returned so that parseCommandLine can ask later whether it was
// parsed.
CLI::App* addTagsCommand(CLI::App& app, const char* name, const char* description,
                         Invocation& invocation) {
  auto* command = app.add_subcommand(name, description);
  command->add_option("TAG", invocation.tags, "Loosely written tags")->required();
  addJsonFlag(*command, invocation.json);
  command->footer(kExitHelp);
  return command;
}

// Returns the arguments after the program name, last first as CLI11 wants them. CLI11 reads
// "--prefer=" like "--prefer" and would take the next argument as its value, so a script's
// "--prefer=$TAGS" with nothing in TAGS would swallow the option after it; such an argument
// becomes the option and an empty value.
std::vector<std::string> reversedArguments(int argc, char** argv) {
  // Listed with the "=" because the whole argument is compared: "--prefer=" matches, while
  // "--prefer=de_DE" does not and reaches CLI11 unchanged.
  static const char* const kValueOptions[] = {
      "--available=", "--prefer=", "--accept-language=", "--candidates="};
  std::vector<std::string> arguments;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // After "--" the words are positionals, so a later "--prefer=" is kept as written.
    if (argument == "--") optionsEnded = true;
    bool split = false;
    for (const char* option : kValueOptions) split = split || (!optionsEnded && argument == option);
    if (split) {
      // Name first, empty value second: "--prefer=" "--json" becomes "--prefer" "" "--json", and
      // after the reversal "--json" "" "--prefer". CLI11 takes from the back, so it meets the
      // option, then its empty value, and --json stays an option.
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

std::optional<int> parseCommandLine(int argc, char** argv, Invocation& invocation) {
  // The app refers to the fields of `invocation` bound below and owns its subcommands, so the
  // CLI::App pointers taken from it are good only inside this function.
  CLI::App app{
      "quorvel: the locale registry, canonicalization and fallback decisions of the "
      "quorvel-4-0 library, on its built-in registry."};
  app.name("quorvel");
  app.set_version_flag("--version", std::string("quorvel ") + QUORVEL_TOOL_VERSION);
  // At most one command; its absence is reported below, after CLI11 has named unknown words.
  app.require_subcommand(0, 1);
  app.footer(std::string(kTagsHelp) + "\n\n" + kExitHelp);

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
      "Print the tag an entity is served in for each request (getFallbackForEntity): the "
      "request, its language, the first preference that resolves, SOURCE, or the dominant "
      "available tag");
  addEntityOptions(*resolve, resolveOptions.entity, invocation.json);
  auto* acceptLanguage = resolve->add_option(
      "--accept-language", resolveOptions.acceptLanguage,
      "An HTTP Accept-Language header value; its best range is the request and the others are "
      "preferences before --prefer");
  acceptLanguage->type_name("HEADER");
  resolve->add_flag("--explain", resolveOptions.explain, "Say which rule decided each answer");
  // needs() makes --strict without --accept-language a parse error; the option's pointer was kept
  // for this.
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
  // Replaces the footer that addEntityOptions set, so this must come after that call and repeat
  // the shared texts around the header rules.
  resolve->footer(std::string(kTagsHelp) + "\n\n" + kAcceptLanguageHelp + "\n\n" + kExitHelp);

  auto* normalize = app.add_subcommand(
      "normalize", "Print the entity's normalized locale map, one KEY -> LIST entry a line");
  addEntityOptions(*normalize, invocation.normalize, invocation.json);

  auto* lookup = app.add_subcommand(
      "lookup", "Print each tag's answer read back from the entity's normalized locale map");
  addEntityOptions(*lookup, invocation.lookup.entity, invocation.json);
  lookup->add_option("TAG", invocation.lookup.tags, "Requested tags")->required();

  auto* registry = app.add_subcommand(
      "registry", "Print every language with its priority ordinal and priority list, in key order");
  addJsonFlag(*registry, invocation.json);
  registry->footer(kExitHelp);

  auto* report = addReportCommand(app, invocation.report, kTagsHelp);

  try {
    app.parse(reversedArguments(argc, argv));
  } catch (const CLI::ParseError& error) {
    // CLI11 reports these by throwing as well, with exit code 0; app.exit prints the text and
    // returns that 0 as the finished status.
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    throw InputError(std::string(error.what()) + " (see quorvel --help)");
  }
  // count() tells an option given with an empty value from one not given, which the bound value
  // alone may not show. It is 0 for a subcommand that was not parsed, so no check of the command
  // is needed first.
  resolveOptions.hasAcceptLanguage = resolve->count("--accept-language") > 0;
  resolveOptions.hasRequestsFrom = resolve->count("--requests-from") > 0;
  if (resolveOptions.acceptLanguageLines && !resolveOptions.hasRequestsFrom) {
    throw InputError("--accept-language-lines needs --requests-from (see quorvel resolve --help)");
  }
  invocation.report.options.hasCandidates = report->count("--candidates") > 0;

  // At most one entry can be parsed, so the order of the table decides nothing. A new command
  // needs an entry here, or using it would end in the error below.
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
  // Reached when no subcommand was given, as with `quorvel` alone; an unknown word has already
  // failed in the parse.
  throw InputError(
      "a command is required: canonicalize, info, resolve, normalize, lookup, registry or report "
      "(see quorvel --help)");
}

}  // namespace quorvel_tool
