// The resolve cases of the quorvel tool's case table (tests/tool/cases.txt) and the resolve
// examples of its documents (README.md, docs/cli.md), answered by the negotiation library: each
// case's requests or headers are put to the library, and the lines, JSON members and exit status
// the tool would print from its answers are compared with the case's, so that the table and the
// documents hold for the library as they do for the tool that is its client.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "quorvel_negotiate.hpp"

namespace {

// One question to the tool and what it should print, filled by readTable from the table or by
// documentExamples from a document. Emulator reads the arguments and files, and differences
// compares the rest.
struct Case {
  std::string name;
  std::vector<std::string> arguments;
  // Stays 0 unless an `exit` line sets it, so a case that names no status expects success.
  int exit = 0;
  std::vector<std::string> out;
  std::vector<std::string> outMatch;
  std::vector<std::pair<std::string, std::string>> json;
  std::vector<std::string> err;
  // File name to its lines. Both `@name` tag lists and --requests-from are looked up here, not on
  // disk.
  std::map<std::string, std::vector<std::string>> files;
};

// Splits a command line as a POSIX shell would, without expansions.
std::vector<std::string> shellWords(const std::string& line) {
  // A flag apart from the word's text marks that a word has begun, so that '' or "" yields an
  // empty argument instead of vanishing.
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '\'') {
      // Single quotes take everything up to the closing one literally, backslashes included. The
      // index is left on the closing quote, and the loop's own step passes it.
      const std::size_t end = line.find('\'', i + 1);
      word += line.substr(i + 1, end - i - 1);
      i = end;
      inWord = true;
    } else if (c == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        // The backslash is dropped and the character after it taken as it stands, so \" does not
        // end the quoted part.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        word += line[i];
      }
      inWord = true;
    } else if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
      inWord = true;
    } else {
      // Pieces without a blank between them join into one word: a'b c'd gives "ab cd".
      word += c;
      inWord = true;
    }
  }
  // The last word has no blank after it to push it.
  if (inWord) words.push_back(word);
  return words;
}

// A `case` line opens a case and the lines indented by two blanks fill it. Blank lines, unindented
// lines and anything before the first case are passed over. A file that cannot be opened gives no
// cases, which the test's minimum count then reports.
std::vector<Case> readTable(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<Case> cases;
  std::string line;
  while (std::getline(file, line)) {
    // The file is read in binary, so a CRLF ending leaves its '\r' here. Kept, it would end up in
    // the last argument or the expected output.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("case ", 0) == 0) {
      cases.emplace_back();
      cases.back().name = shellWords(line.substr(5))[0];
      continue;
    }
    if (cases.empty() || line.size() < 3 || line.compare(0, 2, "  ") != 0) continue;
    Case& current = cases.back();
    const std::string body = line.substr(2);
    const std::size_t blank = body.find(' ');
    const std::string key = body.substr(0, blank);
    // A key standing alone has an empty rest, so a bare `out` expects an empty line, which is how
    // no answer is printed.
    const std::string rest = blank == std::string::npos ? std::string() : body.substr(blank + 1);
    if (key == "run") {
      // This replaces the arguments, while `empty-arg` adds to them, so `empty-arg` has to come
      // after `run`.
      current.arguments = shellWords(rest);
    } else if (key == "empty-arg") {
      current.arguments.emplace_back();
    } else if (key == "exit") {
      current.exit = std::stoi(rest);
    } else if (key == "out") {
      current.out.push_back(rest);
    } else if (key == "out-match") {
      current.outMatch.push_back(rest);
    } else if (key == "json") {
      // The split is at the first " = ", so "results 0 answer = en_US" gives the path "results 0
      // answer" and the value "en_US". A later " = " stays in the value.
      const std::size_t equals = rest.find(" = ");
      current.json.emplace_back(rest.substr(0, equals), rest.substr(equals + 3));
    } else if (key == "err") {
      current.err.push_back(rest);
    } else if (key == "file") {
      const std::size_t space = rest.find(' ');
      // Each `file` line adds one line to the named file, so repeated lines build it up in order.
      // The cut is at the first blank, which keeps further blanks as content.
      current.files[rest.substr(0, space)].push_back(rest.substr(space + 1));
    } else {
      // The empty name is what makes the test skip the case. A `run` line further down may fill
      // the arguments again, but does not bring the name back.
      current.arguments.clear();  // a case this test does not pose (big files, huge arguments)
      current.name.clear();
    }
  }
  return cases;
}

