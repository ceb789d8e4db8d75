// What one run of the tool reads and writes: its inputs, its output and its lines for standard
// error. Commands reach the process only through these, so that a test or a fuzz target can
// drive every command, and every line for standard error passes through one escaping path.
#ifndef QUORVEL_TOOLS_STREAMS_H
#define QUORVEL_TOOLS_STREAMS_H

#include <ostream>
#include <stdexcept>
#include <string>

#include "cli/diagnostics.h"
#include "input/input_source.h"

namespace quorvel_tool {

struct Streams {
  std::ostream& out;
  std::ostream& err;
  InputSource input;
  // Whether `err` is a terminal, where a progress line can be drawn and cleared.
  bool errIsTerminal = false;
  // The descriptor `err` writes to when it is the process's own standard error (2), so that a
  // progress line can be cleared from a signal handler; -1 for a stream of a test's.
  int errDescriptor = -1;
};

// The output could not be written: the run ends with status 3 and one line saying so.
class OutputFailed : public std::runtime_error {
 public:
  OutputFailed() : std::runtime_error("cannot write the output") {}
};

// Writes "quorvel: ", the message escaped (tool::escaped) and a line end on `err`.
void printLine(std::ostream& err, const std::string& message);

// Writes the lines the diagnostics have to print, each as printLine does.
void printLines(std::ostream& err, const Diagnostics& diagnostics);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_STREAMS_H
