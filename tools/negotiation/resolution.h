// Which rule of entity fallback decides an answer, found by re-applying the public rules.
#ifndef QUORVEL_TOOLS_RESOLUTION_H
#define QUORVEL_TOOLS_RESOLUTION_H

#include <cstddef>
#include <string>

#include "negotiation/width.h"
#include "quorvel400.h"

namespace quorvel_tool {

enum class Rule {
  kExact,          // the request itself is available
  kLanguage,       // the request's language, or the first available tag of its priority list
  kPreference,     // a preference, exactly or through its language
  kSource,         // nothing above resolves and SOURCE is available
  kDominance,      // the available tag with the smallest priority ordinal
  kWildcard,       // an Accept-Language "*": the entity's choice among the tags no range names
  kHeaderIgnored,  // the Accept-Language header refuses every tag: the entity's default
  kNone,           // no answer
};

struct Decision {
  std::string answer;
  Rule rule = Rule::kNone;
  // For kLanguage and kPreference reached through a language: that language.
  std::string language;
  // For kPreference: its number, counted from 1, and whether it was available itself.
  std::size_t preference = 0;
  bool exactPreference = false;
  // For kPreference: the preference itself, in registry form.
  std::string preferenceTag;
};

// The rules of getFallbackForEntity for one entity, applied to many requests at the cost of
// one lookup each: what follows a request that does not resolve (the first preference that
// does, SOURCE, dominance) is the same for every request, so it is found once, and checked
// once against the library's own getFallbackForEntity.
class Resolver {
 public:
  // `available` must outlive the resolver. Throws InternalCheckFailed when the rules as
  // re-applied here and the library disagree.
  Resolver(const wide::LocaleList& preferences, const wide::LocaleSet& available);

  // Returns the decision for a request in registry form (empty for no request).
  Decision decide(const wide::LocaleString& request) const;

 private:
  const wide::LocaleSet& available_;
  Decision afterRequest_;  // for a request that does not resolve
  Decision afterSource_;   // for the request SOURCE, which skips the preferences
};

// Returns the decision for one request, taking the rules in the order of getFallbackForEntity
// with `available` as both of its sets: the request (unless it is empty or SOURCE) by
// getFallbackByLocale, then each preference the same way, then SOURCE, then dominance.
Decision decide(const quorvel400::LocaleString& request, const quorvel400::LocaleList& preferences,
                const quorvel400::LocaleSet& available);

// Returns the short name of a rule: "exact", "language", "preference", "source", "dominance",
// "wildcard", "header-ignored" or "none".
const char* ruleName(Rule rule);

// Returns one line of prose on why the decision's answer was chosen for `request`.
std::string explanation(const Decision& decision, const quorvel400::LocaleString& request);
// The same, for a decision whose preference is to be named from `preferences`.
std::string explanation(const Decision& decision, const quorvel400::LocaleString& request,
                        const quorvel400::LocaleList& preferences);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_RESOLUTION_H