// Splits a list written in place or, for `@name`, held in one of the case's files. An unknown file
// gives no tags, and run() then declines a case without available tags.
std::vector<std::string> tagList(const std::string& value, const Case& c) {
  std::vector<std::string> tags;
  std::string text = value;
  if (!value.empty() && value[0] == '@') {
    text.clear();
    const auto file = c.files.find(value.substr(1));
    if (file != c.files.end()) {
      // The newline keeps the last tag of one line apart from the first of the next.
      for (const std::string& line : file->second) text += line + "\n";
    }
  }
  std::string tag;
  // The added comma pushes the last tag. Empty pieces are dropped, so "de_DE,, en_US" gives two
  // tags.
  for (const char ch : text + ",") {
    if (ch == ',' || ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
      if (!tag.empty()) tags.push_back(tag);
      tag.clear();
    } else {
      tag += ch;
    }
  }
  return tags;
}

// What the tool would print for one resolve case, from the library's answers.
struct Printed {
  // 0 when everything was answered, 1 when some question had no answer, 2 when a header was
  // malformed.
  int exit = 0;
  std::vector<std::string> lines;           // text output
  std::vector<std::string> errors;          // standard error, for malformed headers
  std::map<std::string, std::string> json;  // "results 0 answer" -> "en_US", arrays as #N
  // One document for each line of a stream. It stays empty for the other kinds of question, which
  // is how differences knows which document to look in.
  std::vector<std::map<std::string, std::string>> jsonLines;
};

// Plays the tool for one case: run() reads the options, builds the entity and passes each question
// to answerRequest or answerHeader, which both end in finish. Options and the warning count gather
// in members, so an object serves for one run. It keeps a reference to the case, which must
// outlive it.
class Emulator {
 public:
  explicit Emulator(const Case& c) : case_(c) {}

