// Normalized maps in both families: building, reading back and merging. Building stands beside
// the build of ICU's matcher for the same locales, reading beside a request to that matcher.
#include "icu_peers.h"
#include "inputs.h"
#include "registration.h"

namespace bench {

namespace {

using NormalizeRows = std::vector<std::tuple<n::LocaleSet, n::LocaleList>>;
using LookupRows = std::vector<std::tuple<std::string, n::NormalizedLocaleMap>>;
using MapPairRows = std::vector<std::tuple<n::NormalizedLocaleMap, n::NormalizedLocaleMap>>;

const NormalizeRows kNormalizeTable = {{{"de_DE", "en_GB", "en_US", "fr_FR"}, {"fr_FR"}},
                                       {{"de_DE", "en_GB", "en_US", "fr_FR"}, {}},
                                       {{"en_GB", "en_US", "fr_CA"}, {"de_DE", "fr_FR"}},
                                       {{"SOURCE", "de_DE", "en_GB"}, {"ja_JP"}},
                                       {{"fr_CA", "fr_FR"}, {"fr_CA"}},
                                       {{"en", "en_GB"}, {}},
                                       {{"xx_YY"}, {}},
                                       {{"xx_YY"}, {"xx_YY"}}};

// The worked examples' maps A and B.
n::NormalizedLocaleMap mapA() { return n::normalizeLocales(exampleAvailable(), {"fr_FR"}); }
n::NormalizedLocaleMap mapB() {
  return n::normalizeLocales({"en_US", "fr_CA", "fr_FR"}, {"fr_FR"});
}

// A map of 137 keys: DEFAULT and 136 registered locales answering with themselves.
n::NormalizedLocaleMap map137() { return selfAnsweringMap(registeredLocales(136)); }

LookupRows lookupRows(const std::vector<std::string>& tags, const n::NormalizedLocaleMap& map) {
  LookupRows rows;
  for (const std::string& tag : tags) rows.emplace_back(tag, map);
  return rows;
}

void addBuildMatcher(const std::string& input, const n::LocaleSet& available) {
  // The locales are made once, outside the loop: only the build is timed.
  std::vector<std::tuple<std::vector<icu::Locale>, icu::Locale>> rows;
  rows.emplace_back(icuLocales(available), icu::Locale("fr_FR"));
  addLoop("ICU/buildMatcher/" + input, &buildMatcher, std::move(rows));
}

template <typename Map, typename Combine>
Map combineChain(const std::vector<Map>& maps, Combine combine) {
  Map result = maps.front();
  for (std::size_t i = 1; i < maps.size(); ++i) result = combine(result, maps[i]);
  return result;
}

// A merge chain folds `length` entities' maps left to right; C/ holds the conversions of every
// step of the narrow chain.
void addChain(std::size_t length) {
  const std::vector<std::string>& locales = registryTags().locales;
  std::vector<n::NormalizedLocaleMap> maps;
  for (std::size_t i = 0; i < length; ++i) {
    n::LocaleSet available;
    for (std::size_t j = 0; j < 20; ++j)
      available.insert(locales[(i * 7 + j * 5) % locales.size()]);
    maps.push_back(n::normalizeLocales(available, {}));
  }
  std::vector<w::NormalizedLocaleMap> wideMaps;
  for (const auto& map : maps) wideMaps.push_back(toWide(map));
  // Each step's accumulated narrow map going in and wide result coming out.
  std::vector<n::NormalizedLocaleMap> narrowIn{maps.front()};
  std::vector<w::NormalizedLocaleMap> wideOut;
  for (std::size_t i = 1; i < length; ++i) {
    wideOut.push_back(w::combineNormalizedLocales(toWide(narrowIn.back()), wideMaps[i]));
    narrowIn.push_back(toNarrow(wideOut.back()));
  }

  const std::string name = "combineNormalizedLocales/chain:" + std::to_string(length);
  addLoop(
      "W/" + name,
      [](const std::vector<w::NormalizedLocaleMap>& all) {
        return combineChain(all, &w::combineNormalizedLocales);
      },
      std::vector<std::tuple<std::vector<w::NormalizedLocaleMap>>>{{wideMaps}});
  addLoop(
      "N/" + name,
      [](const std::vector<n::NormalizedLocaleMap>& all) {
        return combineChain(all, &n::combineNormalizedLocales);
      },
      std::vector<std::tuple<std::vector<n::NormalizedLocaleMap>>>{{maps}});
  addLoop(
      "C/" + name,
      [](const std::vector<n::NormalizedLocaleMap>& all,
         const std::vector<n::NormalizedLocaleMap>& in,
         const std::vector<w::NormalizedLocaleMap>& out) {
        std::size_t keys = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
          keys += toWide(in[i]).size() + toWide(all[i + 1]).size() + toNarrow(out[i]).size();
        }
        return keys;
      },
      std::vector<
          std::tuple<std::vector<n::NormalizedLocaleMap>, std::vector<n::NormalizedLocaleMap>,
                     std::vector<w::NormalizedLocaleMap>>>{{maps, narrowIn, wideOut}});
}

}  // namespace

