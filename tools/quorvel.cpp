// quorvel: the library's decisions on its built-in registry, from a terminal or a script.
//
// Exit status: 0 when every question has an answer, 1 when one has none (a tag without registry
// form, an entity that serves nothing), 2 on a usage error or bad input, 3 when the tool could
// not finish (its output could not be written, or an internal check failed).
#include <exception>
#include <iostream>
#include <new>

#include "command_line.h"
#include "commands.h"
#include "diagnostics.h"
#include "render.h"
#include "report_command.h"
#include "request_stream.h"
#include "tag_input.h"

namespace {

namespace tool = quorvel_tool;

void printLine(const std::string& message) { std::cerr << "quorvel: " << message << '\n'; }

// Prints the result's lines for standard error, then the result, and returns its exit status.
template <typename Result>
int finish(const Result& result, bool json) {
  for (const auto& line : result.diagnostics.lines) printLine(line);
  if (json) {
    tool::renderJson(result, std::cout);
  } else {
    tool::renderText(result, std::cout);
  }
  return result.status;
}

int runTool(int argc, char** argv) {
  tool::checkArgumentSizes(argc, argv);
  tool::Invocation invocation;
  if (const auto answered = tool::parseCommandLine(argc, argv, invocation)) return *answered;
  const bool json = invocation.json;
  switch (invocation.command) {
    case tool::Command::kCanonicalize:
      return finish(tool::canonicalizeTags(invocation.tags), json);
    case tool::Command::kInfo:
      return finish(tool::describeTags(invocation.tags), json);
    case tool::Command::kResolve:
      if (invocation.resolve.hasRequestsFrom) return tool::streamRequests(invocation.resolve, json);
      return finish(tool::resolveRequests(invocation.resolve), json);
    case tool::Command::kNormalize:
      return finish(tool::normalizeEntity(invocation.normalize), json);
    case tool::Command::kLookup:
      return finish(tool::lookupTags(invocation.lookup), json);
    case tool::Command::kReport:
      return tool::runReportCommand(std::move(invocation.report));
    case tool::Command::kRegistry:
      break;
  }
  return finish(tool::listRegistry(), json);
}

}  // namespace

int main(int argc, char** argv) {
  int status = tool::kCouldNotFinish;
  try {
    status = runTool(argc, argv);
  } catch (const tool::InputError& error) {
    printLine(error.what());
    return tool::kUsageError;
  } catch (const std::bad_alloc&) {
    printLine("out of memory");
    return tool::kCouldNotFinish;
  } catch (const std::exception& error) {
    printLine(error.what());
    return tool::kCouldNotFinish;
  }
  std::cout.flush();
  if (!std::cout) {
    printLine("cannot write the output");
    return tool::kCouldNotFinish;
  }
  return status;
}
