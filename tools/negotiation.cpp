/*
 * Turns the weighted ranges of a header into one request and an ordered list of preferences, then
 * has a Resolver decide among the entity's available tags. Each range that rankedRanges leaves is
 * recorded with its registry form, but only those with a form go further. Preferences are gathered
 * twice in the same order, as plain strings for the result and wide for the Resolver.
 */
#include "negotiation.h"

#include "tag_input.h"

namespace quorvel_tool {

namespace q = quorvel400;

Negotiation negotiate(const Entity& entity, const std::vector<LanguageRange>& ranges) {
  Negotiation result;
  wide::LocaleList headerPreferences;
  bool first = true;
  for (const auto& range : rankedRanges(ranges)) {
    const q::LocaleString form = q::canonicalize(range.range);
    result.ranges.push_back({range, form});
    if (first) result.firstChoice = form;
    first = false;
    if (form.empty()) {
      // "*" accepts any language: what the fallback rules give after the named ranges.
      if (range.range != "*") {
        result.diagnostics.warn("the Accept-Language range " + quoted(range.range) +
                                " has no registry form; skipped");
      }
      continue;
    }
    // With "fr;q=0.5, de", if both have a registry form, de becomes the request and fr the first
    // preference.
    if (result.request.empty()) {
      result.request = range.range;
      result.requestForm = form;
    } else {
      result.preferences.push_back(form);
      headerPreferences.push_back(toWide(form));
    }
  }
  result.preferences.insert(result.preferences.end(), entity.preferences.begin(),
                            entity.preferences.end());
  headerPreferences.insert(headerPreferences.end(), entity.widePreferences.begin(),
                           entity.widePreferences.end());
  const Resolver resolver(headerPreferences, entity.wideAvailable);
  result.decision = resolver.decide(toWide(result.requestForm));
  return result;
}

}  // namespace quorvel_tool
