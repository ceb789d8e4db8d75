// Everything the library constructs at load, in one translation unit.
//
// Within a translation unit, objects with static storage duration are initialized in the
// order of their definitions and destroyed in the reverse order, whatever the link order.
// Keeping all seven objects and the registry's construction here fixes that order: the wide
// DEFAULT, the narrow DEFAULT, the wide SOURCE, the narrow SOURCE, then the three empty tables,
// then initLocaleRegistry; unload destroys the seven in reverse.
#include "../registry/ascii.h"
#include "../registry/tables.h"
#include "quorvel400.h"
#include "quorvelw400.h"

const quorvelw400::LocaleString quorvelw400::DEFAULT = quorvelw400::detail::fromAscii("DEFAULT");
const quorvel400::LocaleString quorvel400::DEFAULT = "DEFAULT";
const quorvelw400::LocaleString quorvelw400::SOURCE = quorvelw400::detail::fromAscii("SOURCE");
const quorvel400::LocaleString quorvel400::SOURCE = "SOURCE";

namespace quorvelw400 {
namespace detail {

LanguageForLocaleTable RegistryTables::languageForLocale_;
PerLangPriorityListsTable RegistryTables::perLangPriorityLists_;
PriorityOrdinalsTable RegistryTables::priorityOrdinals_;

namespace {

// Runs initLocaleRegistry once the tables above exist; it owns nothing, so it registers no
// destruction of its own.
struct RegistryFiller {
  RegistryFiller() { initLocaleRegistry(); }
};
const RegistryFiller registryFiller;

}  // namespace

}  // namespace detail
}  // namespace quorvelw400
