/*
 * Answers requests line by line and prints the answers in input order. streamRequests() reads a
 * line, takes its answer from the cache or has Answerer make it, prints any warning on standard
 * error and writes the answer through Output. An answer depends only on the line's text and on
 * settings fixed for the run, so it can be reused; its warning is kept with it and printed again
 * under each line's own number. A malformed line gets an answer too and reading goes on, and the
 * greatest status met is returned.
 */
#include "request_stream.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <unordered_map>

#include "accept_language.h"
#include "line_reader.h"
#include "negotiation.h"
#include "render.h"
#include "resolution.h"
#include "tag_input.h"

namespace quorvel_tool {
namespace {

namespace q = quorvel400;

// Answers are kept for this many distinct lines: request streams repeat themselves, and the
// bound keeps the memory flat on one that does not.
constexpr std::size_t kCachedAnswers = 1 << 16;
constexpr std::size_t kOutputBuffer = 1 << 16;

// A failed fstat() counts as no pipe, which leaves the output buffered.
bool standardOutputIsPipe() {
  struct stat status {};
#ifdef S_ISFIFO
  return fstat(fileno(stdout), &status) == 0 && S_ISFIFO(status.st_mode);
#else
  return fstat(fileno(stdout), &status) == 0 && (status.st_mode & _S_IFIFO) != 0;
#endif
}

// One line's answer: the line to print, and what to say on standard error each time.
struct Answer {
  std::string line;
  std::string warning;
  int status = kAnswered;
};

class Output {
 public:
  explicit Output(bool flushEachLine) : flushEachLine_(flushEachLine) {
    // Up to 65535 bytes can be waiting when a line is added, so a line of 64 KiB still fits in the
    // 131072 reserved without moving the buffer.
    buffer_.reserve(kOutputBuffer * 2);
  }
  // Passes on the lines still below the threshold when the stream ends.
  ~Output() { flush(); }
  void write(const std::string& line) {
    buffer_ += line;
    // On a pipe each line goes out at once, so a program that waits for one answer before sending
    // its next request is not left waiting.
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

// Keeps references to the options and the entity, so both must outlive it. The resolver is built
// once and serves each tag line; header lines go through negotiate() instead.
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
  Answer finished(Resolution resolution, const std::string* header, std::string warning) const {
    Answer answer;
    if (options_.explain) {
      resolution.explanation = explanation(resolution.decision, resolution.request.registryForm);
    }
    answer.line = json_ ? resolutionJsonLine(resolution, options_.explain, header)
                        : resolutionTextLine(resolution);
    answer.warning = std::move(warning);
    if (resolution.decision.answer.empty()) {
      answer.status = kNoAnswer;
      // A more exact warning from the caller is kept; this general one only fills an empty place.
      if (answer.warning.empty()) answer.warning = "no available tag serves the request";
    }
    return answer;
  }

  Answer answerTag(const std::string& text) const {
    const q::LocaleString form = text.empty() ? q::LocaleString() : servingForm(text);
    std::string warning;
    // An empty line means no request and brings no warning here; a text without a registry form is
    // decided the same way, but says so.
    if (!text.empty() && form.empty()) {
      warning = "the request " + quoted(text) +
                " has no registry form; answering as if there were no request";
    }
    return finished({{text, form}, resolver_.decide(toWide(form)), {}}, nullptr,
                    std::move(warning));
  }

  Answer answerHeader(const std::string& text) const {
    std::vector<LanguageRange> ranges;
    // A malformed header becomes an answer of its own instead of ending the stream; in text output
    // its empty line keeps answers and requests in step.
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
    for (const auto& line : negotiation.diagnostics.lines) {
      warning += (warning.empty() ? "" : "; ") + line;
    }
    return finished({{negotiation.request, negotiation.requestForm}, negotiation.decision, {}},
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
  for (const auto& line : diagnostics.lines) std::fprintf(stderr, "quorvel: %s\n", line.c_str());

  const Answerer answerer(options, json, entity);
  LineReader reader(options.requestsFrom);
  Output output(standardOutputIsPipe());
  std::unordered_map<std::string, Answer> answers;
  int status = kAnswered;
  Line line;
  std::string text;
  while (reader.next(line)) {
    Answer tooLong;
    const Answer* answer = &tooLong;
    if (line.tooLong) {
      tooLong.line = "\n";
      tooLong.warning =
          "the line is longer than " + std::to_string(kMaxLineBytes / 1024) + " KiB; refused";
      tooLong.status = kUsageError;
    } else {
      text.assign(line.text.data(), line.text.size());
      const auto cached = answers.find(text);
      if (cached != answers.end()) {
        answer = &cached->second;
      } else {
        // The cache is emptied whole when a new line finds 65536 answers in it. The pointer into
        // the map is set anew for each line read, so none is left pointing at an answer dropped
        // here.
        if (answers.size() >= kCachedAnswers) answers.clear();
        answer = &answers.emplace(text, answerer.answer(text)).first->second;
      }
    }
    if (!answer->warning.empty()) {
      // Standard error is unbuffered: what was answered before the warning goes out first.
      output.flush();
      std::fprintf(stderr, "quorvel: %s line %llu: %s\n", reader.name().c_str(),
                   static_cast<unsigned long long>(line.number), answer->warning.c_str());
    }
    output.write(answer->line);
    status = std::max(status, answer->status);
  }
  return status;
}

}  // namespace quorvel_tool
