// Which rule of entity fallback decides an answer, found by re-applying the public rules.
#ifndef QUORVEL_TOOLS_RESOLUTION_H
#define QUORVEL_TOOLS_RESOLUTION_H

#include <cstddef>
#include <string>

#include "quorvel400.h"

namespace quorvel_tool {

enum class Rule {
  kExact,       // the request itself is available
  kLanguage,    // the request's language, or the first available tag of its priority list
  kPreference,  // a preference, exactly or through its language
  kSource,      // nothing above resolves and SOURCE is available
  kDominance,   // the available tag with the smallest priority ordinal
  kNone,        // no answer
};

struct Decision {
  std::string answer;
  Rule rule = Rule::kNone;
  // For kLanguage and kPreference reached through a language: that language.
  std::string language;
  // For kPreference: its number, counted from 1, and whether it was available itself.
  std::size_t preference = 0;
  bool exactPreference = false;
};

// Returns the decision for one request, taking the rules in the order of getFallbackForEntity
// with `available` as both of its sets: the request (unless it is empty or SOURCE) by
// getFallbackByLocale, then each preference the same way, then SOURCE, then dominance.
Decision decide(const quorvel400::LocaleString& request, const quorvel400::LocaleList& preferences,
                const quorvel400::LocaleSet& available);

// Returns the short name of a rule: "exact", "language", "preference", "source", "dominance"
// or "none".
const char* ruleName(Rule rule);

// Returns one line of prose on why the decision's answer was chosen for `request`.
std::string explanation(const Decision& decision, const quorvel400::LocaleString& request,
                        const quorvel400::LocaleList& preferences);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_RESOLUTION_H
