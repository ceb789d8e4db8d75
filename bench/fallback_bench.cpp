// The selection rules and entity fallback in both families; ICU's LocaleMatcher, built once
// with the entity's locales and asked per request, does the nearest job.
#include <stdexcept>

#include "icu_peers.h"
#include "inputs.h"
#include "registration.h"

namespace bench {

namespace {

using SetRows = std::vector<std::tuple<n::LocaleSet>>;
using TagSetRows = std::vector<std::tuple<std::string, n::LocaleSet>>;
using EntityRows = std::vector<std::tuple<std::string, n::LocaleList, n::LocaleSet, n::LocaleSet>>;

// Each row pairs a request with the available set: the language itself beside a variant, variants
// alone, another language alone, and the unregistered xx.
const TagSetRows kWithinLanguageTable = {
    {"en", {"en", "en_GB"}}, {"en", {"en_AU", "en_GB"}}, {"en", {"de_DE"}}, {"xx", {"xx_YY"}}};
// The rows go from the exact tag being available, through other countries of the same language, to
// a request without a country and one spelled en-nz, which equals no tag of its set as written.
const TagSetRows kByLocaleTable = {{"en_NZ", {"en_NZ", "en_US"}},
                                   {"en_NZ", {"en_GB", "en_US"}},
                                   {"pt_PT", {"pt_BR"}},
                                   {"en", {"en_GB"}},
                                   {"en-nz", {"en_US"}}};
// The outer braces make the row, a tuple of one element, and the inner ones its set.
const SetRows kDominanceTable = {
    {{"fr_FR", "en_US", "de_CH"}}, {{"en_GB", "en_US"}}, {{"en", "en_US"}}, {{"SOURCE", "xx"}}};

// Most rows go through same, which puts one set in both places: en_NZ with {en_US, fr_FR} becomes
// (en_NZ, {}, {en_US, fr_FR}, {en_US, fr_FR}). Two rows are written out because their sets differ,
// so the order of the last two columns matters there.
EntityRows entityTable() {
  // The parameters have named types because a braced list such as {} gives an auto parameter
  // nothing to deduce from.
  auto same = [](const std::string& requested, const n::LocaleList& preferences,
                 const n::LocaleSet& set) {
    return std::make_tuple(requested, preferences, set, set);
  };
  return {same("en_NZ", {}, {"en_US", "fr_FR"}),
          same("it_IT", {"fr_CA", "de_DE"}, {"de_AT", "fr_FR"}),
          same("", {"de_CH"}, {"de_DE", "en_US"}),
          same("ja_JP", {}, {"SOURCE", "de_DE"}),
          same("ja_JP", {}, {"fr_FR", "de_DE"}),
          same("SOURCE", {"fr_FR"}, {"fr_FR", "de_DE"}),
          {"en_US", {}, {"en_US", "fr_FR"}, {"fr_FR", "SOURCE"}},
          {"ja_JP", {}, {"SOURCE", "de_DE"}, {"de_DE"}},
          same("xx", {"yy"}, {"zz"})};
}

// The entity's rows with both sets equal; W/…/same passes one object twice, as a caller with one
// set of available tags does, and is what the matcher is held against.
void addEntity(const std::string& input, const EntityRows& rows) {
  addCase("getFallbackForEntity/" + input, &w::getFallbackForEntity, &n::getFallbackForEntity,
          rows);
  std::vector<std::tuple<w::LocaleString, w::LocaleList, w::LocaleSet>> sameRows;
  // Widening happens here, before the loop is registered, so it stays out of the timed lambda.
  // Only the first set of a row is kept: the table's en_US row runs with {en_US, fr_FR} twice and
  // its {fr_FR, SOURCE} is dropped.
  for (const auto& row : widenRows(rows)) {
    sameRows.emplace_back(std::get<0>(row), std::get<1>(row), std::get<2>(row));
  }
  addLoop(
      "W/getFallbackForEntity/" + input + "/same",
      [](const w::LocaleString& requested, const w::LocaleList& preferences,
         const w::LocaleSet& available) {
        return w::getFallbackForEntity(requested, preferences, available, available);
      },
      std::move(sameRows));
}

// Both set columns get equal copies of available, so addEntity loses nothing when it keeps only
// the first.
EntityRows requestRows(const std::vector<std::string>& requests, const n::LocaleSet& available,
                       const n::LocaleList& preferences) {
  EntityRows rows;
  for (const std::string& request : requests) {
    rows.emplace_back(request, preferences, available, available);
  }
  return rows;
}

}  // namespace

// The normalized map benchmarks pass this function itself to addLoop, so work added here counts in
// the ICU/buildMatcher figures. The result is a shared_ptr because a LocaleMatcher can be moved
// but not copied, and several rows may hold the same one.
std::shared_ptr<const icu::LocaleMatcher> buildMatcher(const std::vector<icu::Locale>& supported,
                                                       const icu::Locale& defaultLocale) {
  icu::LocaleMatcher::Builder builder;
  for (const icu::Locale& locale : supported) builder.addSupportedLocale(locale);
  builder.setDefaultLocale(&defaultLocale);
  // ICU calls return early on a status that already holds a failure, so it has to start as
  // U_ZERO_ERROR. The builder keeps errors from the calls above and reports them in build, so one
  // check covers them all.
  UErrorCode status = U_ZERO_ERROR;
  auto matcher = std::make_shared<const icu::LocaleMatcher>(builder.build(status));
  if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
  return matcher;
}

std::vector<icu::Locale> icuLocales(const n::LocaleSet& tags) {
  std::vector<icu::Locale> locales;
  for (const std::string& tag : tags) locales.emplace_back(tag.c_str());
  return locales;
}

// ICU's matcher of each entity, asked each of the entity's requests; a row pairs a matcher with
// a request.
using EntityRequests = std::vector<std::pair<n::LocaleSet, std::vector<std::string>>>;

// Builds one matcher per entity outside the timed lambda and lets the entity's rows share it:
// three dominance entities with one request each give three matchers and three rows, while a set
// asked all of kRequests gives one matcher and a row per request.
void addBestMatch(const std::string& input, const EntityRequests& entities) {
  std::vector<std::tuple<std::shared_ptr<const icu::LocaleMatcher>, std::string>> rows;
  for (const auto& [available, requests] : entities) {
    // The default is fr_FR whether or not the entity's set holds it; the es_ES entity of
    // kDominanceEntities does not.
    auto matcher = buildMatcher(icuLocales(available), icu::Locale("fr_FR"));
    for (const std::string& request : requests) rows.emplace_back(matcher, request);
  }
  addLoop(
      "ICU/getBestMatch/" + input,
      [](const std::shared_ptr<const icu::LocaleMatcher>& matcher, const std::string& request) {
        // A caller holding strings builds the locale for every request.
        const icu::Locale desired(request.c_str());
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale* best = matcher->getBestMatch(desired, status);
        // The returned locale belongs to the matcher, which the row's shared_ptr keeps alive.
        return U_SUCCESS(status) ? best : nullptr;
      },
      std::move(rows));
}

// Entities of four tags asked for nothing, with no preferences: the answer comes from dominance.
const std::vector<n::LocaleSet> kDominanceEntities = {{"de_DE", "en_GB", "en_US", "fr_FR"},
                                                      {"fr_FR", "it_IT", "ja_JP", "pt_BR"},
                                                      {"es_ES", "es_MX", "nl_NL", "sv_SE"}};

void registerFallbackBenchmarks() {
  addCase("getFallbackWithinLanguage/table", &w::getFallbackWithinLanguage,
          &n::getFallbackWithinLanguage, kWithinLanguageTable);
  addCase("getFallbackByLocale/table", &w::getFallbackByLocale, &n::getFallbackByLocale,
          kByLocaleTable);
  addCase("getFallbackByDominance/table", &w::getFallbackByDominance, &n::getFallbackByDominance,
          kDominanceTable);
  addEntity("table", entityTable());

  const n::LocaleList preferences = examplePreferences();
  // registeredLocales starts from the example's four tags, so en_GB and en_US are available at
  // each size and only the number of other tags grows.
  const std::vector<std::pair<std::string, n::LocaleSet>> sets = {
      {"set4", exampleAvailable()},
      {"set20", registeredLocales(20)},
      {"set137", registeredLocales(137)}};
  for (const auto& [input, available] : sets) {
    addCase("getFallbackWithinLanguage/" + input, &w::getFallbackWithinLanguage,
            &n::getFallbackWithinLanguage, std::string("en"), available);
    addCase("getFallbackByLocale/" + input, &w::getFallbackByLocale, &n::getFallbackByLocale,
            std::string("en_NZ"), available);
    addCase("getFallbackByDominance/" + input, &w::getFallbackByDominance,
            &n::getFallbackByDominance, available);
  }
  // The README example's request on its entity, then several requests on larger entities.
  addEntity("example", requestRows({"en_NZ"}, exampleAvailable(), preferences));
  addBestMatch("example", {{exampleAvailable(), {"en_NZ"}}});
  for (std::size_t size : {20, 137}) {
    const std::string input = "set" + std::to_string(size);
    addEntity(input, requestRows(kRequests, registeredLocales(size), preferences));
    addBestMatch(input, {{registeredLocales(size), kRequests}});
  }
  // The two lists are filled in step, so that the library and the matcher are asked about the same
  // entities.
  EntityRows dominanceRows;
  EntityRequests dominanceRequests;
  for (const n::LocaleSet& available : kDominanceEntities) {
    dominanceRows.emplace_back("", n::LocaleList(), available, available);
    dominanceRequests.push_back({available, {""}});
  }
  addEntity("dominance", dominanceRows);
  addBestMatch("dominance", dominanceRequests);

  // The language part of these tags is unknown to the registry, so a larger size adds no
  // registered locale.
  for (std::size_t size : kScalingSizes) {
    const std::string input = "unregistered:" + std::to_string(size);
    const n::LocaleSet available = unregisteredTags(size);
    addCase("getFallbackByDominance/" + input, &w::getFallbackByDominance,
            &n::getFallbackByDominance, available);
    addEntity(input, requestRows({"ja_JP"}, available, {}));
  }
}

}  // namespace bench
