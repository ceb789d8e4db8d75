#include "cli/request_stream.h"

#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <string>

#include "cli/render.h"
#include "input/line_reader.h"
#include "input/string_index.h"
#include "input/tag_input.h"
#include "negotiation/accept_language.h"
#include "negotiation/negotiation.h"
#include "negotiation/resolution.h"

namespace quorvel_tool {
namespace {

namespace q = quorvel400;

// Answers are kept for this many distinct lines: request streams repeat themselves, and the
// bound keeps the memory flat on one that does not.
constexpr std::size_t kCachedAnswers = 1 << 16;
constexpr std::size_t kOutputBuffer = 1 << 16;

// Whether someone may be waiting for each answer: another program at the end of a pipe, or a
// person at a terminal.
bool answersAreAwaited() {
  struct stat status {};
  if (fstat(fileno(stdout), &status) != 0) return false;
#ifdef _WIN32
  return (status.st_mode & _S_IFIFO) != 0 || _isatty(_fileno(stdout)) != 0;
#else
  return S_ISFIFO(status.st_mode) || isatty(fileno(stdout)) != 0;
#endif
}

// One line's answer: the line to print, and what to say on standard error each time.
struct Answer {
  std::string line;
  std::string warning;
  int status = kAnswered;
  bool warned = false;  // the warning has been printed once
};

class Output {
 public:
  explicit Output(bool flushEachLine) : flushEachLine_(flushEachLine) {
    buffer_.reserve(kOutputBuffer * 2);
  }
  ~Output() { flush(); }
  void write(const std::string& line) {
    buffer_ += line;
    if (flushEachLine_ || buffer_.size() >= kOutputBuffer) flush();
  }
  void flush() {
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
    buffer_.clear();
    if (flushEachLine_) std::fflush(stdout);
  }

 private:
  bool flushEachLine_;
  std::string buffer_;
};

class Answerer {
 public:
  Answerer(const ResolveOptions& options, bool json, const Entity& entity)
      : options_(options),
        json_(json),
        entity_(entity),
        resolver_(entity.widePreferences, entity.wideAvailable) {}

  Answer answer(const std::string& text) const {
    return options_.acceptLanguageLines ? answerHeader(text) : answerTag(text);
  }

 private:
  Answer finished(const Resolution& resolution, const std::string* header,
                  std::string warning) const {
    Answer answer;
    answer.line = json_ ? resolutionJsonLine(resolution, options_.explain, header)
                        : resolutionTextLine(resolution);
    answer.warning = std::move(warning);
    if (resolution.decision.answer.empty()) {
      answer.status = kNoAnswer;
      if (answer.warning.empty()) answer.warning = "no available tag serves the request";
    }
    return answer;
  }

  Answer answerTag(const std::string& text) const {
    const q::LocaleString form = text.empty() ? q::LocaleString() : servingForm(text);
    std::string warning;
    if (!text.empty() && form.empty()) {
      warning = "the request " + quoted(text) +
                " has no registry form; answering as if there were no request";
    }
    const Decision decision = resolver_.decide(toWide(form));
    std::string why = options_.explain ? explanation(decision, form) : std::string();
    return finished({{text, form}, decision, std::move(why)}, nullptr, std::move(warning));
  }

  Answer answerHeader(const std::string& text) const {
    std::vector<LanguageRange> ranges;
    try {
      ranges = parseAcceptLanguage(text);
    } catch (const InputError& error) {
      Answer refused;
      refused.line = json_ ? refusedJsonLine(text, error.what()) : "\n";
      refused.warning = error.what();
      refused.status = kUsageError;
      return refused;
    }
    Negotiation negotiation = negotiate(entity_, ranges);
    std::string warning;
    for (const auto& line : negotiation.diagnostics.printedLines()) {
      warning += (warning.empty() ? "" : "; ") + line;
    }
    std::string why = options_.explain ? explanation(negotiation) : std::string();
    return finished(
        {{negotiation.request, negotiation.requestForm}, negotiation.decision, std::move(why)},
        &text, std::move(warning));
  }

  const ResolveOptions& options_;
  bool json_;
  const Entity& entity_;
  Resolver resolver_;
};

}  // namespace

int streamRequests(const ResolveOptions& options, bool json) {
  if (!options.requests.empty() || options.hasAcceptLanguage) {
    throw InputError("give the requests either with --requests-from or on the command line");
  }
  Diagnostics diagnostics;
  const Entity entity = entityOf(options.entity, diagnostics);
  for (const auto& line : diagnostics.printedLines())
    std::fprintf(stderr, "quorvel: %s\n", line.c_str());

  const Answerer answerer(options, json, entity);
  LineReader reader(options.requestsFrom);
  Output output(answersAreAwaited());
  StringIndex<Answer> answers;
  int status = kAnswered;
  std::uint64_t repeated = 0;  // lines whose warning was printed for an earlier line
  Line line;
  while (reader.next(line)) {
    Answer tooLong;
    Answer* answer = &tooLong;
    if (line.tooLong) {
      tooLong.line = "\n";
      tooLong.warning =
          "the line is longer than " + std::to_string(kMaxLineBytes / 1024) + " KiB; refused";
      tooLong.status = kUsageError;
    } else {
      if (answers.size() >= kCachedAnswers && answers.find(line.text) == nullptr) answers.clear();
      bool added = false;
      answer = &answers
                    .findOrAdd(
                        line.text, [&] { return answerer.answer(std::string(line.text)); }, added)
                    .value;
    }
    if (!answer->warning.empty()) {
      if (answer->warned) {
        ++repeated;
      } else {
        answer->warned = true;
        std::fprintf(stderr, "quorvel: %s line %llu: %s\n", reader.name().c_str(),
                     static_cast<unsigned long long>(line.number), answer->warning.c_str());
      }
    }
    output.write(answer->line);
    status = std::max(status, answer->status);
  }
  output.flush();
  if (repeated > 0) {
    std::fprintf(stderr, "quorvel: %llu more %s one of the warnings above\n",
                 static_cast<unsigned long long>(repeated),
                 repeated == 1 ? "line repeats" : "lines repeat");
  }
  return status;
}

}  // namespace quorvel_tool
