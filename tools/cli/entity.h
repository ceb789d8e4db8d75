// The entity a command answers for: the tags it is available in and its preferences, read once
// from the command line and converted once to the library's wide family.
#ifndef QUORVEL_TOOLS_ENTITY_H
#define QUORVEL_TOOLS_ENTITY_H

#include <string>

#include "cli/diagnostics.h"
#include "negotiation/width.h"
#include "quorvel400.h"

namespace quorvel_tool {

// The option values that describe an entity: two TAGS values and --source.
struct EntityOptions {
  std::string available;
  std::string prefer;
  bool source = false;
};

struct Entity {
  // The available tags as written (they are the entity's own names), with SOURCE for --source.
  quorvel400::LocaleSet available;
  // The preferences in registry form, in order; those without one are left out.
  quorvel400::LocaleList preferences;
  // Whether the entity has source content (--source).
  bool source = false;
  // The same two, in the wide family, for the work.
  wide::LocaleSet wideAvailable;
  wide::LocaleList widePreferences;
};

// Returns the registry form a request or preference is used in: SOURCE, the library's
// pseudo-locale for an entity's source content, stands for itself; any other tag is
// canonicalized (empty when it has no registry form).
quorvel400::LocaleString servingForm(const std::string& input);

// Returns the entity the options describe, reading @FILE values. Adds a warning for each
// available tag written other than its registry form and for each preference without one.
// Throws InputError when a tag list cannot be read or there is no available tag.
Entity entityOf(const EntityOptions& options, Diagnostics& diagnostics);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_ENTITY_H
