// No answer depends on the caller's C locale: with the process's locale set by setlocale() to
// a UTF-8 locale or to single-byte locales whose case mapping or letters differ from "C" on
// the very bytes tags are made of, every operation of both families answers as it does in "C".
//
// The test command generates the locales with localedef into a directory of its own and points
// LOCPATH at it; a locale that cannot be had is named in the skip message.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cwctype>
#include <ostream>
#include <string>
#include <vector>

#include "every_operation.h"

namespace {

// Tags whose answers a locale-dependent classification or case mapping would change: the
// legacy codes "in" and "iw" and a lone "I" in both cases (Turkish maps i to a dotted capital
// and I to a dotless small letter), and bytes 0x80 to 0xFF, which are letters in Latin-1 and
// Latin-5.
std::vector<stress::BothFamilies> localeSensitiveRows() {
  std::string high;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    high.push_back(static_cast<char>(byte));
    if (byte % 16 == 0) high.push_back('i');
  }
  std::vector<stress::BothFamilies> rows;
  for (const char* tag :
       {"IN", "in", "iw", "IW_il", "I", "i", "ji", "tr_TR", "TR-tr", "ID-id", "IT_it", "\xDDn",
        "\xFDw", "i\xFD_TR", "d\xE9_CH", "\xC4\xE9\xFF", "en\xA0US",
        "de\xDF"
        "AT"}) {
    rows.push_back(stress::argumentsFor(tag));
    rows.push_back(stress::argumentsFor(tag, stress::WideTag::kLatin1));
  }
  rows.push_back(stress::argumentsFor(high));
  rows.push_back(stress::argumentsFor(high, stress::WideTag::kLatin1));
  return rows;
}

std::vector<std::string> answers(const std::vector<stress::BothFamilies>& rows,
                                 std::vector<std::string>* names = nullptr) {
  std::vector<std::string> results;
  for (const stress::BothFamilies& row : rows) {
    for (const stress::Call& call : stress::everyOperation(row)) {
      results.push_back(call());
      if (names != nullptr) names->push_back(call.name);
    }
  }
  return results;
}

// Sets LC_ALL for the life of the object, then goes back to "C".
class ProcessLocale {
 public:
  explicit ProcessLocale(const char* name) : set_(std::setlocale(LC_ALL, name) != nullptr) {}
  ~ProcessLocale() { std::setlocale(LC_ALL, "C"); }
  ProcessLocale(const ProcessLocale&) = delete;
  ProcessLocale& operator=(const ProcessLocale&) = delete;
  bool isSet() const { return set_; }

 private:
  bool set_;
};

// The character through a volatile, so that the compiler cannot fold a classification or case
// mapping of a constant to its "C" answer (GCC does, for tolower).
int opaque(int c) {
  volatile int value = c;
  return value;
}

struct LocaleRow {
  const char* name;
  // Shows that the locale really differs from "C" where the test needs it to.
  bool (*differsFromC)();
};

const LocaleRow kLocales[] = {
    // UTF-8, with the Turkish mapping of i to U+0130 among the wide characters.
    {"tr_TR.UTF-8",
     [] { return MB_CUR_MAX > 1 && std::towupper(static_cast<wint_t>(opaque('i'))) == 0x130; }},
    // Latin-5: i upper-cases to 0xDD (dotted capital I), I lower-cases to 0xFD (dotless i).
    {"tr_TR.ISO-8859-9",
     [] { return std::toupper(opaque('i')) == 0xDD && std::tolower(opaque('I')) == 0xFD; }},
    // Latin-1: 0xE9 (e acute) is a letter and upper-cases to 0xC9.
    {"de_DE.ISO-8859-1",
     [] { return std::isalpha(opaque(0xE9)) != 0 && std::toupper(opaque(0xE9)) == 0xC9; }},
};

// Names the row in test names and messages.
void PrintTo(const LocaleRow& row, std::ostream* out) { *out << row.name; }

class CLocale : public ::testing::TestWithParam<LocaleRow> {};

TEST_P(CLocale, EveryOperationAnswersAsInTheCLocale) {
  const std::vector<stress::BothFamilies> rows = localeSensitiveRows();
  std::vector<std::string> names;
  std::vector<std::string> inC;
  {
    ProcessLocale c("C");
    ASSERT_TRUE(c.isSet());
    inC = answers(rows, &names);
  }

  // The build generates the locales into a directory of its own and ctest names it in LOCPATH;
  // without it every locale would be skipped and the test would prove nothing.
  const char* path = std::getenv("LOCPATH");
  ASSERT_NE(path, nullptr) << "LOCPATH is not set: run the test through ctest";
  ProcessLocale locale(GetParam().name);
  if (!locale.isSet()) {
    GTEST_SKIP() << "locale " << GetParam().name << " is not available (LOCPATH " << path << ")";
  }
  ASSERT_TRUE(GetParam().differsFromC()) << GetParam().name << " behaves like \"C\"";
  const std::vector<std::string> inLocale = answers(rows);
  ASSERT_EQ(inLocale.size(), inC.size());
  for (std::size_t i = 0; i < inC.size(); ++i) {
    EXPECT_EQ(inLocale[i], inC[i]) << names[i] << " (call " << i << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, CLocale, ::testing::ValuesIn(kLocales),
                         [](const ::testing::TestParamInfo<LocaleRow>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             name.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c
                                                                                         : '_');
                           }
                           return name;
                         });

}  // namespace
