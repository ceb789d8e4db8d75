/*
 * Applies the fallback rules one at a time, so that the first one to give an answer can be named
 * and put into words. decide tries them in order, taking an empty answer from the library as a
 * sign to go on to the next rule, and fills a Decision. explanation turns that Decision into
 * prose; it needs the same request and preferences that decide was given, since the Decision holds
 * a preference's number, not its text.
 */
#include "resolution.h"

#include <iterator>

namespace quorvel_tool {
namespace {

namespace q = quorvel400;

// Fills in how getFallbackByLocale reached `answer` for `tag`: the tag itself, or its language.
void describeMatch(const q::LocaleString& tag, Decision& decision) {
  decision.exactPreference = decision.answer == tag;
  // The language is filled in only for an inexact match; throughLanguage relies on it.
  if (decision.answer != tag) decision.language = q::localeToLanguage(tag);
}

std::string throughLanguage(const Decision& decision) {
  if (decision.answer == decision.language) {
    return "its language " + decision.language + " is available";
  }
  return "first available tag in the priority list of its language " + decision.language;
}

std::string nothingEarlier(const q::LocaleString& request) {
  if (request == q::SOURCE) return "the request SOURCE skips the preferences, and ";
  return "no request or preference resolves, and ";
}

}  // namespace

Decision decide(const q::LocaleString& request, const q::LocaleList& preferences,
                const q::LocaleSet& available) {
  Decision decision;
  if (request != q::SOURCE) {
    decision.answer = q::getFallbackByLocale(request, available);
    if (!decision.answer.empty()) {
      describeMatch(request, decision);
      decision.rule = decision.exactPreference ? Rule::kExact : Rule::kLanguage;
      // The flag served only to pick the rule above. It is cleared afterwards because it describes
      // preferences, and here the request decided.
      decision.exactPreference = false;
      return decision;
    }
    std::size_t number = 0;
    for (const auto& preference : preferences) {
      // Counted before the lookup, so preferences that fail count too: if only the third resolves,
      // the number is 3.
      ++number;
      decision.answer = q::getFallbackByLocale(preference, available);
      if (!decision.answer.empty()) {
        decision.rule = Rule::kPreference;
        decision.preference = number;
        describeMatch(preference, decision);
        return decision;
      }
    }
  }
  // Reached at once when the request is SOURCE, otherwise after the request and every preference
  // have failed.
  if (available.count(q::SOURCE) != 0) {
    decision.answer = q::SOURCE;
    decision.rule = Rule::kSource;
    return decision;
  }
  decision.answer = q::getFallbackByDominance(available);
  decision.rule = decision.answer.empty() ? Rule::kNone : Rule::kDominance;
  return decision;
}

const char* ruleName(Rule rule) {
  switch (rule) {
    case Rule::kExact:
      return "exact";
    case Rule::kLanguage:
      return "language";
    case Rule::kPreference:
      return "preference";
    case Rule::kSource:
      return "source";
    case Rule::kDominance:
      return "dominance";
    case Rule::kNone:
      break;
  }
  return "none";
}

std::string explanation(const Decision& decision, const q::LocaleString& request,
                        const q::LocaleList& preferences) {
  switch (decision.rule) {
    case Rule::kExact:
      return "the request " + request + " is available";
    case Rule::kLanguage:
      return "the request " + request + " is not available; " + throughLanguage(decision);
    case Rule::kPreference: {
      auto preference = preferences.begin();
      // Turns the number counted from 1 into an offset, so 3 advances two places. A shorter list
      // than decide saw would run past its end.
      std::advance(preference, decision.preference - 1);
      const std::string head = "preference " + std::to_string(decision.preference) + " (" +
                               *preference + ")" +
                               (request.empty() ? ", there being no request" : "") + ": ";
      if (decision.exactPreference) return head + "it is available";
      return head + throughLanguage(decision);
    }
    case Rule::kSource:
      return nothingEarlier(request) + "SOURCE is available";
    case Rule::kDominance: {
      // The lookup yields a pointer; a null one is printed as -1 instead of being dereferenced.
      const int* ordinal = q::lookupPriorityOrdinal(decision.answer);
      return nothingEarlier(request) + "dominance: " + decision.answer +
             " has the smallest priority ordinal (" + std::to_string(ordinal ? *ordinal : -1) +
             ") of the available tags";
    }
    case Rule::kNone:
      break;
  }
  return nothingEarlier(request) +
         "neither is SOURCE available nor has any available tag a priority ordinal";
}

}  // namespace quorvel_tool
