/*
 * Declares the options of the resolve command and runs it. Parsing fills ResolveOptions, partly
 * through callbacks that also record that an option was given; runResolve then reads those flags
 * to choose a path. Requests from a file or standard input go to streamRequests, which prints as
 * it reads, and the others are answered together and printed at the end.
 */
#include "cli/resolve_command.h"

#include "cli/command_options.h"
#include "cli/print_result.h"
#include "cli/request_stream.h"
#include "input/tag_input.h"

namespace quorvel_tool {
namespace {

// Adjacent literals join with nothing between them, so each piece carries its own trailing space.
const char* const kAcceptLanguageHelp =
    "Accept-Language: ranges (en-GB, zh-Hant-TW, *) with optional ;q= weights from 0 to 1 with "
    "up to three decimals, separated by commas. A range of weight 0 refuses the available tags "
    "it is a prefix of (en refuses en_US and en_GB, en-IN none of them; *;q=0 every tag no other "
    "range matches). The others are taken by descending q (ties in header order): the first is "
    "the request, the rest the visitor's further choices before --prefer (--explain: \"the "
    "visitor's range N\"); * stands for the tags no other range matches. Scripts are read as "
    "scripts "
    "(zh-Hant-TW is zh_TW, zh-Hant alone zh_TW), extensions (-u-..., -x-...) are ignored. When "
    "every available tag is refused the header is ignored, or with --strict nothing is "
    "answered. A malformed header is a usage error.";

// A stream of requests ends with the highest status among its lines, so a refused line (2)
// outweighs an unanswered one (1).
const char* const kResolveExitHelp =
    "Exit status: 0 when every request is served, 1 when one is not (no available tag serves "
    "it, or --strict and the header refuses every available tag), 2 on a usage error or bad "
    "input (an unknown option, a missing value, REQUEST with --accept-language, an unreadable or "
    "binary @FILE, an empty --available, two available tags of one locale, a malformed header, "
    "text that is not UTF-8), 3 when the "
    "output could not be written or an internal check failed.";

}  // namespace

// The parser keeps references to `options` and `json` and writes them while parsing, so both must
// outlive the command's parse.
void addResolveOptions(CLI::App& command, ResolveOptions& options, bool& json) {
  addEntityOptions(command, options.entity);
  addJsonFlag(command, json);
  // The option is kept in a variable because --strict names it in needs() below.
  auto* acceptLanguage = command.add_option_function<std::string>(
      "--accept-language",
      [&options](const std::string& header) {
        options.acceptLanguage = header;
        // Tells an empty header from no header at all, which the text alone cannot do.
        options.hasAcceptLanguage = true;
      },
      "An HTTP Accept-Language header value; its best range is the request and the others are "
      "the visitor's further choices, before --prefer");
  acceptLanguage->type_name("HEADER");
  command.add_flag("--explain", options.explain,
                   "Say which rule decided each answer, and whose choice it was");
  // needs() makes the parser reject --strict when --accept-language is not given.
  command
      .add_flag("--strict", options.strict,
                "When the header refuses every available tag, answer nothing (exit status 1) "
                "instead of the entity's default")
      ->needs(acceptLanguage);
  command
      .add_option_function<std::string>(
          "--requests-from",
          [&options](const std::string& path) {
            options.requestsFrom = path;
            options.hasRequestsFrom = true;
          },
          "Answer the requests of FILE (- for standard input), one a line, each on a line of its "
          "own as it is read")
      ->type_name("FILE");
  command.add_flag("--accept-language-lines", options.acceptLanguageLines,
                   "The lines of --requests-from are Accept-Language header values");
  command.add_option("REQUEST", options.requests,
                     "Requested tags, each answered on its own line; with none, the entity's "
                     "default is printed");
  // The first piece is made a std::string so that + joins the texts; two C strings cannot be
  // added.
  command.footer(std::string(kTagsHelp) + "\n\n" + kAcceptLanguageHelp + "\n\n" + kResolveExitHelp);
}

int runResolve(const ResolveOptions& options, bool json, const Streams& streams) {
  // Checked here and not by the parser: without --requests-from there are no lines for the flag to
  // describe.
  if (options.acceptLanguageLines && !options.hasRequestsFrom) {
    throw InputError("--accept-language-lines needs --requests-from (see quorvel resolve --help)");
  }
  // The stream answers as it reads.
  if (options.hasRequestsFrom) return streamRequests(options, json, streams);
  // All the answers are computed before printing starts, so an exception from resolveRequests
  // leaves no partial result on the output.
  return printResult(resolveRequests(options), json, streams);
}

}  // namespace quorvel_tool
