// The tool negotiating any Accept-Language header, as `resolve --accept-language` and as a line of
// `resolve --accept-language-lines --requests-from -`, never crashes; the command line ends with
// status 0, 1 (only with --strict) or 2, and 2 with exactly one line on standard error, the same
// message as its JSON error; a header the command line takes, a stream takes too; an answer is
// one of the entity's tags as the site spells them, the same on both paths; and nothing printed
// holds a raw control byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run.h"
#include "fuzz_support.h"
#include "tool_fuzz_support.h"

namespace {

namespace tool = quorvel_tool;
using Json = nlohmann::json;

// Registry tags, the site's own spellings and tags, and a tag without registry form.
const char* const kAvailable = "de-DE,en_GB,en_US,fr_FR,zh_CN,zh_TW,sr_BA,es,es-419,xx";
const std::set<std::string> kTags = {"de-DE", "en_GB", "en_US", "fr_FR",  "zh_CN",
                                     "zh_TW", "sr_BA", "es",    "es-419", "xx"};

struct Run {
  int status = 0;
  std::string out;
  std::vector<std::string> errors;
};

Run runTool(const std::vector<std::string>& arguments, std::FILE* input) {
  std::ostringstream out;
  std::ostringstream err;
  tool::InputSource source;
  source.standardInput = input;
  const tool::Streams streams{out, err, source, false};
  Run done;
  done.status = tool::runTool(arguments, streams);
  done.out = out.str();
  std::istringstream lines(err.str());
  for (std::string line; std::getline(lines, line);) {
    FUZZ_CHECK(line.compare(0, 9, "quorvel: ") == 0);
    FUZZ_CHECK(fuzz::isSafeLine(line));
    done.errors.push_back(line.substr(9));
  }
  for (const char c : done.out) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
  return done;
}

// Returns the answer of a result object, "" for none, after checking that it is the entity's.
std::string answerOf(const Json& result) {
  FUZZ_CHECK(result.is_object() && result.contains("answer"));
  if (result["answer"].is_null()) return std::string();
  const std::string answer = result["answer"].get<std::string>();
  FUZZ_CHECK(kTags.count(answer) != 0);
  return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string header(reinterpret_cast<const char*>(data), size);
  std::string answered;
  for (const bool strict : {false, true}) {
    std::vector<std::string> arguments = {"resolve", "--available", kAvailable, "--prefer",
                                          "fr_FR",   "--explain",   "--json"};
    if (strict) arguments.push_back("--strict");
    arguments.insert(arguments.end(), {"--accept-language", header});
    const Run done = runTool(arguments, nullptr);
    FUZZ_CHECK(done.status == 0 || done.status == 2 || (strict && done.status == 1));
    const Json document = Json::parse(done.out, nullptr, false);
    FUZZ_CHECK(document.is_object());
    if (done.status == 2) {
      FUZZ_CHECK(done.errors.size() == 1);
      FUZZ_CHECK(document["error"]["message"] == done.errors.front());
      return 0;
    }
    const std::string answer = answerOf(document["results"][0]);
    FUZZ_CHECK((done.status == 1) == answer.empty());
    if (!strict) answered = answer;
  }

  // The same header as a line of a stream, which ends it at a line break.
  if (header.find_first_of("\r\n") != std::string::npos) return 0;
  // A file of its own (the line reader reads a descriptor, which memory streams lack).
  const std::string line = header + "\n";
  std::FILE* input = std::tmpfile();
  FUZZ_CHECK(input != nullptr);
  FUZZ_CHECK(std::fwrite(line.data(), 1, line.size(), input) == line.size());
  std::rewind(input);
  const Run streamed = runTool({"resolve", "--available", kAvailable, "--prefer", "fr_FR", "--json",
                                "--accept-language-lines", "--requests-from", "-"},
                               input);
  std::fclose(input);
  // The command line took the header, so the stream takes it too.
  FUZZ_CHECK(streamed.status == 0);
  const Json answer = Json::parse(streamed.out, nullptr, false);
  FUZZ_CHECK(answer.is_object() && answer["header"] == header);
  FUZZ_CHECK(answerOf(answer) == answered);
  return 0;
}
