// `resolve --requests-from`: one request a line in, one answer a line out, in order.
#ifndef QUORVEL_TOOLS_REQUEST_STREAM_H
#define QUORVEL_TOOLS_REQUEST_STREAM_H

#include <cstddef>

#include "cli/commands.h"
#include "cli/streams.h"

namespace quorvel_tool {

// The answers kept for lines seen before: at most this many lines, and at most this many bytes
// of lines, answers and warnings together.
constexpr std::size_t kCachedAnswers = 1 << 16;
constexpr std::size_t kCachedAnswerBytes = 64 * 1024 * 1024;

// Answers each line of options.requestsFrom (a file, or "-" for standard input): a tag, or
// with options.acceptLanguageLines an Accept-Language header value. Writes one line for each
// to the output, text or with `json` one JSON object a line, and hands what it has written over
// (flushes it) whenever the next read of the input would wait, so that a program writing one
// line and waiting gets its answer, and a stream that never waits is written in large blocks.
// Warnings and refused lines go to the error stream as they arise, with their line number; a
// line that repeats a remembered line's warning is only counted, and the count is given at the
// end. Returns the exit status: 2 when a line was refused, else 1 when a request had no answer,
// else 0.
int streamRequests(const ResolveOptions& options, bool json, const Streams& streams);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REQUEST_STREAM_H
