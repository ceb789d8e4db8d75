#include "cli/run.h"

#include <exception>
#include <new>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/diagnostics.h"
#include "cli/render.h"
#include "cli/request_stream.h"
#include "input/tag_input.h"
#include "report/report_command.h"

namespace quorvel_tool {
namespace {

void printLine(const std::string& message, std::ostream& err) {
  err << "quorvel: " << escaped(message) << '\n';
}

// Prints the result, then its lines for standard error, and returns its exit status.
template <typename Result>
int finish(const Result& result, bool json, std::ostream& out, std::ostream& err) {
  if (json) {
    renderJson(result, out);
  } else {
    renderText(result, out);
  }
  for (const auto& line : result.diagnostics.printedLines()) printLine(line, err);
  return result.status;
}

int run(const std::vector<std::string>& arguments, bool json, std::ostream& out,
        std::ostream& err) {
  checkArguments(arguments);
  Invocation invocation;
  if (const auto answered = parseCommandLine(arguments, invocation, out)) return *answered;
  switch (invocation.command) {
    case Command::kCanonicalize:
      return finish(canonicalizeTags(invocation.tags), json, out, err);
    case Command::kInfo:
      return finish(describeTags(invocation.tags), json, out, err);
    case Command::kResolve:
      // The stream answers as it reads, on the process's own output.
      if (invocation.resolve.hasRequestsFrom) return streamRequests(invocation.resolve, json);
      return finish(resolveRequests(invocation.resolve), json, out, err);
    case Command::kNormalize:
      return finish(normalizeEntity(invocation.normalize), json, out, err);
    case Command::kLookup:
      return finish(lookupTags(invocation.lookup), json, out, err);
    case Command::kReport:
      return runReportCommand(std::move(invocation.report));
    case Command::kRegistry:
      break;
  }
  return finish(listRegistry(), json, out, err);
}

int fail(int status, const std::string& message, bool json, std::ostream& out, std::ostream& err) {
  printLine(message, err);
  if (json) renderJsonError(escaped(message), status, out);
  return status;
}

}  // namespace

bool wantsJson(const std::vector<std::string>& arguments) {
  for (const auto& argument : arguments) {
    if (argument == "--") return false;
    if (argument == "--json") return true;
  }
  return false;
}

int runTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const bool json = wantsJson(arguments);
  try {
    return run(arguments, json, out, err);
  } catch (const InputError& error) {
    return fail(kUsageError, error.what(), json, out, err);
  } catch (const std::bad_alloc&) {
    return fail(kCouldNotFinish, "out of memory", json, out, err);
  } catch (const std::exception& error) {
    return fail(kCouldNotFinish, error.what(), json, out, err);
  }
}

}  // namespace quorvel_tool
