/*
 * Turns a language key into its English name by binary search over one static table. languageName
 * takes the table from languageNames and searches it with a byte-wise comparison of the keys, so
 * the rows must stay sorted in that order: a row out of place could make lookups miss it or its
 * neighbours without any error.
 */
#include "report/language_names.h"

#include <algorithm>

namespace quorvel_tool {

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid and later calls cost no construction.
const std::vector<std::pair<std::string, std::string>>& languageNames() {
  // One row for each language of the registry, in its key order. zh_CN and zh_TW are
  // languages of their own there, with the regions of each script in their priority lists.
  static const std::vector<std::pair<std::string, std::string>> names = {
      {"af", "Afrikaans"},
      {"ar", "Arabic"},
      {"az", "Azerbaijani"},
      {"be", "Belarusian"},
      {"bg", "Bulgarian"},
      {"bn", "Bengali"},
      {"bs", "Bosnian"},
      {"ca", "Catalan"},
      {"cs", "Czech"},
      {"cy", "Welsh"},
      {"da", "Danish"},
      {"de", "German"},
      {"el", "Greek"},
      {"en", "English"},
      {"es", "Spanish"},
      {"et", "Estonian"},
      {"eu", "Basque"},
      {"fa", "Persian"},
      {"fi", "Finnish"},
      {"fo", "Faroese"},
      {"fr", "French"},
      {"gl", "Galician"},
      {"gu", "Gujarati"},
      {"he", "Hebrew"},
      {"hi", "Hindi"},
      {"hr", "Croatian"},
      {"hu", "Hungarian"},
      {"hy", "Armenian"},
      {"id", "Indonesian"},
      {"is", "Icelandic"},
      {"it", "Italian"},
      {"ja", "Japanese"},
      {"ka", "Georgian"},
      {"kk", "Kazakh"},
      {"kn", "Kannada"},
      {"ko", "Korean"},
      {"kok", "Konkani"},
      {"lt", "Lithuanian"},
      {"lv", "Latvian"},
      {"mk", "Macedonian"},
      {"ml", "Malayalam"},
      {"mn", "Mongolian"},
      {"mr", "Marathi"},
      {"ms", "Malay"},
      {"mt", "Maltese"},
      {"nb", "Norwegian Bokm\u00e5l"},
      {"nl", "Dutch"},
      {"nn", "Norwegian Nynorsk"},
      {"no", "Norwegian"},
      {"pa", "Punjabi"},
      {"pl", "Polish"},
      {"pt", "Portuguese"},
      {"ro", "Romanian"},
      {"ru", "Russian"},
      {"se", "Northern Sami"},
      {"sk", "Slovak"},
      {"sl", "Slovenian"},
      {"sq", "Albanian"},
      {"sr", "Serbian"},
      {"sv", "Swedish"},
      {"sw", "Swahili"},
      {"syr", "Syriac"},
      {"ta", "Tamil"},
      {"te", "Telugu"},
      {"th", "Thai"},
      {"tn", "Tswana"},
      {"tr", "Turkish"},
      {"uk", "Ukrainian"},
      {"uz", "Uzbek"},
      {"vi", "Vietnamese"},
      {"xh", "Xhosa"},
      {"zh", "Chinese"},
      {"zh_CN", "Chinese (Simplified)"},
      {"zh_TW", "Chinese (Traditional)"},
      {"zu", "Zulu"},
  };
  return names;
}

// Keys match byte for byte, case and separator included: "zh_TW" gives "Chinese (Traditional)",
// while "zh-TW" comes back unchanged.
std::string languageName(const std::string& language) {
  const auto& names = languageNames();
  const auto found = std::lower_bound(names.begin(), names.end(), language,
                                      [](const std::pair<std::string, std::string>& row,
                                         const std::string& key) { return row.first < key; });
  // lower_bound gives the first row not below the key, which need not be the key's own: "en_IN"
  // lands on "es", so the keys are compared before the name is used. A key past "zu" gives end(),
  // which must be ruled out before the row is read.
  return found != names.end() && found->first == language ? found->second : language;
}

}  // namespace quorvel_tool
