// How a command that answers all at once ends: its result on the output, then its lines for
// standard error.
#ifndef QUORVEL_TOOLS_PRINT_RESULT_H
#define QUORVEL_TOOLS_PRINT_RESULT_H

#include "cli/render.h"
#include "cli/streams.h"

namespace quorvel_tool {

// Prints the result as text or, with `json`, as one JSON document, then its diagnostics; returns
// its exit status.
template <typename Result>
int printResult(const Result& result, bool json, const Streams& streams) {
  if (json) {
    renderJson(result, streams.out);
  } else {
    renderText(result, streams.out);
  }
  printLines(streams.err, result.diagnostics);
  return result.status;
}

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_PRINT_RESULT_H
