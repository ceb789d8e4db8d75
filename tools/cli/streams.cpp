#include "cli/streams.h"

#include "input/tag_input.h"

namespace quorvel_tool {

void printLine(std::ostream& err, const std::string& message) {
  // One write for the line: standard error is unbuffered, and a stream may print many lines.
  err << "quorvel: " + escaped(message) + '\n';
}

void printLines(std::ostream& err, const Diagnostics& diagnostics) {
  for (const auto& line : diagnostics.printedLines()) printLine(err, line);
}

}  // namespace quorvel_tool