  // Returns nullopt for a case that is no question to the library (usage errors, help).
  std::optional<Printed> run() {
    const std::vector<std::string>& args = case_.arguments;
    if (args.empty() || args[0] != "resolve") return std::nullopt;
    std::vector<std::string> requests;
    bool header = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
      std::string option = args[i];
      std::optional<std::string> value;
      const std::size_t equals = option.find('=');
      // Only words starting with "--" are cut at '=', so a request that holds one stays whole.
      if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
        value = option.substr(equals + 1);
        option = option.substr(0, equals);
      }
      bool usage = false;
      const auto take = [&]() {
        // A value option followed by another option has no value: a usage error.
        if (!value && i + 1 < args.size() && args[i + 1].rfind("--", 0) == 0) usage = true;
        // "--available=de_DE" already has its value and leaves the index alone. "--available
        // de_DE" takes the next argument and moves the index, so that the loop does not read the
        // tag as a request. At the end of the line the value is empty.
        if (!value) value = i + 1 < args.size() ? args[++i] : std::string();
        return *value;
      };
      if (option == "--available") {
        available_ = tagList(take(), case_);
      } else if (option == "--prefer") {
        prefer_ = tagList(take(), case_);
      } else if (option == "--accept-language") {
        header_ = take();
        header = true;
      } else if (option == "--requests-from") {
        stream_ = take();
      } else if (option == "--source") {
        source_ = true;
      } else if (option == "--explain") {
        explain_ = true;
      } else if (option == "--json") {
        json_ = true;
      } else if (option == "--strict") {
        strict_ = true;
      } else if (option == "--accept-language-lines") {
        headerLines_ = true;
      } else if (option.rfind("-", 0) == 0) {
        // Anything else that starts with '-', such as --help, is the tool's own business.
        return std::nullopt;
      } else {
        requests.push_back(option);
      }
      if (usage) return std::nullopt;
    }
    // Status 2 stands for a malformed header or for a usage error. With no header read, it can
    // only be the latter, which the library has no say in.
    if (case_.exit == 2 && !(header || headerLines_)) return std::nullopt;
    if (header && !requests.empty()) return std::nullopt;
    if (strict_ && !header) return std::nullopt;
    if (headerLines_ && !stream_) return std::nullopt;
    if (available_.empty()) return std::nullopt;
    // A site's tag holding a control byte is there for the tool's escaping of what it prints,
    // which is the tool's own: the library answers with the tags as written.
    for (const std::string& tag : available_) {
      for (const char c : tag) {
        // Without the cast, the bytes of non-ASCII text would be negative where char is signed and
        // would count as control bytes.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
      }
    }
    entity_.emplace(available_, prefer_, source_);
    // A preference without a registry form is warned of once, before any question, whatever the
    // number of requests.
    for (const std::string& preference : prefer_) {
      if (!entity_->requestForm(preference)) ++warnings_;
    }
    Printed printed;
    // A stream goes first: requests or a header given beside it are not put to the library.
    if (stream_) {
      streamLines(printed);
    } else if (header) {
      answerHeader(header_, printed, printed.json, "results 0 ");
    } else {
      // No request at all is posed as one empty request, which gives one result whose request is
      // "null".
      if (requests.empty()) requests.emplace_back();
      for (std::size_t i = 0; i < requests.size(); ++i) {
        answerRequest(requests[i], printed, printed.json, "results " + std::to_string(i) + " ");
      }
      // "#2" stands for an array of two members. The members themselves have paths of their own,
      // such as "preferences 0".
      printed.json["preferences"] = "#" + std::to_string(entity_->preferences().size());
      for (std::size_t i = 0; i < entity_->preferences().size(); ++i) {
        printed.json["preferences " + std::to_string(i)] = std::string(entity_->preferences()[i]);
      }
      printed.json["results"] = "#" + std::to_string(requests.size());
    }
    printed.json["available"] = "#" + std::to_string(entity_->available().size());
    // Set after the answers, because answering adds to the count.
    printed.json["warnings"] = "#" + std::to_string(warnings_);
    return printed;
  }

 private:
  // Writes the result both kinds of question share: the text line, the exit status and the JSON
  // members under the prefix `at`. The negotiation must already have been served.
  void finish(const quorvel::Negotiation& negotiation, Printed& printed,
              std::map<std::string, std::string>& json, const std::string& at) {
    const std::optional<quorvel::Answer> answer = negotiation.answer();
    const std::string why = negotiation.explanation();
    // The maximum lets one unanswered question raise 0 to 1, yet keeps the 2 of a malformed header
    // earlier in the stream.
    if (!answer) printed.exit = std::max(printed.exit, 1);
    printed.lines.push_back(answer ? std::string(answer->tag) + (explain_ ? ": " + why : "")
                                   : std::string());
    json[at + "answer"] = answer ? std::string(answer->tag) : "null";
    if (!explain_) return;
    // The C answer carries the numbers behind the explanation, with 0 or a null pointer where a
    // part does not apply. Such members are left out below.
    quorvel_answer raw;
    quorvel_negotiation_answer(negotiation.get(), &raw);
    const quorvel::Rule rule = static_cast<quorvel::Rule>(raw.rule);
    json[at + "rule"] = std::string(quorvel::ruleName(rule));
    // Under these two rules the answer comes from the tags left over, so the rule that chose among
    // them is given as "within" and no language is reported.
    const bool amongTagsLeft =
        rule == quorvel::Rule::kWildcard || rule == quorvel::Rule::kHeaderIgnored;
    if (amongTagsLeft && answer) {
      json[at + "within"] = std::string(quorvel::ruleName(static_cast<quorvel::Rule>(raw.within)));
    }
    if (raw.range != 0) json[at + "range"] = std::to_string(raw.range);
    if (raw.language != nullptr && !amongTagsLeft) json[at + "language"] = raw.language;
    if (raw.preference != 0) json[at + "preference"] = std::to_string(raw.preference);
    if (rule == quorvel::Rule::kPreference) {
      // A null language means that the preference itself was matched; otherwise it was matched by
      // its language.
      json[at + "match"] = raw.language == nullptr ? "exact" : "language";
    }
    json[at + "explanation"] = why;
  }

  void answerRequest(const std::string& request, Printed& printed,
                     std::map<std::string, std::string>& json, const std::string& at) {
    quorvel::Negotiation negotiation;
    negotiation.serve(*entity_, request);
    const std::optional<std::string> form = entity_->requestForm(request);
    // An empty request has no form either, but it stands for no request and earns no warning.
    if (!request.empty() && !form) ++warnings_;
    json[at + "request"] = request.empty() ? "null" : request;
    json[at + "registryForm"] = form ? *form : "null";
    finish(negotiation, printed, json, at);
  }

  // Returns false for a malformed header.
  bool answerHeader(const std::string& header, Printed& printed,
                    std::map<std::string, std::string>& json, const std::string& at,
                    const std::string& where = std::string()) {
    quorvel::Negotiation negotiation;
    try {
      negotiation.negotiate(*entity_, header, strict_);
    } catch (const quorvel::MalformedHeader& error) {
      // Assigned outright, as 2 is the highest status there is.
      printed.exit = 2;
      printed.errors.push_back("quorvel: " + where + error.what());
      // The empty line keeps one line of output for each header, so that the lines of a stream
      // stay in step with its input.
      printed.lines.emplace_back();
      return false;
    }
    const std::vector<quorvel::Range> ranges = negotiation.ranges();
    const std::size_t request = negotiation.request();
    // The request is a position counted from 1, with 0 for none, hence the step back by one for
    // the index.
    json[at + "request"] = request == 0 ? "null" : std::string(ranges[request - 1].text);
    json[at + "registryForm"] = request == 0 ? "null" : std::string(*ranges[request - 1].form);
    // These members belong to the whole document, so they are written without the prefix. In a
    // stream the prefix is empty and everything lies on one level.
    json["acceptLanguage"] = "#" + std::to_string(ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      const std::string prefix = "acceptLanguage " + std::to_string(i) + " ";
      json[prefix + "range"] = std::string(ranges[i].text);
      json[prefix + "registryForm"] = ranges[i].form ? std::string(*ranges[i].form) : "null";
      // "*" names no language and so has no form to miss; only the other ranges without one are
      // warned of.
      if (!ranges[i].form && ranges[i].text != "*") ++warnings_;
    }
    const std::vector<std::string_view> refused = negotiation.refused();
    json["refused"] = "#" + std::to_string(refused.size());
    for (std::size_t i = 0; i < refused.size(); ++i) {
      json["refused " + std::to_string(i)] = std::string(refused[i]);
    }
    json["headerIgnored"] = negotiation.rule() == quorvel::Rule::kHeaderIgnored ? "true" : "false";
    const std::vector<std::string_view> preferences = negotiation.preferences();
    json["preferences"] = "#" + std::to_string(preferences.size());
    for (std::size_t i = 0; i < preferences.size(); ++i) {
      json["preferences " + std::to_string(i)] = std::string(preferences[i]);
    }
    json["results"] = "#1";
    finish(negotiation, printed, json, at);
    return true;
  }

  void streamLines(Printed& printed) {
    const auto file = case_.files.find(*stream_);
    if (file == case_.files.end()) return;
    std::size_t number = 0;
    for (const std::string& line : file->second) {
      std::map<std::string, std::string> json;
      ++number;
      if (headerLines_) {
        answerHeader(line, printed, json, "", *stream_ + " line " + std::to_string(number) + ": ");
      } else {
        answerRequest(line, printed, json, "");
      }
      printed.jsonLines.push_back(json);
    }
  }

  const Case& case_;
  std::vector<std::string> available_;
  std::vector<std::string> prefer_;
  std::string header_;
  // Optional, so that an option not given differs from an empty file name.
  std::optional<std::string> stream_;
  bool source_ = false;
  bool explain_ = false;
  bool json_ = false;
  bool strict_ = false;
  bool headerLines_ = false;
  int warnings_ = 0;
  // Optional because the tags it is built from are known only once run() has read the options.
  std::optional<quorvel::Entity> entity_;
};

