/*
 * Converts text between bytes and wide code units one for one, without decoding UTF-8, so lengths
 * match; the container overloads convert tag by tag.
 */
#include "width.h"

#include <cstdint>

namespace quorvel_tool {

wide::LocaleString toWide(const std::string& text) {
  wide::LocaleString result(text.size(), wide::LocaleChar());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Going through signed char gives 0xE9 as 0xFFE9 even where plain char is unsigned.
    result[i] = static_cast<wide::LocaleChar>(
        static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(text[i]))));
  }
  return result;
}

std::string toNarrow(const wide::LocaleString& text) {
  std::string result(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Undoes the sign extension (0xFFE9 gives 0xE9), but 0x0141 is cut to 0x41.
    result[i] = static_cast<char>(static_cast<std::uint16_t>(text[i]) & 0xFFu);
  }
  return result;
}

wide::LocaleSet toWide(const quorvel400::LocaleSet& tags) {
  // Widening keeps order, so every tag goes in at the end.
  wide::LocaleSet result;
  for (const auto& tag : tags) result.emplace_hint(result.end(), toWide(tag));
  return result;
}

wide::LocaleList toWide(const quorvel400::LocaleList& tags) {
  wide::LocaleList result;
  for (const auto& tag : tags) result.push_back(toWide(tag));
  return result;
}

}  // namespace quorvel_tool
