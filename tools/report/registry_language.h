// The registry's languages as the report counts them: which language a visitor's first choice
// asks for, and whether a served tag is in it. A language is the registry's own
// (localeToLanguage), not the part before "_": visitors asking for "no" who are served nb_NO are
// served in their language (nb_NO stands in the priority list of no), and visitors asking for
// zh_CN who are served zh_TW are not (zh_CN and zh_TW are languages of their own). A tag the
// registry lacks (a site's own en_IN, a visitor's es-419) is in the language of its code: the
// registry's (en_IN is English, as en_GB is) or, for a code the registry does not know, the
// code itself (fil_PH is in fil).
#ifndef QUORVEL_TOOLS_REGISTRY_LANGUAGE_H
#define QUORVEL_TOOLS_REGISTRY_LANGUAGE_H

#include <string>

namespace quorvel_tool {

// Returns the language of a tag: for a registry tag its registry language (localeToLanguage: a
// locale's language, a language itself); for a tag the registry lacks that is a language with
// a region (languageRegionForm), the registry language its code stands for (en for en_IN, he
// for iw_XX) or else its code (fil for fil_PH). Empty for anything else (SOURCE, x-custom).
std::string languageOf(const std::string& tag);

// Whether `served` is in the language of the first choice `firstChoice`: it is the first choice
// itself (after folding case and "-" to "_"), or a tag of the first choice's registry language
// (its registry language is that language, or it stands in that language's priority list), or,
// where either is a tag the registry lacks, a tag of the same languageOf. False when either is
// empty, and for SOURCE, which is no language.
bool servedInLanguage(const std::string& firstChoice, const std::string& served);

// Whether `served` meets the first choice: it is the first choice, or the first choice is a
// language alone (registered as a language and not as a locale: "de", "no", "zh") and `served` is
// in it. A locale (fr_CH, and zh_CN, which is a locale and a language) is met only by itself; so
// is a language with a region the registry lacks (es_419), and a language code the registry
// lacks ("fil") is met by its tags (fil_PH).
bool servesFirstChoice(const std::string& firstChoice, const std::string& served);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REGISTRY_LANGUAGE_H
