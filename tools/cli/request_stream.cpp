#include "cli/request_stream.h"

#include <algorithm>
#include <string>

#include "cli/answer_cache.h"
#include "cli/negotiated.h"
#include "cli/render.h"
#include "input/line_reader.h"
#include "input/tag_input.h"

namespace quorvel_tool {
namespace {

constexpr std::size_t kOutputBuffer = 1 << 16;

// One line's answer: the line to print, and what to say on standard error each time.
struct Answer {
  std::string line;
  std::string warning;
  int status = kAnswered;
  bool warned = false;  // the warning has been printed once
};

// The bytes an answer holds beside its line, as the cache counts them.
std::size_t bytesOf(const Answer& answer) {
  return sizeof(Answer) + answer.line.capacity() + answer.warning.capacity();
}

// The answers on their way to the output: gathered into blocks, written when a block is full,
// and handed over (flushed) when asked to, before the input is waited for.
class Output {
 public:
  explicit Output(std::ostream& out) : out_(out) { buffer_.reserve(kOutputBuffer * 2); }
  void write(const std::string& line) {
    buffer_ += line;
    if (buffer_.size() >= kOutputBuffer) writeBuffer();
  }
  void flush() {
    writeBuffer();
    out_.flush();
    if (!out_) throw OutputFailed();
  }

 private:
  void writeBuffer() {
    if (buffer_.empty()) return;
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    // A reader that has gone away ends the stream now, not at the end of its input.
    if (!out_) throw OutputFailed();
  }

  std::ostream& out_;
  std::string buffer_;
};

class Answerer {
 public:
  Answerer(const ResolveOptions& options, bool json, const Entity& entity)
      : options_(options), json_(json), entity_(entity.negotiable) {}

  Answer answer(const std::string& text) {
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

  std::string explanation() const {
    return options_.explain ? negotiation_.explanation() : std::string();
  }

  Answer answerTag(const std::string& text) {
    const std::optional<std::string> form = entity_.requestForm(text);
    std::string warning;
    if (!text.empty() && !form) {
      warning = "the request " + quoted(text) +
                " has no registry form; answering as if there were no request";
    }
    negotiation_.serve(entity_, text);
    return finished({{text, form.value_or(std::string())}, decisionOf(negotiation_), explanation()},
                    nullptr, std::move(warning));
  }

  Answer answerHeader(const std::string& text) {
    try {
      negotiation_.negotiate(entity_, text);
    } catch (const quorvel::MalformedHeader& error) {
      Answer refused;
      refused.line = json_ ? refusedJsonLine(text, error.what()) : "\n";
      refused.warning = error.what();
      refused.status = kUsageError;
      return refused;
    }
    Diagnostics diagnostics;
    warnOfRangesWithoutForm(negotiation_, diagnostics);
    std::string warning;
    for (const auto& line : diagnostics.printedLines()) {
      warning += (warning.empty() ? "" : "; ") + line;
    }
    return finished({requestOf(negotiation_), decisionOf(negotiation_), explanation()}, &text,
                    std::move(warning));
  }

  const ResolveOptions& options_;
  bool json_;
  const quorvel::Entity& entity_;
  quorvel::Negotiation negotiation_;  // reused: no allocation per line once warmed up
};

}  // namespace

int streamRequests(const ResolveOptions& options, bool json, const Streams& streams) {
  if (!options.requests.empty() || options.hasAcceptLanguage) {
    throw InputError("give the requests either with --requests-from or on the command line");
  }
  Diagnostics diagnostics;
  const Entity entity = entityOf(options.entity, diagnostics);
  // An input that cannot be opened is a usage error, reported alone.
  LineReader reader(options.requestsFrom, streams.input);
  printLines(streams.err, diagnostics);

  Answerer answerer(options, json, entity);
  Output output(streams.out);
  reader.onWait([&output] { output.flush(); });
  AnswerCache<Answer> answers(kCachedAnswers, kCachedAnswerBytes);
  int status = kAnswered;
  std::uint64_t repeated = 0;  // lines whose warning was printed for an earlier line
  Line line;
  while (reader.next(line)) {
    Answer fresh;
    Answer* answer = line.tooLong ? nullptr : answers.find(line.text);
    if (answer == nullptr) {
      if (line.tooLong) {
        fresh.line = "\n";
        fresh.warning =
            "the line is longer than " + std::to_string(kMaxLineBytes / 1024) + " KiB; refused";
        fresh.status = kUsageError;
        answer = &fresh;
      } else {
        fresh = answerer.answer(std::string(line.text));
        const std::size_t bytes = bytesOf(fresh);
        answer = answers.add(line.text, std::move(fresh), bytes);
        // An answer too large to keep is used once.
        if (answer == nullptr) answer = &fresh;
      }
    }
    if (!answer->warning.empty()) {
      if (answer->warned) {
        ++repeated;
      } else {
        answer->warned = true;
        printLine(streams.err,
                  reader.name() + " line " + std::to_string(line.number) + ": " + answer->warning);
      }
    }
    output.write(answer->line);
    status = std::max(status, answer->status);
  }
  output.flush();
  if (repeated > 0) {
    printLine(streams.err, std::to_string(repeated) + " more " +
                               (repeated == 1 ? "line repeats" : "lines repeat") +
                               " one of the warnings above");
  }
  return status;
}

}  // namespace quorvel_tool
