// A progress line on standard error for inputs that take a while to read.
#ifndef QUORVEL_TOOLS_PROGRESS_H
#define QUORVEL_TOOLS_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <ostream>

namespace quorvel_tool {

// Redraws one line on `err` (standard error, a terminal), "read 12.0 MiB of 96.0 MiB, 1.8 M
// lines/s", at most a few times a second and only once the work has taken more than a second;
// finish() clears it. When `err` writes to `descriptor` (the process's standard error), an
// interrupt (SIGINT, SIGTERM) clears the line too before the signal ends the process.
class ProgressLine {
 public:
  ProgressLine(bool enabled, std::ostream& err, int descriptor = -1);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Called once a line; looks at the clock only now and then, so it costs next to nothing.
  void update(std::uint64_t bytesRead, std::uint64_t totalBytes, std::uint64_t lines) {
    if (enabled_ && (lines & 0xFFFF) == 0) redraw(bytesRead, totalBytes, lines);
  }
  void finish();

 private:
  void redraw(std::uint64_t bytesRead, std::uint64_t totalBytes, std::uint64_t lines);

  bool enabled_;
  std::ostream& err_;
  bool watching_ = false;  // the interrupt handlers are in place
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDrawn_;
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_PROGRESS_H
