/*
 * Holds the wording that the report's forms share: labels, percentages, counts and whole
 * sentences, returned as strings with no state kept. Functions that put counts into words take a
 * CountText, so each form gets the same sentence with its own number style. An empty result from
 * dominanceSentence() or periodText() means there is nothing to say, and callers test for it
 * before they print.
 */
#include "report/report_render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "input/tag_input.h"
#include "report/language_names.h"
#include "report/log_time.h"

namespace quorvel_tool {
namespace detail {

std::string ruleLabel(const std::string& rule) {
  if (rule == "wildcard") return "*";
  if (rule == "source") return "SOURCE";
  if (rule == "header-ignored") return "header ignored";
  return rule;
}

std::string percent(double share) {
  // A share from 0 to 1 fits easily: the longest text is "100.0%". Shares below 0.05% print as
  // "0.0%".
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", share * 100.0);
  return text;
}

double roundedShare(double share) { return std::round(share * 1e6) / 1e6; }

std::string servedLabel(const std::string& tag) { return tag.empty() ? "(none)" : shownText(tag); }

std::string shownText(const std::string& text) { return escaped(text); }

std::string shownList(const std::vector<std::string>& tags) {
  std::string text;
  for (const auto& tag : tags) text += (text.empty() ? "" : " ") + shownText(tag);
  return text;
}

std::string digits(std::uint64_t value) { return std::to_string(value); }

std::string signedCount(std::int64_t value, CountText count, const char* minus) {
  // The value is made unsigned before it is negated, because the negative of INT64_MIN doesn't fit
  // in an int64_t. For -5 the cast gives 2^64 - 5, and 0 minus that wraps to 5.
  if (value < 0) return minus + count(0 - static_cast<std::uint64_t>(value));
  return (value > 0 ? "+" : "") + count(static_cast<std::uint64_t>(value));
}

namespace {

std::string counted(std::uint64_t value, const char* one, const char* many, CountText count) {
  return count(value) + " " + (value == 1 ? one : many);
}

// "es_ES", "es_ES or es_MX", "a, b or c", "a, b, c or 4 more".
std::string alternatives(const std::vector<std::string>& tags) {
  constexpr std::size_t kNamed = 3;
  std::string text;
  // Four tags are all named, because "or 1 more" would only take the place of a name. Five give
  // three names and "or 2 more".
  const std::size_t named = tags.size() > kNamed + 1 ? kNamed : tags.size();
  for (std::size_t i = 0; i < named; ++i) {
    // The "or" goes before the last name only when no tag is left over; otherwise the tail below
    // brings it.
    if (i > 0) text += i + 1 == named && named == tags.size() ? " or " : ", ";
    text += tags[i];
  }
  if (named < tags.size()) text += " or " + std::to_string(tags.size() - named) + " more";
  return text;
}

}  // namespace

std::string requestsText(std::uint64_t requests, CountText count) {
  return counted(requests, "request", "requests", count);
}

std::string servedInsteadText(const UnmetDemand& demand, CountText count, const char* space) {
  std::string text;
  for (const auto& served : demand.servedInstead) {
    if (!text.empty()) text += ", ";
    text += servedLabel(served.name) + space + count(served.requests);
  }
  return text;
}

std::string translationSentence(const LanguageGain& gain, CountText count) {
  // A language whose readers are served in it today can still bring them their first choice:
  // then its best tags are those that bring the most of that.
  const bool readers = gain.readers != 0;
  const std::int64_t figure = readers ? gain.readers : gain.firstChoice;
  std::vector<std::string> best;
  const Gain* mostWanted = nullptr;
  for (const Gain& choice : gain.choices) {
    // Tags that tie at the group's figure are all kept, so the sentence can offer them as
    // alternatives.
    if ((readers ? choice.language : choice.firstChoice) == figure) best.push_back(choice.tag);
    // A tag that is nobody's first choice is passed over, and the strict comparison keeps the
    // earlier of two equal ones.
    if (choice.firstChoiceOf > 0 &&
        (mostWanted == nullptr || choice.firstChoiceOf > mostWanted->firstChoiceOf)) {
      mostWanted = &choice;
    }
  }
  std::string text = languageName(gain.language) + ": ";
  if (readers) {
    const auto magnitude = static_cast<std::uint64_t>(figure < 0 ? -figure : figure);
    text += signedCount(figure, count) + (magnitude == 1 ? " request" : " requests") +
            " in their language (";
  } else {
    text += "0 requests in their language, " + signedCount(figure, count) + " their first choice (";
  }
  // When the single best tag is also the most wanted, it is named once. Otherwise the best tags
  // are listed and the most wanted follows after a semicolon.
  if (mostWanted != nullptr && best.size() == 1 && best.front() == mostWanted->tag) {
    return text + mostWanted->tag + ", the first choice of " + count(mostWanted->firstChoiceOf) +
           ")";
  }
  text += alternatives(best);
  if (mostWanted != nullptr) {
    text += "; " + mostWanted->tag + " is the first choice of " + count(mostWanted->firstChoiceOf);
  }
  return text + ")";
}

std::string dominanceSentence(const Report& report, const ReportSubject& subject, CountText count) {
  const DominanceFigures& dominance = report.dominance;
  if (dominance.requests == 0) return {};
  std::vector<std::string> tags;
  for (const RequestCount& tag : dominance.tags) {
    // A single tag needs no count beside the percentage; several each carry their own, as in
    // "de_DE (12 requests) or fr_FR (3 requests)".
    tags.push_back(dominance.tags.size() == 1
                       ? servedLabel(tag.name)
                       : servedLabel(tag.name) + " (" + requestsText(tag.requests, count) + ")");
  }
  return percent(shareOf(dominance.requests, report.totals.requests)) +
         " of requests named no language of the site and got " + alternatives(tags) +
         ", the first in the registry's order; " +
         (subject.preferences.empty() ? "give --prefer to choose."
                                      : "their headers refused the site's preferences.");
}

std::string inputText(const InputFigures& input, CountText count) {
  std::string text = shownText(input.name) + ": " + counted(input.lines, "line", "lines", count) +
                     ", " + requestsText(input.requests, count);
  if (input.refusedLines > 0) {
    text += "; " + counted(input.refusedLines, "line", "lines", count) + " refused (" +
            requestsText(input.refusedRequests, count) + ")";
  }
  return text;
}

std::string periodText(const TimeSpan& period) {
  if (!period.known) return {};
  const auto readable = [](std::int64_t seconds) {
    // Both ends lose their 'Z' because " UTC" is added once after the pair. The test for an empty
    // string must come before back(), which needs a character.
    std::string text = isoTime(seconds);  // 2026-10-10T13:55:36Z
    std::replace(text.begin(), text.end(), 'T', ' ');
    if (!text.empty() && text.back() == 'Z') text.pop_back();
    return text;
  };
  return readable(period.first) + " to " + readable(period.last) + " UTC";
}

}  // namespace detail

}  // namespace quorvel_tool
