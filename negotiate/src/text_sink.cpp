/*
 * Appends message text to a caller's fixed buffer while counting the length the whole text would
 * need. Each append copies what still fits and counts everything, so after an overflow the count
 * runs past the buffer. finish() turns that count into the cut position, steps back from a broken
 * UTF-8 sequence and writes the terminator, so it comes after the last append. writeQuoted goes
 * through the same appends, and both rely on one UTF-8 length check to tell whole sequences from
 * stray bytes.
 */
#include "text_sink.h"

#include <algorithm>

namespace quorvelneg {
namespace detail {
namespace {

// Returns the length of the valid UTF-8 sequence at `i`: 1 to 4, or 0 when the byte there
// starts none (a stray continuation byte, an overlong form, a surrogate, a cut sequence).
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // These bounds apply to the second byte only; the later ones may be anything from 0x80 to 0xBF.
  // Leads 0xC0 and 0xC1 would only give overlong forms and reach the final else.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 followed by less than A0 would be overlong (below U+0800), and ED followed by more than
    // 9F would be a surrogate (U+D800 on).
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the reads below, which would otherwise run past the end of a cut sequence.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

void writeHex(TextSink& out, unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  const char text[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
  out << std::string_view(text, sizeof text);
}

// Whether the code point of the three-byte UTF-8 sequence at text[i] is a bidirectional
// control (U+202A to U+202E, U+2066 to U+2069) or an invisible format character (U+200B to
// U+200F, U+FEFF): text that reorders or hides what a message shows around it.
bool isHidingFormatCharacter(std::string_view text, std::size_t i, unsigned& codePoint) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned>(text[i + k] & 0xFF); };
  // For example, E2 80 AE gives 0x2000 + 0 + 0x2E = U+202E. The caller has to have found a valid
  // three-byte sequence first.
  codePoint = ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  return (codePoint >= 0x202A && codePoint <= 0x202E) ||
         (codePoint >= 0x2066 && codePoint <= 0x2069) ||
         (codePoint >= 0x200B && codePoint <= 0x200F) || codePoint == 0xFEFF;
}

}  // namespace

TextSink& TextSink::operator<<(std::string_view text) {
  // One byte stays reserved for the terminator: with size 8 and length 5 the room is 2. Adding to
  // the length instead of subtracting from the size keeps size 0 from wrapping around.
  if (length_ + 1 < size_) {
    const std::size_t room = size_ - 1 - length_;
    std::copy_n(text.data(), std::min(room, text.size()), buffer_ + length_);
  }
  length_ += text.size();
  return *this;
}

TextSink& TextSink::operator<<(unsigned long long number) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[sizeof digits - ++count] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  return *this << std::string_view(digits + sizeof digits - count, count);
}

TextSink& TextSink::operator<<(int number) {
  if (number < 0) {
    *this << '-';
    // Negated as unsigned, since the lowest int has no positive int counterpart: -5 converts to
    // 2^64 - 5, and 0 minus that is 5.
    return *this << (0ULL - static_cast<unsigned long long>(number));
  }
  return *this << static_cast<unsigned long long>(number);
}

std::size_t TextSink::finish() {
  if (size_ == 0) return length_;
  std::size_t end = std::min(length_, size_ - 1);
  if (end < length_) {
    // Cut back to the start of a sequence that the cut would break.
    std::size_t start = end;
    while (start > 0 && (static_cast<unsigned char>(buffer_[start - 1]) & 0xC0) == 0x80) --start;
    // Euro sign after "a" in a buffer of 4: the cut leaves 61 E2 82, start steps back over 82 to
    // the lead E2, the sequence is incomplete, and end becomes 1.
    if (start > 0 && static_cast<unsigned char>(buffer_[start - 1]) >= 0xC0) {
      const std::size_t sequence =
          utf8SequenceLength(std::string_view(buffer_ + start - 1, end - start + 1), 0);
      if (sequence == 0) end = start - 1;
    }
  }
  buffer_[end] = '\0';
  return length_;
}

void writeQuoted(TextSink& out, std::string_view text, std::size_t limit) {
  std::size_t shown = 0;
  while (shown < text.size()) {
    // The limit counts bytes of the input, not of the escaped output; a three-byte sequence at
    // offset 58 would reach 61 and is left out at limit 60.
    const std::size_t length = std::max<std::size_t>(utf8SequenceLength(text, shown), 1);
    if (shown + length > limit) break;
    shown += length;
  }
  out << '"';
  for (std::size_t i = 0; i < shown;) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8SequenceLength(text, i);
    const bool c1Control =
        length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    unsigned codePoint = 0;
    if (length == 3 && isHidingFormatCharacter(text, i, codePoint)) {
      static const char kHex[] = "0123456789abcdef";
      const char escape[] = {'\\',
                             'u',
                             kHex[(codePoint >> 12) & 0xF],
                             kHex[(codePoint >> 8) & 0xF],
                             kHex[(codePoint >> 4) & 0xF],
                             kHex[codePoint & 0xF]};
      out << std::string_view(escape, sizeof escape);
      i += length;
      continue;
    }
    if (length == 0 || lead < 0x20 || lead == 0x7F || c1Control) {
      for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k) {
        writeHex(out, static_cast<unsigned char>(text[i + k]));
      }
      i += std::max<std::size_t>(length, 1);
      continue;
    }
    // The backslash is escaped too, so that a literal \x41 in the input cannot be read as an
    // escape written here.
    if (lead == '"' || lead == '\\') out << '\\';
    out << text.substr(i, length);
    i += length;
  }
  out << '"';
  if (shown < text.size()) {
    out << "... (" << static_cast<unsigned long long>(text.size()) << " bytes)";
  }
}

}  // namespace detail
}  // namespace quorvelneg
