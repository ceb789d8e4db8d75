// Shared pieces of the fuzz targets of the quorvel tool.
#ifndef QUORVEL_FUZZ_TOOL_FUZZ_SUPPORT_H
#define QUORVEL_FUZZ_TOOL_FUZZ_SUPPORT_H

#include <string>

#include "input/tag_input.h"

namespace fuzz {

// Whether a terminal shows the line as it is: no control byte (ESC among them), no C1 control,
// valid UTF-8, nothing left for the tool's escaping to do.
inline bool isSafeLine(const std::string& line) {
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return quorvel_tool::invalidUtf8Offset(line) == std::string::npos &&
         quorvel_tool::escaped(line) == line;
}

}  // namespace fuzz

#endif  // QUORVEL_FUZZ_TOOL_FUZZ_SUPPORT_H
