/*
 * Supplies the tag sets and maps that benchmarks run on. The first request for registry tags walks
 * the library's lookups and keeps the result, from which the registered samples are then drawn.
 * Unregistered tags are generated instead and tested against the same lookups. A tag that breaks
 * its premise throws rather than being returned.
 */
#include "inputs.h"

#include <algorithm>
#include <stdexcept>

#include "cli/registry_walk.h"

namespace bench {

namespace {

RegistryTags findRegistryTags() {
  const quorvel_tool::RegistryTags<std::string> found = quorvel_tool::walkRegistry<std::string>(
      [](const std::string& tag) { return n::isKnownLanguage(tag); },
      [](const std::string& tag) { return n::lookupPerLangPriorityList(tag); },
      [](const std::string& tag) { return n::lookupLanguageForLocale(tag); });
  RegistryTags tags;
  for (const std::string& tag : found.tags) {
    if (n::lookupPriorityOrdinal(tag) == nullptr) throw std::logic_error("tag without ordinal");
    if (n::isKnownLocale(tag)) tags.locales.push_back(tag);
  }
  tags.languages.assign(found.languages.begin(), found.languages.end());
  tags.ordinalTags.assign(found.tags.begin(), found.tags.end());
  return tags;
}

}  // namespace

const RegistryTags& registryTags() {
  static const RegistryTags tags = findRegistryTags();
  return tags;
}

n::LocaleSet unregisteredTags(std::size_t count) {
  std::vector<std::string> candidates;
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) {
      const std::string language{a, b};
      if (n::isKnownLanguage(language)) continue;
      for (char c = 'A'; c <= 'Z'; ++c) {
        for (char d = 'A'; d <= 'Z'; ++d) candidates.push_back(language + '_' + c + d);
      }
    }
  }
  // Keeps the stride at 1 or more, so no index repeats: 6760 candidates and a count of 4 give a
  // stride of 1690 and the picks 0, 1690, 3380 and 5070.
  if (count > candidates.size()) throw std::invalid_argument("too many unregistered tags");
  n::LocaleSet tags;
  const double stride = static_cast<double>(candidates.size()) / static_cast<double>(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& tag = candidates[static_cast<std::size_t>(static_cast<double>(i) * stride)];
    if (n::isKnownLocale(tag)) throw std::logic_error("registered tag among the unregistered");
    // Candidates were built in alphabetical order, so the end is the fitting hint.
    tags.insert(tags.end(), tag);
  }
  return tags;
}

n::LocaleSet registeredLocales(std::size_t count) {
  const std::vector<std::string>& all = registryTags().locales;
  n::LocaleSet tags = exampleAvailable();
  // The loop below stops on the set's size, which duplicates don't raise, so an uncapped count
  // might never be reached.
  count = std::min(count, all.size());
  for (std::size_t i = 0; tags.size() < count; ++i) {
    tags.insert(all[(i * all.size()) / count % all.size()]);
    if (i > 4 * all.size()) tags.insert(all[i % all.size()]);
  }
  return tags;
}

n::NormalizedLocaleMap selfAnsweringMap(const n::LocaleSet& keys) {
  n::NormalizedLocaleMap map;
  // Needs at least one key, as DEFAULT answers with the first.
  map.emplace(n::DEFAULT, n::LocaleList{*keys.begin()});
  for (const std::string& key : keys) map.emplace(key, n::LocaleList{key});
  return map;
}

n::LocaleSet exampleAvailable() { return {"de_DE", "en_GB", "en_US", "fr_FR"}; }
n::LocaleList examplePreferences() { return {"fr_FR"}; }

}  // namespace bench
