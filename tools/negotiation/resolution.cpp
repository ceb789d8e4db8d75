/*
 * Rebuilds the fallback decision step by step, so that the rule behind an answer is known as well
 * as the answer, and words that rule as a sentence. A Resolver is prepared back to front: the
 * SOURCE-or-dominance outcome comes first, then the preferences are tried with that outcome as
 * their fallback. Both results are compared with the library before a request is taken, and decide
 * then picks one of them or describes a direct match. The explanation functions work from the
 * finished Decision and look up nothing but a priority ordinal.
 */
#include "negotiation/resolution.h"

#include <iterator>

#include "cli/diagnostics.h"
#include "input/tag_input.h"

namespace quorvel_tool {
namespace {

namespace q = quorvel400;

// Fills in how getFallbackByLocale reached `answer` for `tag`: the tag itself, or its language.
void describeMatch(const wide::LocaleString& tag, const wide::LocaleString& answer,
                   Decision& decision) {
  decision.answer = toNarrow(answer);
  decision.exactPreference = answer == tag;
  // The language stays empty on an exact match; throughLanguage relies on it being set whenever
  // the answer differs from the tag.
  if (answer != tag) decision.language = toNarrow(wide::localeToLanguage(tag));
}

// The decision once neither the request nor a preference resolves, or for the request SOURCE.
Decision sourceOrDominance(const wide::LocaleSet& available) {
  Decision decision;
  if (available.count(wide::SOURCE) != 0) {
    decision.answer = q::SOURCE;
    decision.rule = Rule::kSource;
    return decision;
  }
  // An empty dominance result means that nothing can be served, which is reported as kNone rather
  // than as a dominance with no answer.
  decision.answer = toNarrow(wide::getFallbackByDominance(available));
  decision.rule = decision.answer.empty() ? Rule::kNone : Rule::kDominance;
  return decision;
}

Decision firstPreferenceOr(const Decision& otherwise, const wide::LocaleList& preferences,
                           const wide::LocaleSet& available) {
  std::size_t number = 0;
  for (const auto& preference : preferences) {
    // Preferences that do not resolve are counted too, so the number is a position in the list:
    // with fr, de and only de available, the decision says preference 2.
    ++number;
    const wide::LocaleString answer = wide::getFallbackByLocale(preference, available);
    if (!answer.empty()) {
      Decision decision;
      decision.rule = Rule::kPreference;
      decision.preference = number;
      decision.preferenceTag = toNarrow(preference);
      describeMatch(preference, answer, decision);
      return decision;
    }
  }
  return otherwise;
}

// Compares answers only, since the library does not report a rule. A mismatch throws, so a
// Resolver that disagrees with the library is never constructed.
void checkAgainstLibrary(const Decision& decision, const wide::LocaleString& request,
                         const wide::LocaleList& preferences, const wide::LocaleSet& available) {
  const std::string answer =
      toNarrow(wide::getFallbackForEntity(request, preferences, available, available));
  if (decision.answer != answer) {
    throw InternalCheckFailed("internal check failed: re-applying the fallback rules gives " +
                              quoted(decision.answer) + " where the library answers " +
                              quoted(answer));
  }
}

// Expects a decision reached through a language. For the language de, the answer de gives the
// first wording and an answer such as de_AT the second.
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

Resolver::Resolver(const wide::LocaleList& preferences, const wide::LocaleSet& available)
    : available_(available), afterSource_(sourceOrDominance(available)) {
  // Assigned here and not in the initializer list because afterRequest_ is declared before
  // afterSource_: members are initialized in declaration order, so an initializer would read
  // afterSource_ before it exists.
  afterRequest_ = firstPreferenceOr(afterSource_, preferences, available);
  checkAgainstLibrary(afterRequest_, wide::LocaleString(), preferences, available);
  checkAgainstLibrary(afterSource_, wide::SOURCE, preferences, available);
}

Decision Resolver::decide(const wide::LocaleString& request) const {
  if (request == wide::SOURCE) return afterSource_;
  const wide::LocaleString answer = wide::getFallbackByLocale(request, available_);
  // An empty request has no branch of its own; it gets the preferences' outcome through the empty
  // lookup result.
  if (answer.empty()) return afterRequest_;
  Decision decision;
  describeMatch(request, answer, decision);
  decision.rule = decision.exactPreference ? Rule::kExact : Rule::kLanguage;
  // describeMatch also sets this flag for a request that matches itself. It is used above to tell
  // kExact from kLanguage, then cleared because it describes preferences only.
  decision.exactPreference = false;
  return decision;
}

Decision decide(const q::LocaleString& request, const q::LocaleList& preferences,
                const q::LocaleSet& available) {
  // The resolver keeps a reference to this set, so it is a local that outlives the temporary
  // resolver below.
  const wide::LocaleSet wideAvailable = toWide(available);
  return Resolver(toWide(preferences), wideAvailable).decide(toWide(request));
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
    case Rule::kWildcard:
      return "wildcard";
    case Rule::kHeaderIgnored:
      return "header-ignored";
    case Rule::kNone:
      break;
  }
  return "none";
}

std::string explanation(const Decision& decision, const q::LocaleString& request) {
  switch (decision.rule) {
    case Rule::kExact:
      return "the request " + request + " is available";
    case Rule::kLanguage:
      return "the request " + request + " is not available; " + throughLanguage(decision);
    case Rule::kPreference: {
      const std::string head = "preference " + std::to_string(decision.preference) + " (" +
                               decision.preferenceTag + ")" +
                               (request.empty() ? ", there being no request" : "") + ": ";
      if (decision.exactPreference) return head + "it is available";
      return head + throughLanguage(decision);
    }
    case Rule::kSource:
      return nothingEarlier(request) + "SOURCE is available";
    case Rule::kDominance: {
      // The lookup gives a pointer, and a null one is printed as -1 instead of being dereferenced.
      const int* ordinal = q::lookupPriorityOrdinal(decision.answer);
      return nothingEarlier(request) + "dominance: " + decision.answer +
             " has the smallest priority ordinal (" + std::to_string(ordinal ? *ordinal : -1) +
             ") of the available tags";
    }
    // Negotiation adds which decision among which tags these stand for.
    case Rule::kWildcard:
      return "the range * accepts the available tags that no other range names";
    case Rule::kHeaderIgnored:
      return "the header refuses every available tag, so it is ignored";
    case Rule::kNone:
      break;
  }
  return nothingEarlier(request) +
         "neither is SOURCE available nor has any available tag a priority ordinal";
}

std::string explanation(const Decision& decision, const q::LocaleString& request,
                        const q::LocaleList& preferences) {
  // Number 0 means no preference, and subtracting 1 from it would wrap around; a number beyond the
  // list has no element to name. Both keep the tag already stored in the decision.
  if (decision.rule != Rule::kPreference || decision.preference == 0 ||
      decision.preference > preferences.size()) {
    return explanation(decision, request);
  }
  Decision named = decision;
  // Numbers count from 1, so preference 2 is the element one step after the first. The list must
  // have the order the decision was made with.
  named.preferenceTag = *std::next(preferences.begin(), decision.preference - 1);
  return explanation(named, request);
}

}  // namespace quorvel_tool
