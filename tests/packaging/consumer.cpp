// A program that uses the library as any application would, through its installed headers and
// one of the ways of linking it. It asks a few questions of both families and exits with 1 if an
// answer is wrong.
#include <quorvel400.h>
#include <quorvelw400.h>

#include <iostream>
#include <string>

namespace {

int failures = 0;

// A program's own objects may ask the library while the program starts: the registry must be
// built before them, whether the library is loaded or linked in.
const std::string kAnswerAtStart = quorvel400::canonicalize("EN-nz");

void check(bool ok, const char* what) {
  if (!ok) {
    std::cerr << "wrong answer: " << what << '\n';
    ++failures;
  }
}

quorvelw400::LocaleString wide(const std::string& ascii) {
  return quorvelw400::LocaleString(ascii.begin(), ascii.end());
}

}  // namespace

int main() {
  namespace n = quorvel400;
  namespace w = quorvelw400;

  check(n::canonicalize("EN-nz") == "en_NZ", "narrow canonicalize(\"EN-nz\")");
  check(kAnswerAtStart == "en_NZ", "narrow canonicalize(\"EN-nz\") while the program starts");
  check(n::lookupLanguageForLocale("zh_HK") == "zh_TW", "narrow lookupLanguageForLocale(zh_HK)");
  check(n::DEFAULT == "DEFAULT" && n::SOURCE == "SOURCE", "narrow constants");
  const n::NormalizedLocaleMap table =
      n::normalizeLocales({"de_DE", "en_GB", "en_US", "fr_FR"}, {"fr_FR"});
  check(n::getLocaleFromNormalizedLocales("en_NZ", table) == n::LocaleList{"en_US"},
        "narrow getLocaleFromNormalizedLocales(en_NZ)");

  check(w::isKnownLocale(wide("en_US")), "wide isKnownLocale(en_US)");
  check(!w::isKnownLocale(wide("en")), "wide isKnownLocale(en)");
  const int* ordinal = w::lookupPriorityOrdinal(wide("en_US"));
  check(ordinal != nullptr && *ordinal == 46, "wide lookupPriorityOrdinal(en_US)");
  check(ordinal == n::lookupPriorityOrdinal("en_US"), "one ordinal table for both families");
  const w::LocaleList* german = w::lookupPerLangPriorityList(wide("de"));
  check(german != nullptr && german->size() == 5 && german->front() == wide("de_DE"),
        "wide lookupPerLangPriorityList(de)");
  check(w::getFallbackByDominance({wide("fr_FR"), wide("de_DE")}) == wide("de_DE"),
        "wide getFallbackByDominance");
  check(w::DEFAULT == wide("DEFAULT"), "wide DEFAULT");

  if (failures != 0) return 1;
  std::cout << "consumer: all answers right\n";
  return 0;
}
