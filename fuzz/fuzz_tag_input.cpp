// Reading any tag list or @FILE never crashes; what is read is a list of non-empty UTF-8 tags
// without separators that reads back the same when written one a line; a refused file gives one
// line with no raw control byte; and quoting any text gives such a line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "input/tag_input.h"
#include "tool_fuzz_support.h"

namespace {

namespace tool = quorvel_tool;

bool hasSeparator(const std::string& tag) {
  return tag.find_first_of(", \t\n\r\v\f") != std::string::npos;
}

void checkTags(const std::vector<std::string>& tags) {
  std::string lines;
  for (const auto& tag : tags) {
    FUZZ_CHECK(!tag.empty());
    FUZZ_CHECK(!hasSeparator(tag));
    lines += tag + '\n';
  }
  FUZZ_CHECK(tool::splitTagList(lines) == tags);
}

// The file each input is written to, one per process.
const std::string& filePath() {
  static const std::string kPath = "/tmp/quorvel_fuzz_tag_input_" + std::to_string(getpid());
  return kPath;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(fuzz::isSafeLine(tool::quoted(text)));
  FUZZ_CHECK(fuzz::isSafeLine(tool::quoted(text, 7)));

  // A list given as an argument.
  checkTags(tool::splitTagList(text));

  // The same bytes as a tag file.
  std::FILE* file = std::fopen(filePath().c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(std::fclose(file) == 0);
  try {
    const std::vector<std::string> tags = tool::readTags("@" + filePath());
    checkTags(tags);
    for (const auto& tag : tags) FUZZ_CHECK(tool::invalidUtf8Offset(tag) == std::string::npos);
  } catch (const tool::InputError& error) {
    FUZZ_CHECK(fuzz::isSafeLine(error.what()));
  }
  return 0;
}
