#include "negotiation/negotiation.h"

#include <set>

#include "input/tag_input.h"

namespace quorvel_tool {
namespace {

namespace q = quorvel400;

std::vector<std::string> subtagsOf(const std::string& range) {
  std::vector<std::string> subtags;
  std::size_t start = 0;
  for (;;) {
    const std::size_t hyphen = range.find('-', start);
    subtags.push_back(range.substr(start, hyphen == std::string::npos ? hyphen : hyphen - start));
    if (hyphen == std::string::npos) return subtags;
    start = hyphen + 1;
  }
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool allOf(const std::string& text, bool (*test)(char)) {
  for (const char c : text) {
    if (!test(c)) return false;
  }
  return true;
}

std::string lowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool isScript(const std::string& subtag) {
  return subtag.size() == 4 && allOf(subtag, isAsciiLetter);
}
bool isRegion(const std::string& subtag) {
  return (subtag.size() == 2 && allOf(subtag, isAsciiLetter)) ||
         (subtag.size() == 3 && allOf(subtag, isAsciiDigit));
}

// The form an available tag is matched on: its registry form, or the tag as written when it has
// none. SOURCE, the entity's source content, is no language and matches nothing.
std::string matchingForm(const std::string& tag) {
  if (tag == q::SOURCE) return std::string();
  const std::string form = q::canonicalize(tag);
  return form.empty() ? tag : form;
}

// Whether one of `ranges` (registry forms) matches `form` by basic filtering: the range is the
// form itself or a prefix of it followed by "_".
bool matchedByAny(const std::set<std::string>& ranges, const std::string& form) {
  if (form.empty() || ranges.empty()) return false;
  if (ranges.count(form) != 0) return true;
  for (std::size_t cut = form.find('_'); cut != std::string::npos; cut = form.find('_', cut + 1)) {
    if (ranges.count(form.substr(0, cut)) != 0) return true;
  }
  return false;
}

// A weight in thousandths as a q-value: 500 is "0.5".
std::string qValue(int weight) {
  if (weight >= 1000) return "1";
  std::string digits = std::to_string(1000 + weight).substr(1);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits.empty() ? "0" : "0." + digits;
}

// The tags for a message: the first few, then how many more.
std::string joinedTags(const std::vector<std::string>& tags) {
  constexpr std::size_t kShown = 5;
  std::string text;
  for (std::size_t i = 0; i < tags.size() && i < kShown; ++i) {
    text += (i == 0 ? "" : ", ") + quoted(tags[i]);
  }
  if (tags.size() > kShown) text += " and " + std::to_string(tags.size() - kShown) + " more";
  return text;
}

// Whether the decision was reached by a range taken before the wildcard, `namedBefore` being
// the number of ranges with a registry form taken before it.
bool decidedBeforeWildcard(const Decision& decision, std::size_t namedBefore) {
  if (decision.rule == Rule::kExact || decision.rule == Rule::kLanguage) return namedBefore >= 1;
  return decision.rule == Rule::kPreference && decision.preference < namedBefore;
}

}  // namespace

std::string registryFormOfRange(const std::string& range) {
  if (range == "*") return std::string();
  std::vector<std::string> subtags = subtagsOf(range);
  // Extensions (-u-ca-...) and private use (-x-...) start with a one-letter subtag.
  for (std::size_t i = 0; i < subtags.size(); ++i) {
    if (subtags[i].size() == 1) {
      subtags.resize(i);
      break;
    }
  }
  if (subtags.empty() || subtags[0].empty()) return std::string();
  if (subtags.size() < 2 || !isScript(subtags[1])) {
    std::string rest;
    for (const auto& subtag : subtags) rest += (rest.empty() ? "" : "-") + subtag;
    return q::canonicalize(rest);
  }
  const std::string& language = subtags[0];
  if (subtags.size() >= 3 && isRegion(subtags[2]))
    return q::canonicalize(language + "-" + subtags[2]);
  const std::string script = lowerCase(subtags[1]);
  if (lowerCase(language) == "zh" && script == "hant") return q::canonicalize("zh-TW");
  if (lowerCase(language) == "zh" && script == "hans") return q::canonicalize("zh-CN");
  return q::canonicalize(language);
}

Negotiation negotiate(const Entity& entity, const std::vector<LanguageRange>& ranges, bool strict) {
  Negotiation result;
  // The registry forms of the named ranges of any weight, and of those that refuse.
  std::set<std::string> named;
  std::set<std::string> refusing;
  bool refuseUnnamed = false;
  for (const auto& range : ranges) {
    if (range.range == "*") {
      refuseUnnamed = refuseUnnamed || range.weight == 0;
      continue;
    }
    const std::string form = registryFormOfRange(range.range);
    if (form.empty()) continue;
    named.insert(form);
    if (range.weight == 0) refusing.insert(form);
  }

  wide::LocaleList preferences;
  bool wildcard = false;
  std::size_t namedBeforeWildcard = 0;
  std::size_t namedTaken = 0;
  bool first = true;
  for (const auto& range : rankedRanges(ranges)) {
    const std::string form = registryFormOfRange(range.range);
    result.ranges.push_back({range, form});
    if (first) result.firstChoice = form;
    first = false;
    if (range.range == "*") {
      if (!wildcard) {
        wildcard = true;
        result.wildcardWeight = range.weight;
        namedBeforeWildcard = namedTaken;
      }
      continue;
    }
    if (form.empty()) {
      result.diagnostics.warn(
          "the Accept-Language range " + quoted(range.range) + " has no registry form; skipped",
          "ranges have no registry form");
      continue;
    }
    ++namedTaken;
    if (result.request.empty()) {
      result.request = range.range;
      result.requestForm = form;
    } else {
      result.preferences.push_back(form);
      preferences.push_back(toWide(form));
    }
  }
  result.preferences.insert(result.preferences.end(), entity.preferences.begin(),
                            entity.preferences.end());
  preferences.insert(preferences.end(), entity.widePreferences.begin(),
                     entity.widePreferences.end());

  // The candidates, and among them the tags no named range matches, which "*" stands for.
  wide::LocaleSet candidates;
  wide::LocaleSet unnamed;
  auto wideTag = entity.wideAvailable.begin();
  for (const auto& tag : entity.available) {
    const std::string form = matchingForm(tag);
    const bool isNamed = matchedByAny(named, form);
    if (!form.empty() && (matchedByAny(refusing, form) || (refuseUnnamed && !isNamed))) {
      result.refused.push_back(tag);
    } else {
      candidates.emplace_hint(candidates.end(), *wideTag);
      if (!isNamed) unnamed.emplace_hint(unnamed.end(), *wideTag);
    }
    ++wideTag;
  }

  if (candidates.empty() && !result.refused.empty()) {
    // As a server that ignores the header would answer, or, strict, as one that sends 406.
    result.within = Resolver(entity.widePreferences, entity.wideAvailable).decide({});
    result.decision.rule = Rule::kHeaderIgnored;
    if (!strict) result.decision.answer = result.within.answer;
    return result;
  }
  result.decision = Resolver(preferences, candidates).decide(toWide(result.requestForm));
  if (wildcard && !unnamed.empty() &&
      !decidedBeforeWildcard(result.decision, namedBeforeWildcard)) {
    const Decision within = Resolver(entity.widePreferences, unnamed).decide({});
    if (!within.answer.empty()) {
      result.within = within;
      result.decision = Decision();
      result.decision.rule = Rule::kWildcard;
      result.decision.answer = within.answer;
    }
  }
  return result;
}

std::string explanation(const Negotiation& negotiation) {
  const Decision& decision = negotiation.decision;
  if (decision.rule == Rule::kHeaderIgnored) {
    return "the header refuses every available tag (" + joinedTags(negotiation.refused) +
           "), so it is ignored: " +
           (decision.answer.empty() ? "strict, so there is no answer"
                                    : explanation(negotiation.within, std::string()));
  }
  // What the rule says comes first; the header's part in it follows.
  std::string text;
  if (decision.rule == Rule::kWildcard) {
    text = explanation(negotiation.within, std::string()) +
           "; the range * (q=" + qValue(negotiation.wildcardWeight) +
           ") chose among the available tags that no other range names";
  } else {
    text = explanation(decision, negotiation.requestForm);
  }
  if (!negotiation.refused.empty()) {
    text += "; the header refuses " + joinedTags(negotiation.refused);
  }
  return text;
}

}  // namespace quorvel_tool
