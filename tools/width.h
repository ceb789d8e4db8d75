// The tool's texts in the library's wide family. The tool converts an entity once and does its
// work with the wide operations, so that no call widens the whole available set again.
#ifndef QUORVEL_TOOLS_WIDTH_H
#define QUORVEL_TOOLS_WIDTH_H

#include <string>

#include "quorvel400.h"
#include "quorvelw400.h"

namespace quorvel_tool {

namespace wide = quorvelw400;

// Returns the text with each byte sign-extended to a code unit, as the narrow family widens
// its arguments (0xE9 becomes 0xFFE9), so that answers and set order are those of a narrow call.
wide::LocaleString toWide(const std::string& text);

// Returns the text with each code unit cut to its low 8 bits, as the narrow family narrows.
std::string toNarrow(const wide::LocaleString& text);

wide::LocaleSet toWide(const quorvel400::LocaleSet& tags);
wide::LocaleList toWide(const quorvel400::LocaleList& tags);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_WIDTH_H
