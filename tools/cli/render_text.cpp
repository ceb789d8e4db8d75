/*
 * Writes results as plain lines: most commands give one line per item, while the info result gives
 * a small block per tag. An item without an answer or a registry form still gets its line, so a
 * script can match output to input by position. resolutionTextLine builds the line for a single
 * answer, for the whole result and for the request stream alike.
 */
#include <algorithm>

#include "cli/render.h"
#include "input/tag_input.h"

namespace quorvel_tool {
namespace {

namespace q = quorvel400;

template <typename Tags>
std::string joined(const Tags& tags) {
  std::string text;
  for (const auto& tag : tags) {
    // The separator goes in only once there is text, so no space leads or trails.
    if (!text.empty()) text += ' ';
    text += tag;
  }
  return text;
}

const char* registeredAs(const TagInfo& info) {
  // Must come first: either single test below would also accept a tag that is both.
  if (info.isLocale && info.isLanguage) return "locale and language";
  if (info.isLocale) return "locale";
  if (info.isLanguage) return "language";
  return "nothing";
}

}  // namespace

void renderText(const CanonicalizeResult& result, std::ostream& out) {
  for (const auto& tag : result.tags) out << tag.registryForm << '\n';
}

void renderText(const InfoResult& result, std::ostream& out) {
  bool first = true;
  for (const auto& info : result.tags) {
    if (!first) out << '\n';
    first = false;
    const std::string& input = info.tag.input;
    const std::string& form = info.tag.registryForm;
    if (form.empty()) {
      out << quoted(input) << ": no registry form\n";
      continue;
    }
    // The input is shown only where it differs: en-US read as en_US shows both, en_US given as
    // such appears once.
    out << form << (form == input ? "" : " (from " + quoted(input) + ")") << '\n'
        << "  registered as: " << registeredAs(info) << '\n'
        << "  language: " << info.language << '\n'
        << "  ordinal: " << (info.ordinal ? std::to_string(*info.ordinal) : "none") << '\n'
        << "  priority list of " << info.language << ": " << joined(info.priorityList) << '\n';
  }
}

void renderText(const RegistryResult& result, std::ostream& out) {
  std::size_t width = 0;
  for (const auto& entry : result.languages) width = std::max(width, entry.language.size());
  for (const auto& entry : result.languages) {
    const std::string number = entry.ordinal ? std::to_string(*entry.ordinal) : "-";
    // Pads the name to the longest one, then the number to four columns: "7" gets three spaces,
    // "123" one. Longer numbers still get one space and shift the rest right.
    out << entry.language << std::string(width - entry.language.size(), ' ')
        << std::string(number.size() < 4 ? 4 - number.size() : 1, ' ') << number << "  "
        << joined(entry.priorityList) << '\n';
  }
}

std::string resolutionTextLine(const Resolution& resolution) {
  // A site's own tag comes back as the site wrote it, in the answer and in its explanation, and
  // may hold what a terminal acts on: both are escaped as everything echoed is.
  const std::string answer = escaped(resolution.decision.answer);
  const std::string why = escaped(resolution.explanation);
  // Without an answer the explanation is dropped and the line is blank.
  return answer + (why.empty() || answer.empty() ? "" : ": " + why) + '\n';
}

void renderText(const ResolveResult& result, std::ostream& out) {
  for (const auto& resolution : result.results) out << resolutionTextLine(resolution);
}

void renderText(const NormalizeResult& result, std::ostream& out) {
  for (const auto& entry : result.map) out << entry.first << " -> " << joined(entry.second) << '\n';
}

void renderText(const LookupResult& result, std::ostream& out) {
  for (const auto& tag : result.tags) out << joined(tag.answer) << '\n';
}

}  // namespace quorvel_tool
