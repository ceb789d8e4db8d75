/*
 * Binds options that several commands share to variables the caller owns. CLI11 fills them while
 * it parses, after these functions have returned, so the variables must still be alive then.
 */
#include "cli/command_options.h"

namespace quorvel_tool {

const char* const kTagsHelp =
    "TAGS is a list of tags separated by commas or blanks (\"de_DE,en_GB\"), or @FILE to read "
    "them from FILE, one tag a line. Available tags are the site's own names: resolve and report "
    "take de-DE as the locale de_DE and answer with de-DE, normalize and lookup take it as "
    "written. Requests and preferences are canonicalized (\"EN-nz\" is en_NZ), and SOURCE "
    "stands for the entity's source content.";

void addJsonFlag(CLI::App& command, bool& json) {
  command.add_flag("--json", json, "Print one JSON document");
}

void addEntityOptions(CLI::App& command, EntityOptions& options) {
  command.add_option("--available", options.available, "The tags the entity is available in")
      ->type_name("TAGS")
      ->required();
  // Not required: when the option is left out, options.prefer keeps the value it had before
  // parsing.
  command.add_option("--prefer", options.prefer, "The entity's preferred fallback tags, in order")
      ->type_name("TAGS");
  command.add_flag("--source", options.source, "The entity has source content (adds SOURCE)");
}

}  // namespace quorvel_tool
