// What the tool has to say on standard error, gathered while a command works and printed once
// it has finished, so that a command that fails prints its error alone.
#ifndef QUORVEL_TOOLS_DIAGNOSTICS_H
#define QUORVEL_TOOLS_DIAGNOSTICS_H

#include <cstddef>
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

// More lines of one kind than this are summarised in one line.
constexpr std::size_t kMaxRepeatedLines = 3;

struct Diagnostics {
  struct Line {
    std::string text;
    // What the lines of this kind are, said of many ("ranges have no registry form"); empty
    // for a line that is never summarised.
    std::string kind;
  };
  // Every line for standard error, in the order they arose (without "quorvel: ").
  std::vector<Line> lines;
  // The lines that are also warnings of the JSON document, all of them.
  std::vector<std::string> warnings;

  // Adds a warning: a line that the JSON document lists as well.
  void warn(const std::string& message, const std::string& kind = std::string()) {
    lines.push_back({message, kind});
    warnings.push_back(message);
  }
  // Adds a line for standard error only.
  void note(const std::string& message, const std::string& kind = std::string()) {
    lines.push_back({message, kind});
  }
  // Appends the other's lines and warnings after these.
  void append(const Diagnostics& other) {
    lines.insert(lines.end(), other.lines.begin(), other.lines.end());
    warnings.insert(warnings.end(), other.warnings.begin(), other.warnings.end());
  }
  // Returns the lines to print: a kind with more than kMaxRepeatedLines lines becomes one line
  // in the place of its first ("4500 ranges have no registry form, for example: ...").
  std::vector<std::string> printedLines() const;
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_DIAGNOSTICS_H
