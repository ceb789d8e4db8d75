// Reading the tag lists the quorvel tool is given, within fixed size bounds.
#ifndef QUORVEL_TOOLS_TAG_INPUT_H
#define QUORVEL_TOOLS_TAG_INPUT_H

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel_tool {

// Longer command-line arguments are refused before anything is parsed. Linux itself passes no
// single argument over 128 KiB, and no honest tag list or header comes close to this bound.
constexpr std::size_t kMaxArgumentBytes = 64 * 1024;
// Longer tag files are refused; reading stops as soon as the bound is passed, so a device that
// never ends (such as /dev/zero) cannot keep the tool reading.
constexpr std::size_t kMaxTagFileBytes = 4 * 1024 * 1024;

// Bad input on the command line: the message names what was wrong, for one line on stderr.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns the text in double quotes, cut short past `limit` bytes (never inside a UTF-8
// sequence), escaped as escaped() does and with `"` and `\` escaped too, so that echoing a
// caller's text keeps a message on one line that no terminal takes for a command.
std::string quoted(const std::string& text, std::size_t limit = 60);

// Returns the text with control bytes, C1 controls and bytes that are not valid UTF-8 written
// as \xHH, and bidirectional controls (U+202A to U+202E, U+2066 to U+2069) and invisible format
// characters (U+200B to U+200F, U+FEFF) as \uHHHH, which would reorder or hide the text around
// them: the form of everything from outside that a message echoes.
std::string escaped(const std::string& text);

// Returns the offset of the first byte of `text` that is not part of valid UTF-8, or npos.
std::size_t invalidUtf8Offset(const std::string& text);

// Throws InputError naming the first argument (counted from 1) longer than kMaxArgumentBytes,
// or else the first that is not valid UTF-8.
void checkArguments(const std::vector<std::string>& arguments);

// Returns the tags of a list separated by commas and white space; empty items are skipped.
std::vector<std::string> splitTagList(const std::string& text);

// Returns the tags of a TAGS argument: "@FILE" reads FILE (one tag a line; commas and blanks
// separate as well; a leading UTF-8 byte order mark is skipped), anything else is a list. Throws
// InputError when the file cannot be read, is too large, or is not UTF-8 text (a UTF-16 byte
// order mark, NUL or other control bytes, a line that is not valid UTF-8).
std::vector<std::string> readTags(const std::string& argument);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_TAG_INPUT_H
