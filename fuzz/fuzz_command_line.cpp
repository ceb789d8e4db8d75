// Running the tool on any command line, with any bytes on its standard input and in the one file
// it may open, ends with a status from 0 to 3; every line on standard error starts with
// "quorvel: " and holds no raw control byte, bidi control or invisible format character; a
// usage error (2) writes exactly one (a stream of requests also names its refused lines); no
// raw control byte but the line end reaches the output either; and with --json the output is
// one JSON document, for errors too (a stream: one JSON document a line).
//
// The input: the arguments, one a line, up to the first NUL byte; the bytes after it are
// standard input, and also the content of the file named "log". "@..." in an argument names the
// tag file below.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Enough lines of input for every path of the stream and the report (repeats, refusals, counts),
// few enough that a run stays well under a second.
constexpr std::size_t kMaxInputLines = 16;

// A directory of the fuzzer's own, holding the tag file and the input of each run.
const std::string& sandbox() {
  static const std::string kDirectory = [] {
    char pattern[] = "/tmp/quorvel_fuzz_command_line_XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern) != nullptr);
    return std::string(pattern);
  }();
  return kDirectory;
}

void writeFile(const std::string& path, const std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(content.data(), 1, content.size(), file) == content.size());
  FUZZ_CHECK(std::fclose(file) == 0);
}

// The tag file for @FILE arguments.
const std::string& tagFile() {
  static const std::string kPath = [] {
    const std::string path = sandbox() + "/tags";
    writeFile(path, "de_DE\nen_GB\nen-us\nfr_FR\nzh_TW\nxx\nSOURCE\n");
    return path;
  }();
  return kPath;
}

const std::string& inputFile() {
  static const std::string kPath = sandbox() + "/input";
  return kPath;
}

// The tool opens "log" and nothing else, so that it neither reads what it should not nor waits
// on a device.
std::FILE* openInput(const std::string& path) {
  if (path == "log") return std::fopen(inputFile().c_str(), "rb");
  errno = ENOENT;
  return nullptr;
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

// Whether the command line is a stream of requests, which answers line by line.
bool isStream(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0] != "resolve") return false;
  for (const auto& argument : arguments) {
    if (argument == "--") break;
    if (argument.compare(0, 15, "--requests-from") == 0) return true;
  }
  return false;
}

// The lines of the text; with `ended`, every line must end with a line end.
std::vector<std::string> linesOf(const std::string& text, bool ended) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      FUZZ_CHECK(!ended);
      end = text.size();
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Returns standard error without what the report's progress line draws and clears ("\r...",
// "\x1b[K"): the tool's own terminal controls, not echoed text.
std::string withoutProgress(const std::string& err) {
  static const std::string kClear = "\x1b[K";
  static const std::string kDrawn = "\rquorvel: read ";
  std::string kept;
  std::size_t i = 0;
  while (i < err.size()) {
    if (err.compare(i, 1 + kClear.size(), "\r" + kClear) == 0) {
      i += 1 + kClear.size();
    } else if (err.compare(i, kDrawn.size(), kDrawn) == 0 &&
               err.find(kClear, i) != std::string::npos) {
      i = err.find(kClear, i) + kClear.size();
    } else {
      kept += err[i++];
    }
  }
  return kept;
}

// The JSON documents of the output, one after the other; breaks the run when one does not parse.
std::vector<nlohmann::json> documentsOf(const std::string& out) {
  std::vector<nlohmann::json> documents;
  std::istringstream in(out);
  while ((in >> std::ws).peek() != std::char_traits<char>::eof()) {
    nlohmann::json document;
    try {
      in >> document;
    } catch (const nlohmann::json::exception&) {
      std::fprintf(stderr, "output:\n%s\n", out.c_str());
      FUZZ_CHECK(!"the output is JSON");
    }
    documents.push_back(std::move(document));
  }
  return documents;
}

void checkJsonOutput(const std::string& out, int status, bool stream) {
  const std::vector<nlohmann::json> documents = documentsOf(out);
  if (!stream) FUZZ_CHECK(documents.size() == 1);
  for (const auto& document : documents) FUZZ_CHECK(document.is_object());
  if (status >= 2 && !documents.empty()) {
    const auto& last = documents.back();
    // A stream's last line may be a refused line's {"header": ..., "error": "..."}.
    if (!stream || (last.contains("error") && last["error"].is_object())) {
      FUZZ_CHECK(last["error"]["exitStatus"] == status);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(data, '\0', size));
  const std::size_t argumentBytes = end != nullptr ? static_cast<std::size_t>(end - data) : size;
  std::vector<std::string> arguments = fuzz::splitFields(data, argumentBytes);
  if (argumentBytes == 0) arguments.clear();
  for (auto& argument : arguments) {
    const std::size_t at = argument.find('@');
    if (at != std::string::npos) argument = argument.substr(0, at + 1) + tagFile();
  }
  std::string input;
  if (end != nullptr) {
    input.assign(reinterpret_cast<const char*>(end + 1), size - argumentBytes - 1);
    std::size_t cut = 0;
    for (std::size_t lines = 0; lines < kMaxInputLines && cut != std::string::npos; ++lines) {
      cut = input.find('\n', cut);
      if (cut != std::string::npos) ++cut;
    }
    if (cut != std::string::npos) input.resize(cut);
  }
  writeFile(inputFile(), input);
  std::FILE* standardInput = std::fopen(inputFile().c_str(), "rb");
  FUZZ_CHECK(standardInput != nullptr);

  std::ostringstream out;
  std::ostringstream err;
  const tool::Streams streams{out, err, tool::InputSource{standardInput, openInput}, false};
  const int status = tool::runTool(arguments, streams);
  std::fclose(standardInput);

  FUZZ_CHECK(status >= 0 && status <= 3);
  const bool stream = isStream(arguments);
  const std::vector<std::string> lines = linesOf(withoutProgress(err.str()), true);
  for (const auto& line : lines) {
    FUZZ_CHECK(line.compare(0, 9, "quorvel: ") == 0);
    FUZZ_CHECK(fuzz::isSafeLine(line));
  }
  if (status == 2) FUZZ_CHECK(stream ? !lines.empty() : lines.size() == 1);

  const std::string& text = out.str();
  // The report's JSON form, and --json, print JSON; every other form is lines of text. A report
  // whose every line was refused (status 1) is printed all the same.
  const bool json = (tool::wantsJson(arguments) && !asksForText(arguments)) ||
                    (!arguments.empty() && arguments[0] == "report" && status <= 1 &&
                     text.compare(0, 1, "{") == 0);
  if (json) {
    checkJsonOutput(text, status, stream);
    for (const char c : text) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
  } else {
    for (const auto& line : linesOf(text, false)) {
      if (!fuzz::isSafeLine(line)) std::fprintf(stderr, "output line: %s\n", line.c_str());
      FUZZ_CHECK(fuzz::isSafeLine(line));
    }
  }
  return 0;
}
