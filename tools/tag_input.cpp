/*
 * Turns a command-line argument into a list of tags while bounding how much is read. readTags
 * chooses between the argument itself and a file, and both end in splitTagList, so they obey the
 * same separators. Failures leave as InputError, with file names passed through quoted to keep the
 * message readable. checkArgumentSizes is not called from here; the caller has to run it before
 * parsing.
 */
#include "tag_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quorvel_tool {
namespace {

// Compares fixed characters, so the result does not depend on the C locale and negative char
// values are harmless.
bool isListSeparator(char c) {
  return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string readBoundedFile(const std::string& path) {
  // Cleared first so that an old error is not reported if fopen fails without setting errno.
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    throw InputError("cannot read tag file " + quoted(path) + ": " +
                     (errno != 0 ? std::strerror(errno) : "cannot open it"));
  }
  std::string content;
  char buffer[64 * 1024];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    content.append(buffer, got);
    // Checked after each block, so at most one buffer beyond the bound is held. A file of exactly
    // 4 MiB passes: 64 full blocks, then an empty read ends the loop.
    if (content.size() > kMaxTagFileBytes) {
      throw InputError("tag file " + quoted(path) + " is larger than " +
                       std::to_string(kMaxTagFileBytes / (1024 * 1024)) + " MiB");
    }
    // A short read means end of file or an error; ferror below tells them apart.
    if (got < sizeof buffer) break;
  }
  if (std::ferror(file.get())) {
    // Saved before the message is built, as those calls may change errno.
    const int error = errno;
    throw InputError("cannot read tag file " + quoted(path) + ": " +
                     (error != 0 ? std::strerror(error) : "read error"));
  }
  return content;
}

}  // namespace

std::string quoted(const std::string& text, std::size_t limit) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  const std::size_t shown = text.size() > limit ? limit : text.size();
  for (std::size_t i = 0; i < shown; ++i) {
    // Unsigned, so that bytes from 0x80 up are not negative: they would pass for control bytes and
    // index kHex wrongly.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else {
      out += static_cast<char>(byte);
    }
  }
  out += '"';
  if (shown < text.size()) {
    out += "... (" + std::to_string(text.size()) + " bytes)";
  }
  return out;
}

void checkArgumentSizes(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::size_t length = std::strlen(argv[i]);
    if (length > kMaxArgumentBytes) {
      throw InputError("argument " + std::to_string(i) + " is " + std::to_string(length) +
                       " bytes long; the limit is " + std::to_string(kMaxArgumentBytes) +
                       " (long tag lists can be read from a file with @FILE)");
    }
  }
}

std::vector<std::string> splitTagList(const std::string& text) {
  std::vector<std::string> tags;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isListSeparator(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isListSeparator(text[i])) ++i;
    // Separators at the end leave an empty item, which is dropped: "a,,b " gives "a" and "b".
    if (i > start) tags.emplace_back(text, start, i - start);
  }
  return tags;
}

std::vector<std::string> readTags(const std::string& argument) {
  if (argument.empty() || argument[0] != '@') return splitTagList(argument);
  const std::string path = argument.substr(1);
  if (path.empty()) throw InputError("a file name must follow \"@\" in a tag list");
  std::string content = readBoundedFile(path);
  // Editors on Windows start UTF-8 files with a byte order mark; it is no part of the first tag.
  if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) content.erase(0, 3);
  return splitTagList(content);
}

}  // namespace quorvel_tool
