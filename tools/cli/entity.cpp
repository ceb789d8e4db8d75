#include "cli/entity.h"

#include "input/tag_input.h"

namespace quorvel_tool {

namespace q = quorvel400;

q::LocaleString servingForm(const std::string& input) {
  return input == q::SOURCE ? q::SOURCE : q::canonicalize(input);
}

Entity entityOf(const EntityOptions& options, Diagnostics& diagnostics) {
  Entity entity;
  for (const auto& tag : readTags(options.available)) {
    const q::LocaleString form = q::canonicalize(tag);
    if (!form.empty() && form != tag) {
      diagnostics.warn(
          "the available tag " + quoted(tag) + " is taken as written; its registry form is " + form,
          "available tags are written other than their registry form");
    }
    entity.available.insert(tag);
  }
  if (entity.available.empty()) {
    const std::string file =
        options.available.empty() ? std::string() : " (" + quoted(options.available) + ")";
    throw InputError("--available is an empty list" + file + ": the entity needs at least one tag");
  }
  entity.source = options.source;
  if (options.source) entity.available.insert(q::SOURCE);
  for (const auto& tag : readTags(options.prefer)) {
    const q::LocaleString form = servingForm(tag);
    if (form.empty()) {
      diagnostics.warn("the preference " + quoted(tag) + " has no registry form; skipped",
                       "preferences have no registry form");
      continue;
    }
    entity.preferences.push_back(form);
  }
  entity.wideAvailable = toWide(entity.available);
  entity.widePreferences = toWide(entity.preferences);
  return entity;
}

}  // namespace quorvel_tool
