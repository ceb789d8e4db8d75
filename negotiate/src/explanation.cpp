/*
 * Turns a finished negotiation's outcome into one line of prose, appended piece by piece to the
 * caller's sink. The entry point at the end of the file settles how the header took part: ignored,
 * decided by "*", or decided by a range or by the site's own rules. It then hands the rule to one
 * sentence writer, which goes through a second writer when the answer was reached by way of a
 * language. Nothing is negotiated again here, so the decision, the keys and the entity must belong
 * to the same negotiation, or the indexes point at the wrong names.
 */
#include "explanation.h"

namespace quorvelneg {
namespace detail {
namespace {

// Needs a decision with one of its two languages set. The language the registry lacks is tested
// first, because `language` is used as an index into the registry names without a check.
void writeThroughLanguage(TextSink& out, const Entity& entity, const Decision& decision) {
  const AvailableTag& answer = entity.tag(decision.answer);
  if (decision.ownLanguage != kNoIndex) {
    out << "the registry does not know its language "
        << entity.ownLanguageName(decision.ownLanguage) << ", which the site's own tag "
        << answer.spelling << " is written in";
    return;
  }
  const std::string& language = registryNames()[decision.language].name;
  // Own tags serve a language only after its priority list gave no candidate, which is why the
  // sentence can say that none of the list is available.
  if (answer.registry == kNoIndex) {
    out << "no tag of the priority list of its language " << language
        << " is available, and the site's own tag " << answer.spelling << " is of that language";
    return;
  }
  if (answer.registry == decision.language) {
    out << "its language " << language << " is available";
  } else {
    out << "first available tag in the priority list of its language " << language;
  }
}

void writeNothingEarlier(TextSink& out, bool sourceRequest) {
  out << (sourceRequest ? "the request SOURCE skips the preferences, and "
                        : "no request or preference resolves, and ");
}

// The sentence of one of the entity's rules. `request` is the request's form, null for none;
// `deciding` names the range that decided, when it is not the request.
void writeDecision(TextSink& out, const Entity& entity, const Decision& decision,
                   const char* request, bool sourceRequest, const char* deciding) {
  // kWildcard and kHeaderIgnored only wrap another rule, so callers unwrap them with withinOf
  // first; kNone leaves the switch for the closing sentence.
  switch (decision.rule) {
    case Rule::kExact:
      if (deciding == nullptr) {
        out << "the request " << request << " is available";
      } else {
        out << "the visitor's range " << static_cast<unsigned long long>(decision.range) << " ("
            << deciding << "): it is available";
      }
      return;
    case Rule::kLanguage:
      if (deciding == nullptr) {
        out << "the request " << request << " is not available; ";
      } else {
        out << "the visitor's range " << static_cast<unsigned long long>(decision.range) << " ("
            << deciding << "): ";
      }
      writeThroughLanguage(out, entity, decision);
      return;
    case Rule::kPreference:
      // Preferences count from 1: preference 2 is preferences()[1], and a 0 here would index out
      // of bounds.
      out << "preference " << static_cast<unsigned long long>(decision.preference) << " ("
          << entity.nameOf(entity.preferences()[decision.preference - 1]) << ")"
          << (request == nullptr ? ", there being no request" : "") << ": ";
      // With neither language set, the preference's own tag was the answer.
      if (decision.language == kNoIndex && decision.ownLanguage == kNoIndex) {
        out << "it is available";
      } else {
        writeThroughLanguage(out, entity, decision);
      }
      return;
    case Rule::kSource:
      writeNothingEarlier(out, sourceRequest);
      out << "SOURCE is available";
      return;
    case Rule::kDominance: {
      const AvailableTag& tag = entity.tag(decision.answer);
      writeNothingEarlier(out, sourceRequest);
      out << "dominance: " << tag.spelling << " has the smallest priority ordinal ("
          << registryNames()[tag.registry].ordinal << ") of the available tags";
      return;
    }
    case Rule::kNone:
    case Rule::kWildcard:
    case Rule::kHeaderIgnored:
      break;
  }
  writeNothingEarlier(out, sourceRequest);
  out << "neither is SOURCE available nor has any available tag a priority ordinal";
}

// The site's own decision that a "*" or an ignored header stands for.
Decision withinOf(const Decision& decision) {
  // Only the rule changes; the answer, languages and preference number are kept, since the
  // sentence for the inner rule reads them.
  Decision within = decision;
  within.rule = decision.within;
  return within;
}

// A weight in thousandths as a q-value: 500 is "0.5".
void writeQValue(TextSink& out, unsigned weight) {
  if (weight >= 1000) {
    out << '1';
    return;
  }
  // Three digits with leading zeros, then trailing zeros cut: 50 gives "050", then "05", written
  // as 0.05.
  char digits[3] = {static_cast<char>('0' + weight / 100),
                    static_cast<char>('0' + weight / 10 % 10),
                    static_cast<char>('0' + weight % 10)};
  std::size_t length = 3;
  while (length > 0 && digits[length - 1] == '0') --length;
  // Only weight 0 loses all its digits.
  if (length == 0) {
    out << '0';
    return;
  }
  out << "0." << std::string_view(digits, length);
}

// The tags for a message: the first few, then how many more.
void writeTags(TextSink& out, const Entity& entity, const std::vector<Index>& tags) {
  constexpr std::size_t kShown = 5;
  for (std::size_t i = 0; i < tags.size() && i < kShown; ++i) {
    if (i != 0) out << ", ";
    writeQuoted(out, entity.tag(tags[i]).spelling);
  }
  // Seven tags give five spellings and " and 2 more".
  if (tags.size() > kShown) {
    out << " and " << static_cast<unsigned long long>(tags.size() - kShown) << " more";
  }
}

}  // namespace

void writeExplanation(TextSink& out, const Entity& entity, const Outcome& outcome,
                      const ExplanationContext& context) {
  const Decision& decision = outcome.decision;
  // Dereferenced on every path, so the context must point to a list even when nothing is refused.
  const std::vector<Index>& refused = *context.refused;
  if (decision.rule == Rule::kHeaderIgnored) {
    out << "the header refuses every available tag (";
    writeTags(out, entity, refused);
    out << "), so it is ignored: ";
    if (outcome.strict) {
      out << "strict, so there is no answer";
    } else {
      writeDecision(out, entity, withinOf(decision), nullptr, false, nullptr);
    }
    return;
  }
  // What the rule says comes first; the header's part in it follows.
  if (decision.rule == Rule::kWildcard) {
    writeDecision(out, entity, withinOf(decision), nullptr, false, nullptr);
    out << "; the range * (q=";
    writeQValue(out, outcome.wildcardWeight);
    out << ") chose among the available tags that no other range names";
  } else {
    const char* request =
        outcome.request == 0 ? nullptr : entity.nameOf(context.keys[outcome.request - 1]);
    const bool byRange = decision.rule == Rule::kExact || decision.rule == Rule::kLanguage;
    // `range` is a place only for these two rules; subtracting 1 from the 0 it otherwise defaults
    // to would index far outside the keys. With request 1 and range 2, keys[1] is named as
    // deciding; when both are 1, the sentence speaks of the request itself.
    const char* deciding = byRange && decision.range != outcome.request
                               ? entity.nameOf(context.keys[decision.range - 1])
                               : nullptr;
    writeDecision(out, entity, decision, request, outcome.sourceRequest, deciding);
  }
  // The ignored-header path returned earlier, having listed these tags already.
  if (!refused.empty()) {
    out << "; the header refuses ";
    writeTags(out, entity, refused);
  }
}

}  // namespace detail
}  // namespace quorvelneg
