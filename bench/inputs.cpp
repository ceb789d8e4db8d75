#include "inputs.h"

#include <algorithm>
#include <stdexcept>

namespace bench {

namespace {

RegistryTags findRegistryTags() {
  RegistryTags tags;
  n::LocaleSet languages;
  // Every language key is a lower-case code of two or three letters, or one of the locales that
  // are languages too; the latter show up in the priority lists walked below.
  std::string code;
  for (int length = 2; length <= 3; ++length) {
    code.assign(length, 'a');
    for (;;) {
      if (n::isKnownLanguage(code)) languages.insert(code);
      int i = length - 1;
      while (i >= 0 && code[i] == 'z') code[i--] = 'a';
      if (i < 0) break;
      ++code[i];
    }
  }
  n::LocaleSet locales;
  n::LocaleSet ordinalTags;
  for (const std::string& language : n::LocaleSet(languages)) {
    ordinalTags.insert(language);
    for (const std::string& tag : n::lookupPerLangPriorityList(language)) {
      ordinalTags.insert(tag);
      if (n::isKnownLocale(tag)) locales.insert(tag);
      if (n::isKnownLanguage(tag)) languages.insert(tag);
    }
  }
  for (const std::string& tag : ordinalTags) {
    if (n::lookupPriorityOrdinal(tag) == nullptr) throw std::logic_error("tag without ordinal");
  }
  tags.locales.assign(locales.begin(), locales.end());
  tags.languages.assign(languages.begin(), languages.end());
  tags.ordinalTags.assign(ordinalTags.begin(), ordinalTags.end());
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
  if (count > candidates.size()) throw std::invalid_argument("too many unregistered tags");
  n::LocaleSet tags;
  const double stride = static_cast<double>(candidates.size()) / static_cast<double>(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& tag = candidates[static_cast<std::size_t>(static_cast<double>(i) * stride)];
    if (n::isKnownLocale(tag)) throw std::logic_error("registered tag among the unregistered");
    tags.insert(tags.end(), tag);
  }
  return tags;
}

n::LocaleSet registeredLocales(std::size_t count) {
  const std::vector<std::string>& all = registryTags().locales;
  n::LocaleSet tags = exampleAvailable();
  count = std::min(count, all.size());
  for (std::size_t i = 0; tags.size() < count; ++i) {
    tags.insert(all[(i * all.size()) / count % all.size()]);
    if (i > 4 * all.size()) tags.insert(all[i % all.size()]);
  }
  return tags;
}

n::NormalizedLocaleMap selfAnsweringMap(const n::LocaleSet& keys) {
  n::NormalizedLocaleMap map;
  map.emplace(n::DEFAULT, n::LocaleList{*keys.begin()});
  for (const std::string& key : keys) map.emplace(key, n::LocaleList{key});
  return map;
}

n::LocaleSet exampleAvailable() { return {"de_DE", "en_GB", "en_US", "fr_FR"}; }
n::LocaleList examplePreferences() { return {"fr_FR"}; }

}  // namespace bench