void registerNormalizedMapBenchmarks() {
  const n::LocaleList preferences = examplePreferences();
  addCase("normalizeLocales/table", &w::normalizeLocales, &n::normalizeLocales, kNormalizeTable);
  const std::vector<std::pair<std::string, n::LocaleSet>> sets = {
      {"example", exampleAvailable()},
      {"set20", registeredLocales(20)},
      {"set137", registeredLocales(137)}};
  for (const auto& [input, available] : sets) {
    addCase("normalizeLocales/" + input, &w::normalizeLocales, &n::normalizeLocales, available,
            preferences);
    addBuildMatcher(input, available);
  }

  addCase("getLocaleFromNormalizedLocales/table", &w::getLocaleFromNormalizedLocales,
          &n::getLocaleFromNormalizedLocales,
          lookupRows({"en_GB", "en_AU", "en_US", "de", "fr_CA", "ja_JP", "DEFAULT"}, mapA()));
  addCase("getLocaleFromNormalizedLocales/example", &w::getLocaleFromNormalizedLocales,
          &n::getLocaleFromNormalizedLocales, lookupRows({"en_NZ"}, mapA()));
  for (const auto& [input, available] : sets) {
    if (input == "example") continue;
    addCase("getLocaleFromNormalizedLocales/" + input, &w::getLocaleFromNormalizedLocales,
            &n::getLocaleFromNormalizedLocales,
            lookupRows(kRequests, n::normalizeLocales(available, preferences)));
  }
  addCase("getLocaleFromNormalizedLocales/map137", &w::getLocaleFromNormalizedLocales,
          &n::getLocaleFromNormalizedLocales, lookupRows(kRequests, map137()));

  // The documented set queries: on the merge of A with B, and on A.
  addCase("getLocalesFromNormalizedLocales/table", &w::getLocalesFromNormalizedLocales,
          &n::getLocalesFromNormalizedLocales,
          std::vector<std::tuple<n::LocaleSet, n::NormalizedLocaleMap>>{
              {{"en_AU", "en_GB", "fr_CA", "ja_JP"}, n::combineNormalizedLocales(mapA(), mapB())},
              {{"en_AU", "en_US", "ja_JP"}, mapA()}});
  for (const auto& [input, requested] : sets) {
    addCase("getLocalesFromNormalizedLocales/" + input + "-map4",
            &w::getLocalesFromNormalizedLocales, &n::getLocalesFromNormalizedLocales, requested,
            mapA());
    addCase("getLocalesFromNormalizedLocales/" + input + "-map137",
            &w::getLocalesFromNormalizedLocales, &n::getLocalesFromNormalizedLocales, requested,
            map137());
  }

  addCase("combineNormalizedLocales/table", &w::combineNormalizedLocales,
          &n::combineNormalizedLocales, MapPairRows{{mapA(), mapB()}, {mapB(), mapA()}});
  addCase("combineNormalizedLocales/map137", &w::combineNormalizedLocales,
          &n::combineNormalizedLocales, map137(),
          n::normalizeLocales(registeredLocales(137), preferences));
  for (std::size_t length : {2, 5, 10, 20, 50, 100}) addChain(length);

  // Every request answered by one entry: a DEFAULT list of `size` tags, asked `size` tags that
  // have no key of their own, so the work is requested tags times list length unless a repeated
  // entry costs nothing.
  for (std::size_t size : {1000, 3000, 10000}) {
    const n::LocaleSet tags = unregisteredTags(size);
    const n::NormalizedLocaleMap map = {{n::DEFAULT, n::LocaleList(tags.begin(), tags.end())}};
    addCase("getLocalesFromNormalizedLocales/one-answer:" + std::to_string(size),
            &w::getLocalesFromNormalizedLocales, &n::getLocalesFromNormalizedLocales, tags, map);
  }

  for (std::size_t size : kScalingSizes) {
    const std::string input = "unregistered:" + std::to_string(size);
    const n::LocaleSet tags = unregisteredTags(size);
    addCase("normalizeLocales/" + input, &w::normalizeLocales, &n::normalizeLocales, tags,
            n::LocaleList{*tags.begin()});
    const n::NormalizedLocaleMap map = selfAnsweringMap(tags);
    // One request on a large map: what a hot path pays in each family.
    addCase("getLocaleFromNormalizedLocales/" + input, &w::getLocaleFromNormalizedLocales,
            &n::getLocaleFromNormalizedLocales, lookupRows({"ja_JP"}, map));
    addCase("getLocalesFromNormalizedLocales/" + input, &w::getLocalesFromNormalizedLocales,
            &n::getLocalesFromNormalizedLocales, tags, map);
    addCase("combineNormalizedLocales/" + input, &w::combineNormalizedLocales,
            &n::combineNormalizedLocales, map, map);
  }
}

}  // namespace bench
