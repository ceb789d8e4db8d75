// quorvel: the library's decisions on its built-in registry, from a terminal or a script.
//
// Exit status: 0 when every question has an answer, 1 when one has none (a tag without registry
// form, an entity that serves nothing), 2 on a usage error or bad input, 3 when the tool could
// not finish (its output could not be written, or an internal check failed).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "accept_language.h"
#include "quorvel400.h"
#include "registry_scan.h"
#include "resolution.h"
#include "tag_input.h"

namespace {

namespace q = quorvel400;
namespace tool = quorvel_tool;
using Json = nlohmann::ordered_json;

constexpr int kAnswered = 0;
constexpr int kNoAnswer = 1;
constexpr int kUsageError = 2;
constexpr int kCouldNotFinish = 3;

// A failed self-check or an unwritable output: the tool cannot stand by what it would print.
class CannotFinish : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void warn(const std::string& message, Json* warnings = nullptr) {
  std::cerr << "quorvel: " << message << '\n';
  if (warnings != nullptr) warnings->push_back(message);
}

void printJson(const Json& document) {
  // Tags are bytes, not necessarily UTF-8; invalid sequences are shown as U+FFFD.
  std::cout << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

Json jsonTag(const q::LocaleString& tag) { return tag.empty() ? Json(nullptr) : Json(tag); }

template <typename Tags>
Json jsonTags(const Tags& tags) {
  Json array = Json::array();
  for (const auto& tag : tags) array.push_back(tag);
  return array;
}

template <typename Tags>
std::string joined(const Tags& tags, const char* separator = " ") {
  std::string text;
  for (const auto& tag : tags) {
    if (!text.empty()) text += separator;
    text += tag;
  }
  return text;
}

// The registry form a request or preference is used in: SOURCE, the library's pseudo-locale
// for an entity's source content, stands for itself; any other tag is canonicalized.
q::LocaleString servingForm(const std::string& input) {
  return input == q::SOURCE ? q::SOURCE : q::canonicalize(input);
}

// ---- canonicalize, info, registry -------------------------------------------------------------

struct TagsCommand {
  std::vector<std::string> tags;
  bool json = false;
};

int runCanonicalize(const TagsCommand& command) {
  Json results = Json::array();
  int status = kAnswered;
  for (const auto& input : command.tags) {
    const q::LocaleString form = q::canonicalize(input);
    if (form.empty()) {
      status = kNoAnswer;
      warn(tool::quoted(input) + " has no registry form");
    }
    if (command.json) {
      results.push_back({{"input", input}, {"registryForm", jsonTag(form)}});
    } else {
      std::cout << form << '\n';
    }
  }
  if (command.json) printJson({{"tags", results}});
  return status;
}

const char* registeredAs(const q::LocaleString& form) {
  const bool locale = q::isKnownLocale(form);
  const bool language = q::isKnownLanguage(form);
  if (locale && language) return "locale and language";
  if (locale) return "locale";
  if (language) return "language";
  return "nothing";
}

int runInfo(const TagsCommand& command) {
  Json results = Json::array();
  int status = kAnswered;
  bool first = true;
  for (const auto& input : command.tags) {
    const q::LocaleString form = q::canonicalize(input);
    const q::LocaleString language = q::localeToLanguage(form);
    const int* ordinal = form.empty() ? nullptr : q::lookupPriorityOrdinal(form);
    const q::LocaleList list = q::lookupPerLangPriorityList(language);
    if (form.empty()) status = kNoAnswer;
    if (command.json) {
      results.push_back({{"input", input},
                         {"registryForm", jsonTag(form)},
                         {"isLocale", q::isKnownLocale(form)},
                         {"isLanguage", q::isKnownLanguage(form)},
                         {"language", jsonTag(language)},
                         {"ordinal", ordinal ? Json(*ordinal) : Json(nullptr)},
                         {"priorityList", jsonTags(list)}});
      continue;
    }
    if (!first) std::cout << '\n';
    first = false;
    if (form.empty()) {
      std::cout << tool::quoted(input) << ": no registry form\n";
      continue;
    }
    std::cout << form << (form == input ? "" : " (from " + tool::quoted(input) + ")") << '\n'
              << "  registered as: " << registeredAs(form) << '\n'
              << "  language: " << language << '\n'
              << "  ordinal: " << (ordinal ? std::to_string(*ordinal) : "none") << '\n'
              << "  priority list of " << language << ": " << joined(list) << '\n';
  }
  if (command.json) printJson({{"tags", results}});
  return status;
}

int runRegistry(bool json) {
  const auto languages = tool::registeredLanguages();
  std::size_t width = 0;
  for (const auto& language : languages) width = std::max(width, language.size());
  Json results = Json::array();
  for (const auto& language : languages) {
    const int* ordinal = q::lookupPriorityOrdinal(language);
    const q::LocaleList list = q::lookupPerLangPriorityList(language);
    if (json) {
      results.push_back({{"language", language},
                         {"ordinal", ordinal ? Json(*ordinal) : Json(nullptr)},
                         {"priorityList", jsonTags(list)}});
      continue;
    }
    const std::string number = ordinal ? std::to_string(*ordinal) : "-";
    std::cout << language << std::string(width - language.size(), ' ')
              << std::string(number.size() < 4 ? 4 - number.size() : 1, ' ') << number << "  "
              << joined(list) << '\n';
  }
  if (json) printJson({{"languages", results}});
  return languages.empty() ? kNoAnswer : kAnswered;
}

// ---- resolve, normalize, lookup ---------------------------------------------------------------

struct EntityOptions {
  std::string available;
  std::string prefer;
  bool source = false;
  bool json = false;
};

struct Entity {
  q::LocaleSet available;
  q::LocaleList preferences;
  Json warnings = Json::array();
};

// Reads the available tags as written (they are the entity's own names, registered or not) and
// canonicalizes the preferences, which are put after `leadingPreferences`.
Entity entityOf(const EntityOptions& options, const q::LocaleList& leadingPreferences,
                Json leadingWarnings) {
  Entity entity;
  entity.warnings = std::move(leadingWarnings);
  for (const auto& tag : tool::readTags(options.available)) {
    const q::LocaleString form = q::canonicalize(tag);
    if (!form.empty() && form != tag) {
      warn("the available tag " + tool::quoted(tag) + " is taken as written; its registry form " +
               "is " + form,
           &entity.warnings);
    }
    entity.available.insert(tag);
  }
  if (options.source) entity.available.insert(q::SOURCE);
  entity.preferences = leadingPreferences;
  for (const auto& tag : tool::readTags(options.prefer)) {
    const q::LocaleString form = servingForm(tag);
    if (form.empty()) {
      warn("the preference " + tool::quoted(tag) + " has no registry form; skipped",
           &entity.warnings);
      continue;
    }
    entity.preferences.push_back(form);
  }
  return entity;
}

Json entityJson(const Entity& entity) {
  return {{"available", jsonTags(entity.available)}, {"preferences", jsonTags(entity.preferences)}};
}

struct ResolveCommand {
  EntityOptions entity;
  std::vector<std::string> requests;
  std::string acceptLanguage;
  bool hasAcceptLanguage = false;
  bool explain = false;
};

int runResolve(const ResolveCommand& command) {
  if (command.hasAcceptLanguage && !command.requests.empty()) {
    throw tool::InputError("give the request either as REQUEST or with --accept-language");
  }

  // The header's ranges, best first, become the request and the leading preferences.
  std::vector<std::string> requests = command.requests;
  q::LocaleList headerPreferences;
  Json headerJson = Json::array();
  Json warnings = Json::array();
  if (command.hasAcceptLanguage) {
    bool haveRequest = false;
    for (const auto& range :
         tool::rankedRanges(tool::parseAcceptLanguage(command.acceptLanguage))) {
      const q::LocaleString form = q::canonicalize(range.range);
      headerJson.push_back(
          {{"range", range.range}, {"q", range.weight / 1000.0}, {"registryForm", jsonTag(form)}});
      if (form.empty()) {
        // "*" accepts any language: what the fallback rules give after the named ranges.
        if (range.range != "*") {
          warn("the Accept-Language range " + tool::quoted(range.range) +
                   " has no registry form; skipped",
               &warnings);
        }
        continue;
      }
      if (!haveRequest) {
        requests.push_back(range.range);
        haveRequest = true;
      } else {
        headerPreferences.push_back(form);
      }
    }
  }
  // No request at all is a request too: the entity's default, from the preferences on.
  if (requests.empty()) requests.emplace_back();

  Entity entity = entityOf(command.entity, headerPreferences, std::move(warnings));
  Json results = Json::array();
  int status = kAnswered;
  for (const auto& input : requests) {
    const q::LocaleString form = servingForm(input);
    if (!input.empty() && form.empty()) {
      warn("the request " + tool::quoted(input) +
               " has no registry form; answering as if there were no request",
           &entity.warnings);
    }
    const q::LocaleString answer =
        q::getFallbackForEntity(form, entity.preferences, entity.available, entity.available);
    Json result = {
        {"request", jsonTag(input)}, {"registryForm", jsonTag(form)}, {"answer", jsonTag(answer)}};

    std::string why;
    if (command.explain) {
      const tool::Decision decision = tool::decide(form, entity.preferences, entity.available);
      if (decision.answer != answer) {
        throw CannotFinish("internal check failed: re-applying the fallback rules gives " +
                           tool::quoted(decision.answer) + " where the library answers " +
                           tool::quoted(answer));
      }
      why = tool::explanation(decision, form, entity.preferences);
      result["rule"] = tool::ruleName(decision.rule);
      if (!decision.language.empty()) result["language"] = decision.language;
      if (decision.rule == tool::Rule::kPreference) {
        result["preference"] = decision.preference;
        result["match"] = decision.exactPreference ? "exact" : "language";
      }
      result["explanation"] = why;
    }
    if (answer.empty()) {
      status = kNoAnswer;
      warn("no available tag serves " +
           (input.empty() ? std::string("the entity") : "the request " + tool::quoted(input)) +
           (why.empty() ? "" : ": " + why));
    }
    if (!command.entity.json) {
      std::cout << answer << (why.empty() || answer.empty() ? "" : ": " + why) << '\n';
    }
    results.push_back(std::move(result));
  }

  if (command.entity.json) {
    Json document = entityJson(entity);
    if (command.hasAcceptLanguage) document["acceptLanguage"] = headerJson;
    document["results"] = results;
    document["warnings"] = entity.warnings;
    printJson(document);
  }
  return status;
}

int runNormalize(const EntityOptions& options) {
  Entity entity = entityOf(options, {}, Json::array());
  const q::NormalizedLocaleMap map = q::normalizeLocales(entity.available, entity.preferences);
  if (map.empty()) {
    warn(
        "the entity has no default (no preference resolves, SOURCE is not available and no "
        "available tag has a priority ordinal), so its map is empty");
  }
  if (options.json) {
    Json document = entityJson(entity);
    Json entries = Json::object();
    for (const auto& entry : map) entries[entry.first] = jsonTags(entry.second);
    document["map"] = entries;
    document["warnings"] = entity.warnings;
    printJson(document);
  } else {
    for (const auto& entry : map)
      std::cout << entry.first << " -> " << joined(entry.second) << '\n';
  }
  return map.empty() ? kNoAnswer : kAnswered;
}

struct LookupCommand {
  EntityOptions entity;
  std::vector<std::string> tags;
};

int runLookup(const LookupCommand& command) {
  Entity entity = entityOf(command.entity, {}, Json::array());
  const q::NormalizedLocaleMap map = q::normalizeLocales(entity.available, entity.preferences);
  Json results = Json::array();
  int status = kAnswered;
  for (const auto& input : command.tags) {
    const q::LocaleString form = servingForm(input);
    if (form.empty()) {
      warn("the tag " + tool::quoted(input) + " has no registry form; it gets the default",
           &entity.warnings);
    }
    const q::LocaleList answer = q::getLocaleFromNormalizedLocales(form, map);
    if (answer.empty()) {
      status = kNoAnswer;
      warn("no answer for " + tool::quoted(input) + ": the entity's map is empty");
    }
    if (command.entity.json) {
      results.push_back(
          {{"input", input}, {"registryForm", jsonTag(form)}, {"answer", jsonTags(answer)}});
    } else {
      std::cout << joined(answer) << '\n';
    }
  }
  if (command.entity.json) {
    Json document = entityJson(entity);
    document["tags"] = results;
    document["warnings"] = entity.warnings;
    printJson(document);
  }
  return status;
}

// ---- command line -----------------------------------------------------------------------------

const char* const kTagsHelp =
    "TAGS is a list of tags separated by commas or blanks (\"de_DE,en_GB\"), or @FILE to read "
    "them from FILE, one tag a line. Available tags are taken as written; requests and "
    "preferences are canonicalized (\"EN-nz\" is en_NZ), and SOURCE stands for the entity's "
    "source content.";

const char* const kExitHelp =
    "Exit status: 0 on an answer, 1 when there is none (for any of the tags), 2 on a usage "
    "error or bad input (an unknown option, a missing value, an unreadable @FILE, a malformed "
    "header), 3 when the output could not be written.";

void addEntityOptions(CLI::App& command, EntityOptions& options, bool withSource) {
  command.add_option("--available", options.available, "The tags the entity is available in")
      ->type_name("TAGS")
      ->required();
  command.add_option("--prefer", options.prefer, "The entity's preferred fallback tags, in order")
      ->type_name("TAGS");
  if (withSource) {
    command.add_flag("--source", options.source, "The entity has source content (adds SOURCE)");
  }
  command.add_flag("--json", options.json, "Print one JSON document");
}

// Returns the arguments after the program name, last first as CLI11 wants them. CLI11 reads
// "--prefer=" like "--prefer" and would take the next argument as its value, so a script's
// "--prefer=$TAGS" with nothing in TAGS would swallow the option after it; such an argument
// becomes the option and an empty value.
std::vector<std::string> reversedArguments(int argc, char** argv) {
  static const char* const kValueOptions[] = {"--available=", "--prefer=", "--accept-language="};
  std::vector<std::string> arguments;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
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

int runTool(int argc, char** argv) {
  tool::checkArgumentSizes(argc, argv);

  CLI::App app{
      "quorvel: the locale registry, canonicalization and fallback decisions of the "
      "quorvel-4-0 library, on its built-in registry."};
  app.name("quorvel");
  app.set_version_flag("--version", std::string("quorvel ") + QUORVEL_TOOL_VERSION);
  // At most one command; its absence is reported below, after CLI11 has named unknown words.
  app.require_subcommand(0, 1);
  app.footer(std::string(kTagsHelp) + "\n\n" + kExitHelp);

  TagsCommand canonicalizeCommand;
  auto* canonicalize =
      app.add_subcommand("canonicalize", "Print each tag's registry form, one a line");
  canonicalize->add_option("TAG", canonicalizeCommand.tags, "Loosely written tags")->required();
  canonicalize->add_flag("--json", canonicalizeCommand.json, "Print one JSON document");
  canonicalize->footer(kExitHelp);

  TagsCommand infoCommand;
  auto* info = app.add_subcommand(
      "info",
      "For each tag: its registry form, whether that is a registered locale and/or language, "
      "its language, its priority ordinal and its language's priority list");
  info->add_option("TAG", infoCommand.tags, "Loosely written tags")->required();
  info->add_flag("--json", infoCommand.json, "Print one JSON document");
  info->footer(kExitHelp);

  ResolveCommand resolveCommand;
  auto* resolve = app.add_subcommand(
      "resolve",
      "Print the tag an entity is served in for each request (getFallbackForEntity): the "
      "request, its language, the first preference that resolves, SOURCE, or the dominant "
      "available tag");
  addEntityOptions(*resolve, resolveCommand.entity, true);
  resolve
      ->add_option("--accept-language", resolveCommand.acceptLanguage,
                   "An HTTP Accept-Language header value; its best range is the request and the "
                   "others are preferences before --prefer")
      ->type_name("HEADER");
  resolve->add_flag("--explain", resolveCommand.explain, "Say which rule decided each answer");
  resolve->add_option("REQUEST", resolveCommand.requests,
                      "Requested tags, each answered on its own line; with none, the entity's "
                      "default is printed");
  resolve->footer(
      std::string(kTagsHelp) +
      "\n\nAccept-Language: ranges (en-GB, *) with optional ;q= weights from 0 to 1 with up to "
      "three decimals, separated by commas. Ranges with q=0 are dropped, the rest are taken by "
      "descending q (ties in header order) and canonicalized. \"*\" and ranges without a "
      "registry form are skipped: the fallback rules already serve any language. A malformed "
      "header is a usage error.\n\n" +
      kExitHelp);

  EntityOptions normalizeCommand;
  auto* normalize = app.add_subcommand(
      "normalize", "Print the entity's normalized locale map, one KEY -> LIST entry a line");
  addEntityOptions(*normalize, normalizeCommand, true);
  normalize->footer(std::string(kTagsHelp) + "\n\n" + kExitHelp);

  LookupCommand lookupCommand;
  auto* lookup = app.add_subcommand(
      "lookup", "Print each tag's answer read back from the entity's normalized locale map");
  addEntityOptions(*lookup, lookupCommand.entity, true);
  lookup->add_option("TAG", lookupCommand.tags, "Requested tags")->required();
  lookup->footer(std::string(kTagsHelp) + "\n\n" + kExitHelp);

  bool registryJson = false;
  auto* registry = app.add_subcommand(
      "registry", "Print every language with its priority ordinal and priority list, in key order");
  registry->add_flag("--json", registryJson, "Print one JSON document");
  registry->footer(kExitHelp);

  try {
    app.parse(reversedArguments(argc, argv));
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    throw tool::InputError(std::string(error.what()) + " (see quorvel --help)");
  }
  resolveCommand.hasAcceptLanguage = resolve->count("--accept-language") > 0;

  if (app.get_subcommands().empty()) {
    throw tool::InputError(
        "a command is required: canonicalize, info, resolve, normalize, lookup or registry (see "
        "quorvel --help)");
  }
  if (*canonicalize) return runCanonicalize(canonicalizeCommand);
  if (*info) return runInfo(infoCommand);
  if (*resolve) return runResolve(resolveCommand);
  if (*normalize) return runNormalize(normalizeCommand);
  if (*lookup) return runLookup(lookupCommand);
  return runRegistry(registryJson);
}

}  // namespace

int main(int argc, char** argv) {
  int status = kCouldNotFinish;
  try {
    status = runTool(argc, argv);
  } catch (const tool::InputError& error) {
    std::cerr << "quorvel: " << error.what() << '\n';
    return kUsageError;
  } catch (const CannotFinish& error) {
    std::cerr << "quorvel: " << error.what() << '\n';
    return kCouldNotFinish;
  } catch (const std::bad_alloc&) {
    std::cerr << "quorvel: out of memory\n";
    return kCouldNotFinish;
  } catch (const std::exception& error) {
    std::cerr << "quorvel: " << error.what() << '\n';
    return kCouldNotFinish;
  }
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "quorvel: cannot write the output\n";
    return kCouldNotFinish;
  }
  return status;
}
