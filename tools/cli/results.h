// What each command of the tool answers, as values: the commands compute them (commands.h),
// the renderers turn them into text or JSON (render.h).
#ifndef QUORVEL_TOOLS_RESULTS_H
#define QUORVEL_TOOLS_RESULTS_H

#include <optional>
#include <string>
#include <vector>

#include "cli/diagnostics.h"
#include "negotiation/negotiation.h"
#include "negotiation/resolution.h"
#include "quorvel400.h"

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
  quorvel400::LocaleSet available;
  quorvel400::LocaleList preferences;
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
