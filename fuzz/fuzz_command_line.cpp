// Running the tool on any command line (the input's lines are the arguments; registry, report
// and --requests-from aside) ends with a status
// from 0 to 3; every line on standard error starts with "quorvel: " and holds no raw control
// byte; a usage error (2) writes exactly one; and with --json the output is one JSON document,
// for errors too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run.h"
#include "fuzz_support.h"
#include "input/tag_input.h"
#include "tool_fuzz_support.h"

namespace {

namespace tool = quorvel_tool;

// A tag file for @FILE arguments: the fuzzer names no other file, so that it neither reads
// what it should not nor waits on a device.
const std::string& tagFile() {
  static const std::string kPath = [] {
    const std::string path = "/tmp/quorvel_fuzz_command_line_tags";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    std::fputs("de_DE\nen_GB\nen-us\nfr_FR\nzh_TW\nxx\nSOURCE\n", file);
    FUZZ_CHECK(std::fclose(file) == 0);
    return path;
  }();
  return kPath;
}

// Whether the command line asks for help or the version, which print text even with --json.
bool asksForText(const std::vector<std::string>& arguments) {
  if (!arguments.empty() && arguments[0] == "help") return true;
  for (const auto& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h" || argument == "--version") return true;
  }
  return false;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    FUZZ_CHECK(end != std::string::npos);  // every line is ended
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments = fuzz::splitFields(data, size);
  if (size == 0) arguments.clear();
  for (auto& argument : arguments) {
    const std::size_t at = argument.find('@');
    if (at != std::string::npos) argument = argument.substr(0, at + 1) + tagFile();
  }
  // The registry listing asks the library half a million questions; a few are enough. The report
  // and --requests-from read their own input (standard input among them) and write to the
  // process's output as they read.
  for (const auto& argument : arguments) {
    if (argument == "registry" || argument == "report") return 0;
    if (argument.compare(0, 15, "--requests-from") == 0) return 0;
  }

  std::ostringstream out;
  std::ostringstream err;
  const int status = tool::runTool(arguments, out, err);
  FUZZ_CHECK(status >= 0 && status <= 3);
  const std::vector<std::string> lines = linesOf(err.str());
  for (const auto& line : lines) {
    FUZZ_CHECK(line.compare(0, 9, "quorvel: ") == 0);
    FUZZ_CHECK(fuzz::isSafeLine(line));
  }
  if (status == 2) FUZZ_CHECK(lines.size() == 1);
  if (tool::wantsJson(arguments) && !asksForText(arguments)) {
    const auto document = nlohmann::json::parse(out.str(), nullptr, false);
    if (document.is_discarded()) std::fprintf(stderr, "output:\n%s\n", out.str().c_str());
    FUZZ_CHECK(!document.is_discarded());
    FUZZ_CHECK(document.is_object());
    if (status >= 2) FUZZ_CHECK(document["error"]["exitStatus"] == status);
  }
  return 0;
}
