/*
 * Turns each command's result into a JSON tree and writes it indented by two spaces, or on a
 * single line for streamed answers. Members come out in the order they are added, because the tree
 * is an ordered_json, so the order of the statements is part of the output. An empty tag becomes
 * null through jsonTag, while an empty list stays an array. Documents about an entity begin with
 * entityDocument and end in printWithWarnings; resolutionJson serves both the full document and
 * the streamed line.
 */
#include <nlohmann/json.hpp>

#include "cli/negotiated.h"
#include "cli/render.h"

namespace quorvel_tool {
namespace {

using Json = nlohmann::ordered_json;

void print(const Json& document, std::ostream& out) {
  // Tags are bytes, not necessarily UTF-8; invalid sequences are shown as U+FFFD.
  out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

Json jsonTag(const std::string& tag) { return tag.empty() ? Json(nullptr) : Json(tag); }

// The optional itself is tested, not its value, so an ordinal of 0 prints as 0 and only an absent
// one as null.
Json jsonOrdinal(const std::optional<int>& ordinal) {
  return ordinal ? Json(*ordinal) : Json(nullptr);
}

template <typename Tags>
Json jsonTags(const Tags& tags) {
  // Starting from array() makes an empty list print as []; a default Json would print null.
  Json array = Json::array();
  for (const auto& tag : tags) array.push_back(tag);
  return array;
}

Json jsonTagForm(const TagForm& tag) {
  return {{"input", tag.input}, {"registryForm", jsonTag(tag.registryForm)}};
}

// The entity's members, which the entity's documents start with.
Json entityDocument(const EntityView& entity) {
  return {{"available", jsonTags(entity.available)}, {"preferences", jsonTags(entity.preferences)}};
}

// Prints an entity's document, which ends with the warnings of its command.
void printWithWarnings(Json& document, const Outcome& outcome, std::ostream& out) {
  // Set even when there are no warnings, as an empty array.
  document["warnings"] = jsonTags(outcome.diagnostics.warnings);
  print(document, out);
}

Json resolutionJson(const Resolution& resolution, bool explained) {
  const Decision& decision = resolution.decision;
  // No request at all is shown as null.
  Json result = {{"request", jsonTag(resolution.request.input)},
                 {"registryForm", jsonTag(resolution.request.registryForm)},
                 {"answer", jsonTag(decision.answer)}};
  if (!explained) return result;
  using quorvel::Rule;
  // Under these two rules `within` holds the site's rule that picked the tag, and the language is
  // left out even when it is set.
  const bool chosenAmongTagsLeft =
      decision.rule == Rule::kWildcard || decision.rule == Rule::kHeaderIgnored;
  result["rule"] = ruleNameOf(decision.rule);
  if (chosenAmongTagsLeft && !decision.answer.empty()) {
    result["within"] = ruleNameOf(decision.within);
  }
  // Ranges and preferences count from 1, so 0 means that none decided and the member is omitted.
  if (decision.range != 0) result["range"] = decision.range;
  if (!decision.language.empty() && !chosenAmongTagsLeft) result["language"] = decision.language;
  if (decision.preference != 0) result["preference"] = decision.preference;
  // Preference 2 reached through en gives preference 2, language "en" and match "language"; taken
  // as named, it gives match "exact" and no language.
  if (decision.rule == Rule::kPreference) {
    result["match"] = decision.language.empty() ? "exact" : "language";
  }
  result["explanation"] = resolution.explanation;
  return result;
}

}  // namespace

void renderJson(const CanonicalizeResult& result, std::ostream& out) {
  Json tags = Json::array();
  for (const auto& tag : result.tags) tags.push_back(jsonTagForm(tag));
  print({{"tags", tags}}, out);
}

void renderJson(const InfoResult& result, std::ostream& out) {
  Json tags = Json::array();
  for (const auto& info : result.tags) {
    Json entry = jsonTagForm(info.tag);
    entry["isLocale"] = info.isLocale;
    entry["isLanguage"] = info.isLanguage;
    entry["language"] = jsonTag(info.language);
    entry["ordinal"] = jsonOrdinal(info.ordinal);
    entry["priorityList"] = jsonTags(info.priorityList);
    tags.push_back(std::move(entry));
  }
  print({{"tags", tags}}, out);
}

void renderJson(const RegistryResult& result, std::ostream& out) {
  Json languages = Json::array();
  for (const auto& entry : result.languages) {
    languages.push_back({{"language", entry.language},
                         {"ordinal", jsonOrdinal(entry.ordinal)},
                         {"priorityList", jsonTags(entry.priorityList)}});
  }
  print({{"languages", languages}}, out);
}

void renderJson(const ResolveResult& result, std::ostream& out) {
  Json document = entityDocument(result.entity);
  // Without a header these three members are absent; with one they are present even when empty.
  if (result.hasAcceptLanguage) {
    Json ranges = Json::array();
    for (const auto& taken : result.acceptLanguage) {
      // The weight is held in thousandths, so 800 prints as 0.8. The divisor must stay 1000.0:
      // integer division would turn each weight below 1000 into 0.
      ranges.push_back({{"range", taken.range},
                        {"q", taken.weight / 1000.0},
                        {"registryForm", jsonTag(taken.registryForm)}});
    }
    document["acceptLanguage"] = ranges;
    document["refused"] = jsonTags(result.refused);
    document["headerIgnored"] = result.headerIgnored;
  }
  Json results = Json::array();
  for (const auto& resolution : result.results) {
    results.push_back(resolutionJson(resolution, result.explained));
  }
  document["results"] = results;
  printWithWarnings(document, result, out);
}

void renderJson(const NormalizeResult& result, std::ostream& out) {
  Json document = entityDocument(result.entity);
  // Starting from object() makes an empty map print as {} and not as null.
  Json map = Json::object();
  for (const auto& entry : result.map) map[entry.first] = jsonTags(entry.second);
  document["map"] = map;
  printWithWarnings(document, result, out);
}

void renderJson(const LookupResult& result, std::ostream& out) {
  Json document = entityDocument(result.entity);
  Json tags = Json::array();
  for (const auto& tag : result.tags) {
    Json entry = jsonTagForm(tag.tag);
    entry["answer"] = jsonTags(tag.answer);
    tags.push_back(std::move(entry));
  }
  document["tags"] = tags;
  printWithWarnings(document, result, out);
}

std::string resolutionJsonLine(const Resolution& resolution, bool explained,
                               const std::string* header) {
  Json line = Json::object();
  if (header != nullptr) line["header"] = *header;
  // Appends the answer's members after the header, so a line opens with what it answers.
  line.update(resolutionJson(resolution, explained));
  // An indent of -1 keeps the record on one line, and line breaks inside strings are escaped, so
  // the final one alone ends it. Without the replace handler, invalid UTF-8 would throw.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

std::string refusedJsonLine(const std::string& header, const std::string& error) {
  const Json line = {{"header", header}, {"error", error}};
  return line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

void renderJsonError(const std::string& message, int status, std::ostream& out) {
  // The inner list becomes an object because each of its elements is a pair that starts with a
  // string.
  print({{"error", {{"message", message}, {"exitStatus", status}}}}, out);
}

}  // namespace quorvel_tool