// Returns what differs between a case and what the library makes the tool print.
std::vector<std::string> differences(const Case& c, const Printed& printed) {
  // Checks what the case states and nothing more, so a case without `out` lines accepts any
  // output. An empty result means that the case holds.
  std::vector<std::string> found;
  // With --json the tool prints a document instead of lines, so the text checks below are left
  // out.
  const bool json =
      std::find(c.arguments.begin(), c.arguments.end(), "--json") != c.arguments.end();
  if (printed.exit != c.exit) {
    found.push_back("exit " + std::to_string(printed.exit) + ", expected " +
                    std::to_string(c.exit));
  }
  if (!json && !c.out.empty() && printed.lines != c.out) {
    found.push_back("output " + ::testing::PrintToString(printed.lines) + ", expected " +
                    ::testing::PrintToString(c.out));
  }
  // Patterns are searched for in the whole output, so one may match in any line.
  std::string text;
  for (const std::string& line : printed.lines) text += line + "\n";
  for (const std::string& pattern : c.outMatch) {
    if (!json && !std::regex_search(text, std::regex(pattern))) {
      found.push_back("output " + text + " does not match " + pattern);
    }
  }
  for (const auto& member : c.json) {
    std::string path = member.first;
    const std::map<std::string, std::string>* document = &printed.json;
    // For a stream, the case's members are compared with the document of its first line.
    if (!printed.jsonLines.empty()) document = &printed.jsonLines.front();
    const auto got = document->find(path);
    if (got == document->end()) continue;  // a member the library has no part in
    if (got->second != member.second) {
      found.push_back("JSON " + path + " is \"" + got->second + "\", expected \"" + member.second +
                      "\"");
    }
  }
  if (printed.exit == 2) {
    // Patterns and messages are paired by position, as far as both lists go.
    for (std::size_t i = 0; i < c.err.size() && i < printed.errors.size(); ++i) {
      if (!std::regex_search(printed.errors[i], std::regex(c.err[i]))) {
        found.push_back("error " + printed.errors[i] + " does not match " + c.err[i]);
      }
    }
  }
  return found;
}

