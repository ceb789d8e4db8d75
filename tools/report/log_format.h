// The forms of request log the report reads, one request (or one count of requests) a line:
// bare Accept-Language values, counted values, the combined log format of nginx and Apache with
// the header added as its last field, and JSON Lines from a log shipper.
#ifndef QUORVEL_TOOLS_LOG_FORMAT_H
#define QUORVEL_TOOLS_LOG_FORMAT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel_tool {

enum class InputFormat { kPlain, kCounted, kCombined, kJsonLines };

// The names --input-format takes, in the order of InputFormat.
extern const std::vector<std::string> kInputFormats;

// Counts above this are refused: no log holds so many requests on one line.
constexpr std::uint64_t kMaxCount = 1'000'000'000'000ULL;

struct LogFormatOptions {
  InputFormat format = InputFormat::kPlain;
  std::string field = "accept_language";  // jsonl: the member holding the header
  std::string timeField;                  // jsonl: the member holding the time; empty for none
};

// One line as its format reads it.
struct LogRecord {
  // The Accept-Language value as the client sent it (unescaped); empty when it sent none. It
  // may point into the reader, and stays valid until its next read.
  std::string_view header;
  // The requests the line stands for: its count in the counted format, else 1. Set also for a
  // refused line, from its count when that could be read.
  std::uint64_t requests = 1;
  bool hasTime = false;
  std::int64_t time = 0;  // seconds since 1970, UTC
};

// Reads lines in one format.
class LogLineReader {
 public:
  explicit LogLineReader(LogFormatOptions options) : options_(std::move(options)) {}

  // Reads one line (without its line end). Returns an empty string when the line is well formed
  // in the format, else why it is not; the header itself is read later.
  std::string read(std::string_view line, LogRecord& record);

  const LogFormatOptions& options() const { return options_; }

 private:
  std::string readCounted(std::string_view line, LogRecord& record) const;
  std::string readCombined(std::string_view line, LogRecord& record);
  std::string readJsonLine(std::string_view line, LogRecord& record);

  LogFormatOptions options_;
  std::string unescaped_;  // the header of a combined or JSON line, unescaped
  std::string timeText_;   // the time of a JSON line, unescaped
};

// What a refused line looks like, for saying why most lines of an input were refused.
enum class LineLook {
  kNothingKnown,
  kCounted,                  // a count, a tab and more
  kCombined,                 // a combined-format line
  kCombinedWithoutLanguage,  // a combined-format line that ends with the user agent
  kJsonLines,                // a JSON object
};
LineLook lookOf(std::string_view line);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_LOG_FORMAT_H
