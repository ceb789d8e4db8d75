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

// Returns the text in double quotes, control bytes written as \xHH, and cut short past
// `limit` bytes, so that echoing a caller's text keeps a message on one readable line.
std::string quoted(const std::string& text, std::size_t limit = 60);

// Throws InputError naming the first argument longer than kMaxArgumentBytes.
void checkArgumentSizes(int argc, const char* const* argv);

// Returns the tags of a list separated by commas and white space; empty items are skipped.
std::vector<std::string> splitTagList(const std::string& text);

// Returns the tags of a TAGS argument: "@FILE" reads FILE (one tag a line; commas and blanks
// separate as well; a leading UTF-8 byte order mark is skipped), anything else is a list. Throws
// InputError when the file cannot be read or is too large.
std::vector<std::string> readTags(const std::string& argument);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_TAG_INPUT_H
