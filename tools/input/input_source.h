// Where the tool's inputs come from: what "-" reads, and how a named input is opened. A test or
// a fuzz target hands the tool its own, so that it reads neither the process's standard input
// nor files it was not given.
#ifndef QUORVEL_TOOLS_INPUT_SOURCE_H
#define QUORVEL_TOOLS_INPUT_SOURCE_H

#include <cstdio>
#include <functional>
#include <string>

namespace quorvel_tool {

struct InputSource {
  // What "-" reads; the reader takes its bytes through the descriptor, not the FILE's buffer.
  std::FILE* standardInput = stdin;
  // Opens a named input for reading, or returns null with errno set; empty: fopen(path, "rb").
  std::function<std::FILE*(const std::string& path)> open;

  std::FILE* openNamed(const std::string& path) const {
    return open ? open(path) : std::fopen(path.c_str(), "rb");
  }
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_INPUT_SOURCE_H
