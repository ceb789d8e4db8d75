// quorvel: the library's decisions on its built-in registry, from a terminal or a script.
//
// Exit status: 0 when every question has an answer, 1 when one has none (a tag without registry
// form, an entity that serves nothing), 2 on a usage error or bad input, 3 when the tool could
// not finish (its output could not be written, or an internal check failed).
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "cli/run.h"

namespace {

bool standardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  namespace tool = quorvel_tool;
#ifdef SIGPIPE
  // A reader that has gone away (quorvel registry | head -1) ends the tool quietly, as it ends
  // other Unix tools, even when the parent left the signal ignored.
  std::signal(SIGPIPE, SIG_DFL);
#endif
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const tool::Streams streams{std::cout, std::cerr, tool::InputSource{}, standardErrorIsTerminal(),
                              2};
  return tool::runTool(arguments, streams);
}
