/*
 * Turns one run of the tool into an exit status. The arguments are checked and parsed, the chosen
 * command runs on the streams, and an escaping standard exception other than OutputFailed becomes
 * an error line plus, with --json, a JSON error. The output stream is examined last, so a failed
 * write overrides the status reached before.
 */
#include "cli/run.h"

#include <exception>
#include <new>

#include "cli/command_line.h"
#include "cli/diagnostics.h"
#include "cli/render.h"
#include "input/tag_input.h"

namespace quorvel_tool {
namespace {

int run(const std::vector<std::string>& arguments, const Streams& streams) {
  checkArguments(arguments);
  Invocation invocation;
  const ParsedCommandLine parsed = parseCommandLine(arguments, invocation, streams.out);
  if (parsed.command == nullptr) return parsed.status;
  return parsed.command->run(invocation, streams);
}

int fail(int status, const std::string& message, bool json, const Streams& streams) {
  printLine(streams.err, message);
  if (json) renderJsonError(escaped(message), status, streams.out);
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

int runTool(const std::vector<std::string>& arguments, const Streams& streams) {
  // Taken from the raw arguments before parsing, because an error thrown by the parser must still
  // know whether to write JSON.
  const bool json = wantsJson(arguments);
  int status = kAnswered;
  try {
    status = run(arguments, streams);
  } catch (const InputError& error) {
    status = fail(kUsageError, error.what(), json, streams);
  } catch (const OutputFailed&) {
    // Said once, below.
  } catch (const std::bad_alloc&) {
    status = fail(kCouldNotFinish, "out of memory", json, streams);
  } catch (const std::exception& error) {
    status = fail(kCouldNotFinish, error.what(), json, streams);
  }
  // Buffered bytes may fail only when flushed, so the stream's state is tested after this.
  streams.out.flush();
  if (!streams.out) {
    printLine(streams.err, OutputFailed().what());
    return kCouldNotFinish;
  }
  return status;
}

}  // namespace quorvel_tool
