// Text written into a caller's buffer, as snprintf does: as much as fits, always terminated,
// and the length the whole text needs, so that a caller can ask again with a larger buffer.
// Nothing is allocated.
#ifndef QUORVEL_NEGOTIATE_SRC_TEXT_SINK_H
#define QUORVEL_NEGOTIATE_SRC_TEXT_SINK_H

#include <cstddef>
#include <string_view>

namespace quorvelneg {
namespace detail {

class TextSink {
 public:
  // `buffer` may be null when `size` is 0.
  TextSink(char* buffer, std::size_t size) : buffer_(buffer), size_(buffer ? size : 0) {}
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;

  TextSink& operator<<(std::string_view text);
  TextSink& operator<<(char c) { return *this << std::string_view(&c, 1); }
  // Decimal digits.
  TextSink& operator<<(unsigned long long number);
  TextSink& operator<<(int number);

  // Terminates the text, cut where it had to be cut never inside a UTF-8 sequence, and returns
  // the length of the whole text.
  std::size_t finish();

 private:
  char* buffer_;
  std::size_t size_;
  std::size_t length_ = 0;  // of the whole text, written or not
};

// Writes `text` in double quotes for a message, cut after `limit` bytes (never inside a UTF-8
// sequence, and then followed by its size), with `"` and `\` escaped, control bytes, C1
// controls and bytes that are not valid UTF-8 as \xHH, and bidirectional controls and invisible
// format characters as \uHHHH: an echoed header stays one line that no terminal takes for a
// command and that reads as it is.
void writeQuoted(TextSink& out, std::string_view text, std::size_t limit = 60);

}  // namespace detail
}  // namespace quorvelneg

#endif  // QUORVEL_NEGOTIATE_SRC_TEXT_SINK_H
