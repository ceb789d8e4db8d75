// The inputs every benchmark draws on, written once in the narrow form; the wide benchmarks get
// them through the same width conversion the library uses.
#ifndef QUORVEL_BENCH_INPUTS_H
#define QUORVEL_BENCH_INPUTS_H

#include <cstddef>
#include <string>
#include <vector>

#include "quorvel400.h"

namespace bench {

namespace n = quorvel400;

// The registry's tags, found through its public queries (not read from its sources).
struct RegistryTags {
  std::vector<std::string> locales;      // keys of the locale-to-language table
  std::vector<std::string> languages;    // keys of the priority-list table
  std::vector<std::string> ordinalTags;  // keys of the ordinal table
};
const RegistryTags& registryTags();

// `count` distinct locale-shaped tags ("qa_BX") the registry holds neither as locale nor as
// language, nor their language part. Each fits a wide string's small buffer.
n::LocaleSet unregisteredTags(std::size_t count);

// `count` registered locales spread evenly over the registry, always holding the example's four.
n::LocaleSet registeredLocales(std::size_t count);

// A map of `count` keys besides DEFAULT, each answering with itself: the shape of a merged table
// that grew past what one entity's normalization gives.
n::NormalizedLocaleMap selfAnsweringMap(const n::LocaleSet& keys);

// The README's example entity: { de_DE, en_GB, en_US, fr_FR } with the preference fr_FR.
n::LocaleSet exampleAvailable();
n::LocaleList examplePreferences();

}  // namespace bench

#endif  // QUORVEL_BENCH_INPUTS_H
