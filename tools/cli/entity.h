// The entity a command answers for, read once from the command line: the tags it is available
// in, its preferences and whether it has source content. `resolve` and `report` negotiate on the
// negotiation library's entity built from them; `normalize` and `lookup` ask the library's own
// map operations about the same tags, converted once to its wide family.
#ifndef QUORVEL_TOOLS_ENTITY_H
#define QUORVEL_TOOLS_ENTITY_H

#include <string>
#include <vector>

#include "cli/diagnostics.h"
#include "cli/width.h"
#include "quorvel400.h"
#include "quorvel_negotiate.hpp"

namespace quorvel_tool {

// The option values that describe an entity: two TAGS values and --source.
struct EntityOptions {
  std::string available;
  std::string prefer;
  bool source = false;
};

// The entity's tags as the options give them, @FILE values read.
struct EntityTags {
  std::vector<std::string> available;    // as written, in the order given
  std::vector<std::string> preferences;  // as written, in order
  bool source = false;                   // --source
};

// The entity `resolve` and `report` negotiate for.
struct Entity {
  EntityTags tags;
  // Takes the available tags in the site's spelling and answers in it.
  quorvel::Entity negotiable;
};

// The entity `normalize` and `lookup` ask the library's map operations about.
struct MapEntity {
  // The available tags as written (they are the entity's own names), with SOURCE for --source.
  quorvel400::LocaleSet available;
  // The preferences in registry form, in order; those without one are left out.
  quorvel400::LocaleList preferences;
  // The same two, in the wide family, for the work.
  wide::LocaleSet wideAvailable;
  wide::LocaleList widePreferences;
};

// Returns the registry form a tag is looked up in: SOURCE, the library's pseudo-locale for an
// entity's source content, stands for itself; any other tag is canonicalized (empty when it has
// no registry form).
quorvel400::LocaleString servingForm(const std::string& input);

// Returns the tags the options give. Throws InputError when a tag list cannot be read or there
// is no available tag.
EntityTags entityTagsOf(const EntityOptions& options);

// Returns the negotiation library's entity for `tags`, with `addedTag` among the available tags
// when it is not empty. Throws InputError with the library's message when two available tags
// mean the same locale.
quorvel::Entity negotiableEntityOf(const EntityTags& tags, const std::string& addedTag = {});

// Returns the entity the options describe, for negotiation. Adds a warning for each preference
// that the entity takes in no form.
Entity entityOf(const EntityOptions& options, Diagnostics& diagnostics);

// Returns the entity the options describe, for the map operations. Adds a warning for each
// available tag written other than its registry form and for each preference without one.
MapEntity mapEntityOf(const EntityOptions& options, Diagnostics& diagnostics);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_ENTITY_H
