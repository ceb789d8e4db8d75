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
}

}  // namespace bench
