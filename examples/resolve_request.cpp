// A narrow caller serves a user who asked for "EN-nz" from an entity available in four locales.
#include <iostream>

#include "quorvel400.h"

// Builds a lookup table from the available tags and the preference list, reads the answer for the
// canonicalized request out of it, then prints the table and the first tag of that answer.
int main() {
  namespace q = quorvel400;
  const q::LocaleSet available = {"de_DE", "en_GB", "en_US", "fr_FR"};
  const q::LocaleList preferences = {"fr_FR"};
  const q::LocaleString request = "EN-nz";

  const q::LocaleString tag = q::canonicalize(request);
  const q::NormalizedLocaleMap table = q::normalizeLocales(available, preferences);
  const q::LocaleList served = q::getLocaleFromNormalizedLocales(tag, table);

  std::cout << "request " << request << " (registry form " << tag << ")\n";
  for (const auto& entry : table) {
    std::cout << "  " << entry.first << " ->";
    for (const auto& locale : entry.second) std::cout << ' ' << locale;
    std::cout << '\n';
  }
  // An empty answer has to leave here with status 1, since front() on an empty list is undefined.
  if (served.empty()) {
    std::cout << "no locale serves it\n";
    return 1;
  }
  std::cout << "served " << served.front() << '\n';
  return 0;
}
