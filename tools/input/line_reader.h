// Reading request logs line by line: a file or standard input, plain or gzip-compressed.
#ifndef QUORVEL_TOOLS_LINE_READER_H
#define QUORVEL_TOOLS_LINE_READER_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/input_source.h"

namespace quorvel_tool {

// Lines longer than this are refused: no Accept-Language header a browser sends comes close,
// and the bound keeps a file without line ends from filling the memory.
constexpr std::size_t kMaxLineBytes = 64 * 1024;

// One line as read: its text without the line end ("\n" or "\r\n"), or a note that it was too
// long, in which case `text` is empty. A UTF-8 byte order mark at the start of an input is no
// part of its first line.
struct Line {
  std::string_view text;
  std::uint64_t number = 0;  // counted from 1 in its input
  bool tooLong = false;
};

// Reads lines from a file, or from standard input for "-", both as `source` provides them. Input
// that starts with the gzip magic bytes is decompressed as it is read (concatenated gzip members
// included), whatever its name, so a compressed log can come through a pipe too; it is
// decompressed on a thread of its own while the lines are taken (or as it is read, when no thread
// can be started). Every gzip member that has begun must be whole; bytes after the last member
// that do not begin with the gzip magic are ignored, as gzip ignores them. Throws InputError when
// the input cannot be opened, read or decompressed.
class LineReader {
 public:
  explicit LineReader(const std::string& path, const InputSource& source = InputSource());
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Reads the next line; returns false at the end of the input. The text stays valid until the
  // next call.
  bool next(Line& line);

  // Calls `beforeWaiting` on the reading thread whenever the next read would wait for more
  // input (a pipe or a terminal that holds nothing yet): the moment to hand over what has been
  // answered so far. A regular file never waits.
  void onWait(std::function<void()> beforeWaiting) { beforeWaiting_ = std::move(beforeWaiting); }

  // The name to show for the input: the path, or "standard input".
  const std::string& name() const { return name_; }
  // Bytes taken from the input so far (compressed bytes for a gzip input).
  std::uint64_t bytesRead() const { return bytesRead_.load(std::memory_order_relaxed); }
  // The size of the input when it is a regular file, else 0.
  std::uint64_t totalBytes() const { return totalBytes_; }

 private:
  struct Inflater;

  // Appends input to the buffer after `end_`; returns false at the end of the input.
  bool fill();
  void skipByteOrderMark();
  std::size_t readRaw(char* into, std::size_t size);
  // Calls beforeWaiting_ when a read of the input would wait now.
  void announceWait();
  void decompress();
  bool takeDecompressed(char* into, std::size_t space);
  std::size_t inflateInto(Inflater& inflater, char* into, std::size_t space);

  std::string name_;
  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;
  bool atEnd_ = false;
  bool started_ = false;
  bool firstLineSeen_ = false;
  std::unique_ptr<Inflater> inflater_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // the first byte not yet returned
  std::size_t end_ = 0;    // one past the last byte read
  std::uint64_t number_ = 0;
  std::atomic<std::uint64_t> bytesRead_{0};  // counted by the decompressing thread for gzip
  std::uint64_t totalBytes_ = 0;
  std::function<void()> beforeWaiting_;
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_LINE_READER_H
