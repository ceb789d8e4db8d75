// The tool's texts in the library's wide family. The tool converts an entity once and does its
// work with the wide operations, so that no call widens the whole available set again. It
// converts exactly as the narrow family does (each byte sign-extended, each code unit cut to its
// low 8 bits), with the library's own conversions, so that answers and set order are those of a
// narrow call.
#ifndef QUORVEL_TOOLS_WIDTH_H
#define QUORVEL_TOOLS_WIDTH_H

#include "narrow/convert.h"
#include "quorvel400.h"
#include "quorvelw400.h"

namespace quorvel_tool {

namespace wide = quorvelw400;

using quorvel400::detail::toNarrow;
using quorvel400::detail::toWide;

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_WIDTH_H
