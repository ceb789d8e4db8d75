// Which available tag serves an HTTP Accept-Language header.
#ifndef QUORVEL_TOOLS_NEGOTIATION_H
#define QUORVEL_TOOLS_NEGOTIATION_H

#include <string>
#include <vector>

#include "cli/entity.h"
#include "negotiation/accept_language.h"
#include "negotiation/resolution.h"
#include "quorvel400.h"

namespace quorvel_tool {

// One range of the header as it was taken, with its registry form (empty for "*" and for a
// range without one).
struct TakenRange {
  LanguageRange range;
  std::string registryForm;
};

struct Negotiation {
  // The answer and the rule that chose it. kWildcard and kHeaderIgnored stand for the decision
  // in `within`; with `strict`, kHeaderIgnored has no answer.
  Decision decision;
  // For kWildcard: the entity's decision among the tags no named range matches, with no
  // request; for kHeaderIgnored: its decision among all available tags.
  Decision within;
  // For kWildcard: the weight of "*" in thousandths.
  int wildcardWeight = 0;
  // The registry form of the highest-weighted range; empty when there is no range or that range
  // has no registry form.
  std::string firstChoice;
  // The range taken as the request, as written and in registry form; empty when none is.
  std::string request;
  std::string requestForm;
  // The ranges of non-zero weight in the order they were taken.
  std::vector<TakenRange> ranges;
  // The available tags that ranges of weight 0 refuse, in set order.
  std::vector<std::string> refused;
  // The preferences the decision was made with: the header's other ranges, then the entity's.
  quorvel400::LocaleList preferences;
  // Warnings about the header (ranges without registry form).
  Diagnostics diagnostics;
};

// Returns the registry form an Accept-Language range stands for: a four-letter second subtag
// is a script (zh-Hant-TW is zh_TW; zh-Hant alone is zh_TW and zh-Hans is zh_CN, other scripts
// give the language), extensions and private use from the first one-letter subtag on are
// ignored, and the rest is canonicalized. Empty for "*" and for a range without registry form.
std::string registryFormOfRange(const std::string& range);

// Returns the entity's answer to the header's ranges (as parseAcceptLanguage gives them):
//   - a range of weight 0 refuses the available tags it matches by basic filtering on their
//     registry forms (en refuses en, en_US, en_GB; en-US only en_US), and "*;q=0" every tag no
//     other range matches; SOURCE is no language and is never refused;
//   - the other ranges are taken by descending weight: the first with a registry form is the
//     request, the others with one are preferences before the entity's own; "*" stands, at its
//     place, for the entity's choice among the tags that no other range matches;
//   - the rules run on the tags that are not refused; when every available tag is refused the
//     header is ignored (kHeaderIgnored): the entity's answer with no request, or none when
//     `strict`.
Negotiation negotiate(const Entity& entity, const std::vector<LanguageRange>& ranges,
                      bool strict = false);

// Returns one line of prose on why the negotiation's answer was chosen.
std::string explanation(const Negotiation& negotiation);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_NEGOTIATION_H
