// The registry's languages as the report counts them: which language a visitor's first choice
// asks for, and whether a served tag is in it. A language is the registry's own
// (localeToLanguage), not the part before "_": visitors asking for "no" who are served nb_NO are
// served in their language (nb_NO stands in the priority list of no), and visitors asking for
// zh_CN who are served zh_TW are not (zh_CN and zh_TW are languages of their own).
#ifndef QUORVEL_TOOLS_REGISTRY_LANGUAGE_H
#define QUORVEL_TOOLS_REGISTRY_LANGUAGE_H

#include <string>

namespace quorvel_tool {

// Returns the registry language of a tag (localeToLanguage: a locale's language, a language
// itself), or an empty string for a tag the registry does not hold (a site's own tag, SOURCE).
const std::string& registryLanguageOf(const std::string& tag);

// Whether `served` is in the language of the first choice `firstChoice`: it is the first choice
// itself, or a tag of the first choice's registry language (its registry language is that
// language, or it stands in that language's priority list). False when either is empty, and for
// SOURCE, which is no language.
bool servedInLanguage(const std::string& firstChoice, const std::string& served);

// Whether `served` meets the first choice: it is the first choice, or the first choice is a
// language alone (registered as a language and not as a locale: "de", "no", "zh") and `served` is
// in it. A locale (fr_CH, and zh_CN, which is a locale and a language) is met only by itself.
bool servesFirstChoice(const std::string& firstChoice, const std::string& served);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REGISTRY_LANGUAGE_H
