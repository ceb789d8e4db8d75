#include "report/progress.h"

#include <cstdio>
#include <string>

namespace quorvel_tool {
namespace {

std::string mebibytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

ProgressLine::ProgressLine(bool enabled, std::ostream& err)
    : enabled_(enabled), err_(err), start_(std::chrono::steady_clock::now()), lastDrawn_(start_) {}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::redraw(std::uint64_t bytesRead, std::uint64_t totalBytes, std::uint64_t lines) {
  using std::chrono::duration;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < std::chrono::seconds(1)) return;
  if (shown_ && now - lastDrawn_ < std::chrono::milliseconds(250)) return;
  lastDrawn_ = now;
  const double seconds = duration<double>(now - start_).count();
  std::string text = "read " + mebibytes(bytesRead);
  if (totalBytes > 0) text += " of " + mebibytes(totalBytes);
  char rate[48];
  std::snprintf(rate, sizeof rate, ", %.2f M lines/s", static_cast<double>(lines) / seconds / 1e6);
  // "\r" returns to the start of the line and "\x1b[K" clears what an earlier, longer one left.
  err_ << "\rquorvel: " << text << rate << "\x1b[K" << std::flush;
  shown_ = true;
}

void ProgressLine::finish() {
  if (!shown_) return;
  err_ << "\r\x1b[K" << std::flush;
  shown_ = false;
}

}  // namespace quorvel_tool
