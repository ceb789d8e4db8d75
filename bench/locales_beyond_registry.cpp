// Prints the table of docs/cli.md "Locales the registry lacks": from ICU's list of locales, the
// language-region locales the registry does not hold that are the main locale of their region
// (ICU's likely subtags of "und" with the region), grouped by language, with how the negotiation
// library serves a visitor asking for one of them on a site that has it. Everything printed is
// found here, from ICU and the libraries: run it again after a change of either.
// Usage: quorvel_locales_beyond_registry
#include <unicode/uloc.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "quorvel_negotiate.hpp"
#include "quorvelw400.h"

namespace {

namespace wide = quorvelw400;

struct Parts {
  std::string language, script, region, variant;
};

Parts partsOf(const char* id) {
  char language[16] = "", script[16] = "", region[16] = "", variant[64] = "";
  UErrorCode status = U_ZERO_ERROR;
  uloc_getLanguage(id, language, sizeof language, &status);
  uloc_getScript(id, script, sizeof script, &status);
  uloc_getCountry(id, region, sizeof region, &status);
  uloc_getVariant(id, variant, sizeof variant, &status);
  if (U_FAILURE(status)) return {};
  return {language, script, region, variant};
}

wide::LocaleString widen(const std::string& text) {
  return wide::LocaleString(text.begin(), text.end());
}

bool registryHolds(const std::string& tag) { return wide::isKnownLocale(widen(tag)); }
bool registryKnowsLanguage(const std::string& code) {
  const wide::LocaleString form = wide::canonicalize(widen(code));
  return !form.empty() && !wide::localeToLanguage(form).empty();
}

// What a visitor sending `header` is served on `site`: the tag and the rule.
std::string servedText(const quorvel::Entity& site, const std::string& header) {
  quorvel::Negotiation negotiation;
  const std::optional<quorvel::Answer> answer = negotiation.negotiate(site, header);
  if (!answer) return "nothing";
  return "`" + std::string(answer->tag) + "` (" +
         quorvel_rule_name(static_cast<quorvel_rule>(answer->rule)) + ")";
}

}  // namespace

int main() {
  // ICU's language-region locales: a language and a two-letter region, no variant; those
  // written with a script are counted again as the negotiation matches them, without it.
  std::set<std::string> plain, scriptFree;
  std::set<std::string> regions;
  for (int i = 0; i < uloc_countAvailable(); ++i) {
    const Parts parts = partsOf(uloc_getAvailable(i));
    if (parts.region.size() != 2 || !parts.variant.empty()) continue;
    const std::string tag = parts.language + "_" + parts.region;
    if (parts.script.empty()) plain.insert(tag);
    scriptFree.insert(tag);
    regions.insert(parts.region);
  }
  std::size_t held = 0;
  for (const std::string& tag : plain) held += registryHolds(tag) ? 1 : 0;
  std::size_t heldScriptFree = 0;
  for (const std::string& tag : scriptFree) heldScriptFree += registryHolds(tag) ? 1 : 0;
  std::printf(
      "ICU %s lists %zu language-region locales (%zu with those written with a script "
      "read without it); the registry holds %zu of them (%zu).\n\n",
      U_ICU_VERSION, plain.size(), scriptFree.size(), held, heldScriptFree);

  // The main locale of each region, when ICU lists it and the registry lacks it, by language.
  std::map<std::string, std::vector<std::string>> byLanguage;
  for (const std::string& region : regions) {
    char likely[64] = "";
    UErrorCode status = U_ZERO_ERROR;
    uloc_addLikelySubtags(("und_" + region).c_str(), likely, sizeof likely, &status);
    if (U_FAILURE(status)) continue;
    const Parts parts = partsOf(likely);
    const std::string tag = parts.language + "_" + parts.region;
    if (parts.region != region || scriptFree.count(tag) == 0 || registryHolds(tag)) continue;
    byLanguage[parts.language].push_back(tag);
  }

  std::printf(
      "| Language | Main locales of regions, which the registry lacks | `ll-RR,ll;q=0.9` "
      "is served | `ll-ZZ` is served | `ll-ZZ`, the registry's first tag of `ll` there "
      "too |\n|---|---|---|---|---|\n");
  std::vector<std::string> unknown;
  std::size_t unknownLanguages = 0;
  for (const auto& entry : byLanguage) {
    const std::string& language = entry.first;
    const std::vector<std::string>& tags = entry.second;
    if (!registryKnowsLanguage(language)) {
      unknown.insert(unknown.end(), tags.begin(), tags.end());
      ++unknownLanguages;
      continue;
    }
    // A site with the first of them and a registry locale of another language.
    const std::string other = language == "de" ? "en_US" : "de_DE";
    const quorvel::Entity site({tags.front(), other});
    const std::string region = tags.front().substr(tags.front().find('_') + 1);
    constexpr std::size_t kShown = 8;
    std::string list;
    for (std::size_t i = 0; i < tags.size() && i < kShown; ++i) {
      list += (list.empty() ? "`" : ", `") + tags[i] + "`";
    }
    if (tags.size() > kShown) list += " and " + std::to_string(tags.size() - kShown) + " more";
    // The same site with the registry's first tag of the language, which comes first.
    const wide::LocaleList* priority = wide::lookupPerLangPriorityList(widen(language));
    const std::string registered =
        priority == nullptr || priority->empty()
            ? language
            : std::string(priority->front().begin(), priority->front().end());
    const quorvel::Entity both({tags.front(), registered, other});
    std::printf("| %s | %s | %s | %s | %s |\n", language.c_str(), list.c_str(),
                servedText(site, language + "-" + region + "," + language + ";q=0.9").c_str(),
                servedText(site, language + "-ZZ").c_str(),
                servedText(both, language + "-ZZ").c_str());
  }
  if (!unknown.empty()) {
    const std::string& first = unknown.front();
    const std::string language = first.substr(0, first.find('_'));
    const quorvel::Entity site({first, "de_DE"});
    std::printf("| %zu languages the registry lacks | %zu locales (`%s`, ...) | %s | %s | - |\n",
                unknownLanguages, unknown.size(), first.c_str(),
                servedText(site, language + "-" + first.substr(first.find('_') + 1) + "," +
                                     language + ";q=0.9")
                    .c_str(),
                servedText(site, language + "-ZZ").c_str());
  }
  return 0;
}
