#include "input/tag_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quorvel_tool {
namespace {

// Returns the length of the valid UTF-8 sequence at `i`: 1 to 4, or 0 when the byte there
// starts none (a stray continuation byte, an overlong form, a surrogate, a cut sequence).
std::size_t utf8SequenceLength(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

void appendHex(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// Whether the code point of the three-byte UTF-8 sequence at text[i] is a bidirectional
// control (U+202A to U+202E, U+2066 to U+2069) or an invisible format character (U+200B to
// U+200F, U+FEFF): text that reorders or hides what a message shows around it.
bool isHidingFormatCharacter(const std::string& text, std::size_t i, unsigned* codePoint) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned>(text[i + k] & 0xFF); };
  const unsigned code = ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  *codePoint = code;
  return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
         (code >= 0x200B && code <= 0x200F) || code == 0xFEFF;
}

// Appends text[0, end) to `out`, escaping what a terminal could act on, what could make a
// message read other than it is, and what JSON cannot carry.
void appendEscaped(std::string& out, const std::string& text, std::size_t end, bool escapeQuotes) {
  for (std::size_t i = 0; i < end;) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8SequenceLength(text, i);
    const bool c1Control =
        length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    unsigned codePoint = 0;
    if (length == 3 && isHidingFormatCharacter(text, i, &codePoint)) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(codePoint >> shift) & 0xF];
      i += length;
      continue;
    }
    if (length == 0 || lead < 0x20 || lead == 0x7F || c1Control) {
      for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k) {
        appendHex(out, static_cast<unsigned char>(text[i + k]));
      }
      i += std::max<std::size_t>(length, 1);
      continue;
    }
    if (escapeQuotes && (lead == '"' || lead == '\\')) out += '\\';
    out.append(text, i, length);
    i += length;
  }
}

bool isListSeparator(char c) {
  return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string readBoundedFile(const std::string& path) {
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
    if (content.size() > kMaxTagFileBytes) {
      throw InputError("tag file " + quoted(path) + " is larger than " +
                       std::to_string(kMaxTagFileBytes / (1024 * 1024)) + " MiB");
    }
    if (got < sizeof buffer) break;
  }
  if (std::ferror(file.get())) {
    const int error = errno;
    throw InputError("cannot read tag file " + quoted(path) + ": " +
                     (error != 0 ? std::strerror(error) : "read error"));
  }
  return content;
}

// Throws InputError when a tag file is not UTF-8 text: tags are text, and neither the registry
// nor JSON output has a place for other bytes.
void checkText(const std::string& path, const std::string& content) {
  const std::string name = "tag file " + quoted(path);
  const std::string wanted = "; the tool reads UTF-8 text, one tag a line";
  if (content.compare(0, 2, "\xFF\xFE") == 0 || content.compare(0, 2, "\xFE\xFF") == 0) {
    throw InputError(name + " is UTF-16 (byte order mark " +
                     (content[0] == '\xFF' ? "FF FE" : "FE FF") + ")" + wanted);
  }
  const std::size_t nul = content.find('\0');
  if (nul != std::string::npos) {
    throw InputError(name + " holds NUL bytes (UTF-16 or binary data; the first at byte " +
                     std::to_string(nul) + ")" + wanted);
  }
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i <= content.size(); ++i) {
    if (i < content.size() && content[i] != '\n') {
      const auto byte = static_cast<unsigned char>(content[i]);
      if ((byte < 0x20 && !isListSeparator(content[i])) || byte == 0x7F) {
        static const char kHex[] = "0123456789abcdef";
        const std::string hex = {'0', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        throw InputError(name + " is binary (control byte " + hex + " on line " +
                         std::to_string(line) + ")" + wanted);
      }
      continue;
    }
    const std::string text = content.substr(lineStart, i - lineStart);
    if (invalidUtf8Offset(text) != std::string::npos) {
      throw InputError(name + " line " + std::to_string(line) + " " + quoted(text) +
                       " is not valid UTF-8" + wanted);
    }
    ++line;
    lineStart = i + 1;
  }
}

}  // namespace

std::size_t invalidUtf8Offset(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8SequenceLength(text, i);
    if (length == 0) return i;
    i += length;
  }
  return std::string::npos;
}

std::string quoted(const std::string& text, std::size_t limit) {
  std::size_t shown = 0;
  while (shown < text.size()) {
    const std::size_t length = std::max<std::size_t>(utf8SequenceLength(text, shown), 1);
    if (shown + length > limit) break;
    shown += length;
  }
  std::string out = "\"";
  appendEscaped(out, text, shown, true);
  out += '"';
  if (shown < text.size()) {
    out += "... (" + std::to_string(text.size()) + " bytes)";
  }
  return out;
}

std::string escaped(const std::string& text) {
  std::string out;
  appendEscaped(out, text, text.size(), false);
  return out;
}

void checkArguments(const std::vector<std::string>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::size_t length = arguments[i].size();
    if (length > kMaxArgumentBytes) {
      throw InputError("argument " + std::to_string(i + 1) + " is " + std::to_string(length) +
                       " bytes long; the limit is " + std::to_string(kMaxArgumentBytes) +
                       " (long tag lists can be read from a file with @FILE)");
    }
  }
  // Only once every length is known good is an argument read through.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (invalidUtf8Offset(arguments[i]) != std::string::npos) {
      throw InputError("argument " + std::to_string(i + 1) + " " + quoted(arguments[i]) +
                       " is not valid UTF-8 (the tool reads UTF-8 text)");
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
  checkText(path, content);
  return splitTagList(content);
}

}  // namespace quorvel_tool
