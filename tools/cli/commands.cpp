/*
 * Computes each command's result from its option values and returns it, diagnostics included, for
 * the caller to print. A missing answer is no exception: it sets the status to kNoAnswer, which
 * later successes do not reset, whereas unusable input is thrown as InputError. resolveRequests
 * negotiates on a quorvel::Entity; normalizeEntity and lookupTags instead build a locale map in
 * the wide family and convert what they report back to narrow strings.
 */
#include "cli/commands.h"

#include "cli/header_grammar.h"
#include "cli/negotiated.h"
#include "cli/registry_scan.h"
#include "input/tag_input.h"

namespace quorvel_tool {
namespace {

namespace q = quorvel400;

// Keeps a tag without an ordinal apart from one with any ordinal value, and does not ask the
// registry about an empty tag.
std::optional<int> ordinalOf(const q::LocaleString& tag) {
  const int* ordinal = tag.empty() ? nullptr : q::lookupPriorityOrdinal(tag);
  return ordinal ? std::optional<int>(*ordinal) : std::nullopt;
}

EntityView viewOf(const quorvel::Entity& entity) {
  EntityView view;
  for (const std::string_view tag : entity.available()) view.available.emplace_back(tag);
  for (const std::string_view tag : entity.preferences()) view.preferences.emplace_back(tag);
  return view;
}

// The available tags come out in the set's own iteration order, not the order typed, and include
// SOURCE when the entity has it.
EntityView viewOf(const MapEntity& entity) {
  return {{entity.available.begin(), entity.available.end()}, entity.preferences};
}

// Adds the decision for one request to `result`, and the line saying when nothing serves it.
// `why` is the explanation, wanted only with --explain.
void addResolution(ResolveResult& result, TagForm request, Decision decision,
                   const std::string& why) {
  Resolution resolution{std::move(request), std::move(decision), std::string()};
  if (result.explained) resolution.explanation = why;
  if (resolution.decision.answer.empty()) {
    // This reference points into resolution, so the message must be built before resolution is
    // moved into the results. An empty input means no request was given, and the line then speaks
    // of the entity.
    const std::string& input = resolution.request.input;
    result.status = kNoAnswer;
    result.diagnostics.note(
        "no available tag serves " +
            (input.empty() ? std::string("the entity") : "the request " + quoted(input)) +
            (resolution.explanation.empty() ? "" : ": " + resolution.explanation),
        "requests are served by no available tag");
  }
  result.results.push_back(std::move(resolution));
}

}  // namespace

CanonicalizeResult canonicalizeTags(const std::vector<std::string>& tags) {
  CanonicalizeResult result;
  for (const auto& input : tags) {
    const q::LocaleString form = q::canonicalize(input);
    if (form.empty()) {
      result.status = kNoAnswer;
      result.diagnostics.note(quoted(input) + " has no registry form",
                              "tags have no registry form");
    }
    // A tag without a form is still listed, with an empty form, so the results match the input one
    // for one.
    result.tags.push_back({input, form});
  }
  return result;
}

InfoResult describeTags(const std::vector<std::string>& tags) {
  InfoResult result;
  for (const auto& input : tags) {
    TagInfo info;
    info.tag = {input, q::canonicalize(input)};
    // Refers into info, so every lookup that uses it has to come before info is moved into the
    // result.
    const q::LocaleString& form = info.tag.registryForm;
    if (form.empty()) result.status = kNoAnswer;
    info.isLocale = q::isKnownLocale(form);
    info.isLanguage = q::isKnownLanguage(form);
    info.language = q::localeToLanguage(form);
    info.ordinal = ordinalOf(form);
    info.priorityList = q::lookupPerLangPriorityList(info.language);
    result.tags.push_back(std::move(info));
  }
  return result;
}

RegistryResult listRegistry() {
  RegistryResult result;
  for (const auto& language : registeredLanguages()) {
    result.languages.push_back(
        {language, ordinalOf(language), q::lookupPerLangPriorityList(language)});
  }
  if (result.languages.empty()) result.status = kNoAnswer;
  return result;
}

// A header gives exactly one resolution and returns early; otherwise there is one per request, or
// a single one for the default. The same Negotiation serves all the requests, so the decision and
// explanation are taken from it before the next request reuses it.
ResolveResult resolveRequests(const ResolveOptions& options) {
  if (options.hasAcceptLanguage && !options.requests.empty()) {
    throw InputError("give the request either as REQUEST or with --accept-language");
  }
  ResolveResult result;
  result.explained = options.explain;
  result.hasAcceptLanguage = options.hasAcceptLanguage;
  // A malformed header is reported before any tag file is read.
  if (options.hasAcceptLanguage) {
    const std::string error = headerError(options.acceptLanguage);
    if (!error.empty()) throw InputError(error);
  }

  // Kept apart from the result's own diagnostics because the two paths order them differently:
  // with a header, the range warnings come before the entity's; with plain requests, the entity's
  // come first.
  Diagnostics entityDiagnostics;
  const Entity entity = entityOf(options.entity, entityDiagnostics);
  result.entity = viewOf(entity.negotiable);
  quorvel::Negotiation negotiation;
  // Reads the negotiation as it stands when called, so it must run after negotiate or serve. The
  // explanation is built only when asked for.
  const auto why = [&] { return result.explained ? negotiation.explanation() : std::string(); };

  if (options.hasAcceptLanguage) {
    try {
      negotiation.negotiate(entity.negotiable, options.acceptLanguage, options.strict);
    } catch (const quorvel::MalformedHeader& error) {
      throw InputError(error.what());
    }
    result.acceptLanguage = rangesOf(negotiation);
    warnOfRangesWithoutForm(negotiation, result.diagnostics);
    result.diagnostics.append(entityDiagnostics);
    // From here the view shows the preferences the negotiation reports, in place of those taken
    // from the entity.
    result.entity.preferences.clear();
    for (const std::string_view tag : negotiation.preferences()) {
      result.entity.preferences.emplace_back(tag);
    }
    for (const std::string_view tag : negotiation.refused()) result.refused.emplace_back(tag);
    result.headerIgnored = negotiation.rule() == quorvel::Rule::kHeaderIgnored;
    addResolution(result, requestOf(negotiation), decisionOf(negotiation), why());
    return result;
  }

  result.diagnostics = std::move(entityDiagnostics);
  // No request at all is a request too: the entity's default, from the preferences on.
  const auto resolve = [&](const std::string& input) {
    const std::optional<std::string> form = entity.negotiable.requestForm(input);
    // An empty input means there is no request, so it gets no warning; only a request that was
    // written but has no form does.
    if (!input.empty() && !form) {
      result.diagnostics.warn("the request " + quoted(input) +
                                  " has no registry form; answering as if there were no request",
                              "requests have no registry form");
    }
    // The request is passed as written, not in its registry form; the form is only reported beside
    // the decision.
    negotiation.serve(entity.negotiable, input);
    addResolution(result, {input, form.value_or(std::string())}, decisionOf(negotiation), why());
  };
  if (options.requests.empty()) resolve({});
  for (const auto& input : options.requests) resolve(input);
  return result;
}

NormalizeResult normalizeEntity(const EntityOptions& options) {
  NormalizeResult result;
  const MapEntity entity = mapEntityOf(options, result.diagnostics);
  result.entity = viewOf(entity);
  result.map = toNarrow(wide::normalizeLocales(entity.wideAvailable, entity.widePreferences));
  if (result.map.empty()) {
    result.status = kNoAnswer;
    result.diagnostics.note(
        "the entity has no default (no preference resolves, SOURCE is not available and no "
        "available tag has a priority ordinal), so its map is empty");
  }
  return result;
}

LookupResult lookupTags(const LookupOptions& options) {
  LookupResult result;
  const MapEntity entity = mapEntityOf(options.entity, result.diagnostics);
  result.entity = viewOf(entity);
  // Built once, before the loop: the map depends on the entity alone, so every tag is read from
  // the same one.
  const wide::NormalizedLocaleMap map =
      wide::normalizeLocales(entity.wideAvailable, entity.widePreferences);
  for (const auto& input : options.tags) {
    const q::LocaleString form = servingForm(input);
    if (form.empty()) {
      result.diagnostics.warn(
          "the tag " + quoted(input) + " has no registry form; it gets the default",
          "tags have no registry form");
    }
    // A tag without a form is looked up all the same, with an empty key, which is how it comes by
    // the default the warning speaks of.
    LookupAnswer answer{{input, form},
                        toNarrow(wide::getLocaleFromNormalizedLocales(toWide(form), map))};
    if (answer.answer.empty()) {
      result.status = kNoAnswer;
      result.diagnostics.note("no answer for " + quoted(input) + ": the entity's map is empty",
                              "tags have no answer");
    }
    result.tags.push_back(std::move(answer));
  }
  return result;
}

}  // namespace quorvel_tool
