// What the tool has to say on standard error, gathered while a command works and printed once
// it has finished, so that a command that fails prints its error alone.
#ifndef QUORVEL_TOOLS_DIAGNOSTICS_H
#define QUORVEL_TOOLS_DIAGNOSTICS_H

#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel_tool {

// The exit statuses of the tool.
constexpr int kAnswered = 0;
constexpr int kNoAnswer = 1;
constexpr int kUsageError = 2;
constexpr int kCouldNotFinish = 3;

// A failed self-check: the tool cannot stand by what it would print.
class InternalCheckFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Diagnostics {
  // Every line for standard error, in the order they arose (without "quorvel: ").
  std::vector<std::string> lines;
  // The lines that are also warnings of the JSON document.
  std::vector<std::string> warnings;

  // Adds a warning: a line that the JSON document lists as well.
  void warn(const std::string& message) {
    lines.push_back(message);
    warnings.push_back(message);
  }
  // Adds a line for standard error only.
  void note(const std::string& message) { lines.push_back(message); }
  // Appends the other's lines and warnings after these.
  void append(const Diagnostics& other) {
    lines.insert(lines.end(), other.lines.begin(), other.lines.end());
    warnings.insert(warnings.end(), other.warnings.begin(), other.warnings.end());
  }
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_DIAGNOSTICS_H
