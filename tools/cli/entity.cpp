/*
 * Turns the option values into the entity a command works on, by two routes that both start from
 * entityTagsOf. entityOf builds the quorvel::Entity for negotiation and keeps the tags beside it,
 * while mapEntityOf canonicalizes the preferences itself and keeps the available tags as written.
 * An empty list of available tags ends in an InputError; a preference without a form costs only a
 * warning.
 */
#include "cli/entity.h"

#include <stdexcept>

#include "input/tag_input.h"

namespace quorvel_tool {

namespace q = quorvel400;

q::LocaleString servingForm(const std::string& input) {
  return input == q::SOURCE ? q::SOURCE : q::canonicalize(input);
}

EntityTags entityTagsOf(const EntityOptions& options) {
  EntityTags tags;
  tags.available = readTags(options.available);
  if (tags.available.empty()) {
    const std::string file =
        options.available.empty() ? std::string() : " (" + quoted(options.available) + ")";
    throw InputError("--available is an empty list" + file + ": the entity needs at least one tag");
  }
  tags.preferences = readTags(options.prefer);
  tags.source = options.source;
  return tags;
}

quorvel::Entity negotiableEntityOf(const EntityTags& tags, const std::string& addedTag) {
  try {
    if (addedTag.empty()) return quorvel::Entity(tags.available, tags.preferences, tags.source);
    // The added tag goes at the end of a copy, so the caller's tags stay as they were and can be
    // tried with another tag.
    std::vector<std::string> available = tags.available;
    available.push_back(addedTag);
    return quorvel::Entity(available, tags.preferences, tags.source);
  } catch (const std::invalid_argument& error) {
    throw InputError(error.what());
  }
}

Entity entityOf(const EntityOptions& options, Diagnostics& diagnostics) {
  EntityTags tags = entityTagsOf(options);
  quorvel::Entity negotiable = negotiableEntityOf(tags);
  for (const auto& tag : tags.preferences) {
    if (!negotiable.requestForm(tag)) {
      diagnostics.warn("the preference " + quoted(tag) + " has no registry form; skipped",
                       "preferences have no registry form");
    }
  }
  // The tags are moved only here, after the loop above has read the preferences.
  return Entity{std::move(tags), std::move(negotiable)};
}

MapEntity mapEntityOf(const EntityOptions& options, Diagnostics& diagnostics) {
  const EntityTags tags = entityTagsOf(options);
  MapEntity entity;
  for (const auto& tag : tags.available) {
    const q::LocaleString form = q::canonicalize(tag);
    // Warns only when a form exists and differs: "EN-nz", whose form is en_NZ, is reported, while
    // a tag with no form goes in without a warning.
    if (!form.empty() && form != tag) {
      diagnostics.warn(
          "the available tag " + quoted(tag) + " is taken as written; its registry form is " + form,
          "available tags are written other than their registry form");
    }
    entity.available.insert(tag);
  }
  if (tags.source) entity.available.insert(q::SOURCE);
  for (const auto& tag : tags.preferences) {
    const q::LocaleString form = servingForm(tag);
    if (form.empty()) {
      diagnostics.warn("the preference " + quoted(tag) + " has no registry form; skipped",
                       "preferences have no registry form");
      continue;
    }
    entity.preferences.push_back(form);
  }
  // Converted last, once both narrow containers are complete; a tag added to them later would be
  // absent from the wide copies.
  entity.wideAvailable = toWide(entity.available);
  entity.widePreferences = toWide(entity.preferences);
  return entity;
}

}  // namespace quorvel_tool
