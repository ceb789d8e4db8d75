// canonicalize in both families, beside ICU's canonicalization of the same text.
#include <unicode/locid.h>
#include <unicode/uloc.h>

#include "registration.h"

namespace bench {

namespace {

using TagRows = std::vector<std::tuple<std::string>>;

// The inputs of the canonicalization examples, in order.
const TagRows kTable = {{"en_US"}, {"EN-us"},      {"en_US.UTF-8"}, {"  de ch"}, {"kok-in"}, {"de"},
                        {"de_XX"}, {"sr_Latn_CS"}, {"iw_IL"},       {"in-id"},   {"IN"},     {"ji"},
                        {"xx_US"}, {"US"},         {"12"},          {""}};
// Loosely written tags that have a registry form, the README example's request among them.
const TagRows kLoose = {{"EN-us"}, {"EN-nz"},      {"en_US.UTF-8"}, {"  de ch"}, {"kok-in"},
                        {"de_XX"}, {"sr_Latn_CS"}, {"iw_IL"},       {"in-id"},   {"IN"}};
// Ordinary inputs by kind, several of each so that no single tag stands for its kind.
const std::vector<std::pair<std::string, TagRows>> kKinds = {
    // The language part is no registered code, so nothing is found.
    {"unregistered-language", {{"xx_US"}, {"qq_DE"}, {"abc_FR"}, {"zz"}, {"xy-GB"}}},
    // A POSIX locale name: the encoding after the dot is a third run.
    {"posix-encoding",
     {{"en_US.UTF-8"}, {"de_DE.ISO-8859-1"}, {"ja_JP.eucJP"}, {"pt_BR.utf8"}, {"ru_RU.KOI8-R"}}},
    // Leading dots, or a script in the place of the country.
    {"dotted-or-script",
     {{"..de.ch"}, {"sr_Latn_CS"}, {"zh_Hant_TW"}, {"..fr.be"}, {"az_Latn_AZ"}}},
    // A registered locale in other letter cases, with a hyphen.
    {"case-and-hyphen", {{"EN-nz"}, {"De-at"}, {"FR-ca"}, {"pt-BR"}, {"Es-mx"}}},
};

void addIcu(const std::string& input, const TagRows& rows) {
  addLoop(
      "ICU/uloc_canonicalize/" + input,
      [](const std::string& tag) {
        char buffer[ULOC_FULLNAME_CAPACITY];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uloc_canonicalize(tag.c_str(), buffer, sizeof buffer, &status);
        benchmark::DoNotOptimize(buffer);
        return U_SUCCESS(status) ? length : -1;
      },
      rows);
  addLoop(
      "ICU/createCanonical/" + input,
      [](const std::string& tag) { return icu::Locale::createCanonical(tag.c_str()); }, rows);
}

}  // namespace

void registerCanonicalizeBenchmarks() {
  addCase("canonicalize/table", &w::canonicalize, &n::canonicalize, kTable);
  addCase("canonicalize/loose", &w::canonicalize, &n::canonicalize, kLoose);
  addCase("canonicalize/en_US", &w::canonicalize, &n::canonicalize, std::string("en_US"));
  addIcu("table", kTable);
  addIcu("loose", kLoose);
  for (const auto& [kind, rows] : kKinds) {
    addCase("canonicalize/" + kind, &w::canonicalize, &n::canonicalize, rows);
    addIcu(kind, rows);
  }
}

}  // namespace bench
