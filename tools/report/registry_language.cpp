#include "report/registry_language.h"

#include <set>
#include <unordered_map>

#include "cli/registry_scan.h"
#include "quorvel400.h"
#include "report/own_tag.h"

namespace quorvel_tool {
namespace {

struct TagFacts {
  std::string language;           // localeToLanguage
  bool languageAlone = false;     // registered as a language and not as a locale
  std::set<std::string> members;  // for a language: itself and its priority list
};

// Every registry tag's facts, asked of the library once: the report classifies millions of
// outcomes, and the narrow family converts its arguments on every call.
class RegistryFacts {
 public:
  RegistryFacts() {
    for (const std::string& language : registeredLanguages()) {
      TagFacts& facts = facts_[language];
      facts.members.insert(language);
      for (const auto& tag : quorvel400::lookupPerLangPriorityList(language)) {
        facts.members.insert(tag);
        facts_[tag];
      }
    }
    for (auto& entry : facts_) {
      entry.second.language = quorvel400::localeToLanguage(entry.first);
      entry.second.languageAlone =
          quorvel400::isKnownLanguage(entry.first) && !quorvel400::isKnownLocale(entry.first);
    }
  }

  const TagFacts* find(const std::string& tag) const {
    const auto found = facts_.find(tag);
    return found == facts_.end() ? nullptr : &found->second;
  }

 private:
  std::unordered_map<std::string, TagFacts> facts_;
};

const RegistryFacts& registryFacts() {
  static const RegistryFacts facts;
  return facts;
}

// The language of a tag the registry lacks, as languageOf says.
std::string ownLanguageOf(const std::string& tag) {
  if (languageRegionForm(tag, false, false).empty()) return {};
  const std::string code = languageCodeOf(tag);
  // Each thread asks the library once per code (a code is 2 or 3 letters: a bounded table);
  // the report asks again for every pair of first choice and tag it has not met.
  thread_local std::unordered_map<std::string, std::string> languages;
  const auto known = languages.find(code);
  if (known != languages.end()) return known->second;
  const TagFacts* facts = registryFacts().find(quorvel400::canonicalize(code));
  return languages
      .emplace(code, facts != nullptr && !facts->language.empty() ? facts->language : code)
      .first->second;
}

}  // namespace

std::string languageOf(const std::string& tag) {
  if (tag == quorvel400::SOURCE) return {};
  const TagFacts* facts = registryFacts().find(tag);
  return facts == nullptr ? ownLanguageOf(tag) : facts->language;
}

bool servedInLanguage(const std::string& firstChoice, const std::string& served) {
  if (firstChoice.empty() || served.empty() || served == quorvel400::SOURCE) return false;
  if (sameFoldedTag(served, firstChoice)) return true;
  const RegistryFacts& registry = registryFacts();
  const TagFacts* wanted = registry.find(firstChoice);
  const TagFacts* given = registry.find(served);
  if (wanted == nullptr || given == nullptr) {
    const std::string language = languageOf(firstChoice);
    return !language.empty() && language == languageOf(served);
  }
  if (wanted->language.empty()) return false;
  if (given->language == wanted->language) return true;
  const TagFacts* language = registry.find(wanted->language);
  return language != nullptr && language->members.count(served) != 0;
}

bool servesFirstChoice(const std::string& firstChoice, const std::string& served) {
  if (firstChoice.empty()) return false;
  if (sameFoldedTag(served, firstChoice)) return true;
  const TagFacts* wanted = registryFacts().find(firstChoice);
  const bool languageAlone = wanted != nullptr ? wanted->languageAlone
                                               : languageRegionForm(firstChoice, false, false) ==
                                                     languageCodeOf(firstChoice);
  return languageAlone && servedInLanguage(firstChoice, served);
}

}  // namespace quorvel_tool
