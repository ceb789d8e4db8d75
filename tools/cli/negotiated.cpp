/*
 * Carries the outcome of a quorvel::Negotiation over into the tool's own result types, and warns
 * of header ranges that were skipped. Where a range is read through the C interface, its text is
 * taken by pointer and length.
 */
#include "cli/negotiated.h"

#include "input/tag_input.h"

namespace quorvel_tool {

Decision decisionOf(const quorvel::Negotiation& negotiation) {
  // Without an answer only the rule is set; the empty answer string is what addResolution tests
  // for.
  Decision decision;
  decision.rule = negotiation.rule();
  if (const std::optional<quorvel::Answer> answer = negotiation.answer()) {
    decision.answer = std::string(answer->tag);
    decision.within = answer->within;
    decision.range = answer->range;
    decision.preference = answer->preference;
    if (answer->language) decision.language = std::string(*answer->language);
  }
  return decision;
}

TagForm requestOf(const quorvel::Negotiation& negotiation) {
  // Places count from 1 and 0 means no range was the request, so place 3 reads index 2.
  const std::size_t place = negotiation.request();
  if (place == 0) return {};
  quorvel_range range;
  if (quorvel_negotiation_range(negotiation.get(), place - 1, &range) != QUORVEL_ANSWERED ||
      range.form == nullptr) {
    return {};
  }
  return {std::string(range.text, range.length), range.form};
}

std::vector<TakenRange> rangesOf(const quorvel::Negotiation& negotiation) {
  std::vector<TakenRange> taken;
  for (const quorvel::Range& range : negotiation.ranges()) {
    taken.push_back({std::string(range.text), range.weight,
                     range.form ? std::string(*range.form) : std::string()});
  }
  return taken;
}

void warnOfRangesWithoutForm(const quorvel::Negotiation& negotiation, Diagnostics& diagnostics) {
  quorvel_range range;
  // The call itself ends the loop, at the first index that yields no range.
  for (std::size_t i = 0;
       quorvel_negotiation_range(negotiation.get(), i, &range) == QUORVEL_ANSWERED; ++i) {
    const std::string_view text(range.text, range.length);
    // The wildcard names no locale, so its missing form is no cause for a warning.
    if (range.form != nullptr || text == "*") continue;
    diagnostics.warn(
        "the Accept-Language range " + quoted(std::string(text)) + " has no registry form; skipped",
        "ranges have no registry form");
  }
}

std::string ruleNameOf(quorvel::Rule rule) { return std::string(quorvel::ruleName(rule)); }

}  // namespace quorvel_tool
