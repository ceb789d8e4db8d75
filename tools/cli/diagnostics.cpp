/*
 * Shortens repeated diagnostics in two passes: one counts the lines of each kind, the other prints
 * them in order.
 */
#include "cli/diagnostics.h"

#include <map>

namespace quorvel_tool {

std::vector<std::string> Diagnostics::printedLines() const {
  std::map<std::string, std::size_t> counts;
  for (const Line& line : lines) {
    if (!line.kind.empty()) ++counts[line.kind];
  }
  std::vector<std::string> printed;
  std::map<std::string, bool> summarised;
  for (const Line& line : lines) {
    // Three lines of one kind print in full; four become one starting with "4". Lines without a
    // kind count as 0.
    const auto count = line.kind.empty() ? 0 : counts[line.kind];
    if (count <= kMaxRepeatedLines) {
      printed.push_back(line.text);
    } else if (!summarised[line.kind]) {
      summarised[line.kind] = true;
      printed.push_back(std::to_string(count) + " " + line.kind + ", for example: " + line.text);
    }
  }
  return printed;
}

}  // namespace quorvel_tool