TEST(NegotiateToolCases, AnswerAsTheToolDoes) {
  std::set<std::string> posed;
  for (const Case& c : readTable(QUORVEL_TOOL_CASES_FILE)) {
    if (c.name.empty()) continue;
    SCOPED_TRACE("case " + c.name);
    std::optional<Printed> printed = Emulator(c).run();
    if (!printed) continue;
    posed.insert(c.name);
    const std::vector<std::string> found = differences(c, *printed);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
  }
  // Cases that are not posed are passed over silently, so this minimum fails the test if a wrong
  // path or a change in parsing leaves few or none.
  EXPECT_GE(posed.size(), 50u);
  std::cout << posed.size() << " resolve cases posed\n";
}

// The `$ quorvel resolve` examples of a document as cases: the text lines they show (those of
// standard error start with "quorvel: "), in a directory holding the tags.txt the documents
// speak of. An example with --json shows a document, which the tool's own run of the documents
// compares; here its lines are left out and the example is posed for its exit status.
std::vector<Case> documentExamples(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<Case> examples;
  bool inExample = false;
  std::string line;
  while (std::getline(file, line)) {
    const std::string prompt = "    $ quorvel resolve ";
    if (line.rfind(prompt, 0) == 0) {
      examples.emplace_back();
      Case& example = examples.back();
      example.name = line.substr(6);
      // "resolve " is 8 characters, so stepping back by 8 from the prompt's end of 22 starts the
      // words at "resolve", which run() wants as the first argument.
      example.arguments = shellWords(line.substr(prompt.size() - 8));
      example.files["tags.txt"] = {"de_DE", "en_GB", "en_US", "fr_FR"};
      inExample = true;
      continue;
    }
    // A line without the indent, an empty one included, or another command ends the example.
    // Indented lines after that are ignored until the next resolve prompt.
    if (!inExample || line.rfind("    ", 0) != 0 || line.rfind("    $ ", 0) == 0) {
      inExample = false;
      continue;
    }
    Case& example = examples.back();
    const std::string shown = line.substr(4);
    if (shown.rfind("quorvel: ", 0) == 0) {
      example.err.push_back(shown);
    } else {
      example.out.push_back(shown);
    }
  }
  return examples;
}

TEST(NegotiateToolCases, AnswerTheDocumentsExamplesAsShown) {
  for (const std::string document : {QUORVEL_README, QUORVEL_CLI_DOC}) {
    std::size_t posed = 0;
    // Taken as a copy, since the expected output may be cleared below.
    for (Case example : documentExamples(document)) {
      SCOPED_TRACE(document + ": " + example.name);
      const bool json = std::find(example.arguments.begin(), example.arguments.end(), "--json") !=
                        example.arguments.end();
      if (json) example.out.clear();
      // A malformed header is the one error the library gives; the examples show no exit status.
      const bool malformed =
          !example.err.empty() &&
          example.err.front().find("malformed Accept-Language header") != std::string::npos;
      std::optional<Printed> printed = Emulator(example).run();
      if (!printed) {
        // Usage errors (a missing file, an unknown option) are no question to the library.
        EXPECT_TRUE(example.out.empty() && example.err.size() == 1) << "a question not posed";
        continue;
      }
      ++posed;
      if (json) {
        // The status of no answer is not compared, only whether the header was found malformed
        // just when the example shows that error.
        EXPECT_EQ(printed->exit == 2, malformed);
        continue;
      }
      // The empty line of no answer ends a code block in Markdown; the block shows none.
      EXPECT_EQ(printed->lines, example.out.empty() ? std::vector<std::string>{""} : example.out);
      if (malformed) {
        // Unlike the table's patterns, the messages of the documents must match to the letter.
        EXPECT_EQ(printed->errors, example.err);
      }
    }
    // Counted for each document, so that one whose examples are no longer recognised fails by
    // itself.
    EXPECT_GE(posed, 1u) << document;
    std::cout << posed << " resolve examples of " << document << " posed\n";
  }
}

}  // namespace
