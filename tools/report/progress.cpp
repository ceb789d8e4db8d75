#include "report/progress.h"

#include <csignal>
#include <cstdio>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quorvel_tool {
namespace {

#ifndef _WIN32
// What the interrupt handlers read: set before they are installed and while a line is drawn.
volatile std::sig_atomic_t gLineShown = 0;
volatile std::sig_atomic_t gDescriptor = -1;
const int kInterrupts[] = {SIGINT, SIGTERM};
struct sigaction gPrevious[2];

// Clears the line the way finish() does, with what a signal handler may call, then lets the
// signal do what it would have done.
void onInterrupt(int signal) {
  if (gLineShown != 0 && gDescriptor >= 0) {
    static const char kClear[] = "\r\x1b[K";
    const ssize_t ignored = ::write(gDescriptor, kClear, sizeof kClear - 1);
    (void)ignored;
  }
  for (std::size_t i = 0; i < 2; ++i) {
    if (kInterrupts[i] == signal) sigaction(signal, &gPrevious[i], nullptr);
  }
  std::raise(signal);
}
#endif

std::string mebibytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

ProgressLine::ProgressLine(bool enabled, std::ostream& err, int descriptor)
    : enabled_(enabled), err_(err), start_(std::chrono::steady_clock::now()), lastDrawn_(start_) {
#ifndef _WIN32
  if (!enabled_ || descriptor < 0) return;
  gDescriptor = descriptor;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < 2; ++i) sigaction(kInterrupts[i], &action, &gPrevious[i]);
  watching_ = true;
#else
  (void)descriptor;
#endif
}

ProgressLine::~ProgressLine() {
  finish();
#ifndef _WIN32
  if (!watching_) return;
  for (std::size_t i = 0; i < 2; ++i) sigaction(kInterrupts[i], &gPrevious[i], nullptr);
  gDescriptor = -1;
#endif
}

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
  // The line goes out in one write, marked as shown first: an interrupt that comes while it is
  // written clears what there is of it.
  const std::string line = "\rquorvel: " + text + rate + "\x1b[K";
  shown_ = true;
#ifndef _WIN32
  gLineShown = 1;
#endif
  err_ << line << std::flush;
}

void ProgressLine::finish() {
  if (!shown_) return;
#ifndef _WIN32
  gLineShown = 0;
#endif
  err_ << "\r\x1b[K" << std::flush;
  shown_ = false;
}

}  // namespace quorvel_tool
