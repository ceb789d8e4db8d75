// What each command of the tool answers, as values: the commands compute them (commands.h),
// the renderers turn them into text or JSON (render.h).
#ifndef QUORVEL_TOOLS_RESULTS_H
#define QUORVEL_TOOLS_RESULTS_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/diagnostics.h"
#include "quorvel400.h"
#include "quorvel_negotiate.hpp"

namespace quorvel_tool {

// What every command ends with: its exit status and its lines for standard error.
struct Outcome {
  int status = kAnswered;
  Diagnostics diagnostics;
};

// A tag as given and its registry form (empty when it has none).
struct TagForm {
  std::string input;
  std::string registryForm;
};

struct CanonicalizeResult : Outcome {
  std::vector<TagForm> tags;
};

struct TagInfo {
  TagForm tag;
  bool isLocale = false;
  bool isLanguage = false;
  std::string language;
  std::optional<int> ordinal;
  quorvel400::LocaleList priorityList;
};

struct InfoResult : Outcome {
  std::vector<TagInfo> tags;
};

struct RegistryLanguage {
  std::string language;
  std::optional<int> ordinal;
  quorvel400::LocaleList priorityList;
};

struct RegistryResult : Outcome {
  std::vector<RegistryLanguage> languages;
};

// The entity as the JSON documents show it: the available tags and the preferences used.
struct EntityView {
  std::vector<std::string> available;  // in byte order
  quorvel400::LocaleList preferences;
};

// What the negotiation library answered for one request or header, and whose choice decided.
struct Decision {
  std::string answer;  // as the site spells it; empty when nothing serves
  quorvel::Rule rule = quorvel::Rule::kNone;
  // For kWildcard and kHeaderIgnored: the site's rule that chose among the tags left.
  quorvel::Rule within = quorvel::Rule::kNone;
  // The visitor's range that decided (kExact, kLanguage; for kWildcard the place of "*"),
  // counted from 1 in the order the ranges are taken; 1 for a request; 0 otherwise.
  std::size_t range = 0;
  // The site's preference that decided (kPreference, or a `within` of kPreference), counted from
  // 1 among the preferences in use; 0 otherwise.
  std::size_t preference = 0;
  // The language through which the answer was reached; empty when it was taken as named.
  std::string language;
};

// One range of an Accept-Language header as it was taken, with the form it stands for (empty
// for "*" and for a range without one).
struct TakenRange {
  std::string range;
  int weight = 1000;  // in thousandths
  std::string registryForm;
};

struct Resolution {
  TagForm request;  // empty input for no request
  Decision decision;
  std::string explanation;  // with --explain
};

struct ResolveResult : Outcome {
  EntityView entity;
  bool explained = false;
  // With --accept-language: the ranges as taken.
  bool hasAcceptLanguage = false;
  std::vector<TakenRange> acceptLanguage;
  // The available tags the header refuses, and whether it refuses them all and is ignored.
  std::vector<std::string> refused;
  bool headerIgnored = false;
  std::vector<Resolution> results;
};

struct NormalizeResult : Outcome {
  EntityView entity;
  quorvel400::NormalizedLocaleMap map;
};

struct LookupAnswer {
  TagForm tag;
  quorvel400::LocaleList answer;
};

struct LookupResult : Outcome {
  EntityView entity;
  std::vector<LookupAnswer> tags;
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_RESULTS_H
