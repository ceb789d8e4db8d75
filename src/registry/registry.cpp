// Construction of the registry at load: registration of the built-in rows, the Chinese and
// Norwegian adjustments, and the numbering of every tag.
#include "ascii.h"
#include "builtin_table.h"
#include "code_index.h"
#include "tables.h"

namespace quorvelw400 {
namespace detail {

void registerLocale(const LocaleString& locale, const LocaleString& language, bool primary) {
  RegistryTables::languageForLocale_[locale] = language;
  LocaleList& list = RegistryTables::perLangPriorityLists_[language];
  if (primary) {
    list.push_front(locale);
  } else {
    list.push_back(locale);
  }
}

namespace {

void appendAll(LocaleList& to, const LocaleList& from) {
  for (const LocaleString& tag : from) to.push_back(tag);
}

// Chinese: "zh" gathers both Chinese languages' locales, and each of them falls back to "zh".
void adjustChinese(PerLangPriorityListsTable& perLangPriorityLists) {
  const LocaleString zh = fromAscii("zh");
  LocaleList& zhList = perLangPriorityLists[zh];
  LocaleList& zhCnList = perLangPriorityLists[fromAscii("zh_CN")];
  LocaleList& zhTwList = perLangPriorityLists[fromAscii("zh_TW")];
  appendAll(zhList, zhCnList);
  appendAll(zhList, zhTwList);
  zhCnList.push_back(zh);
  zhTwList.push_back(zh);
}

// Norwegian: "no" and "no_NO" become the umbrella of Bokmål, and "nb" falls back to them.
void adjustNorwegian(LanguageForLocaleTable& languageForLocale,
                     PerLangPriorityListsTable& perLangPriorityLists) {
  const LocaleString no = fromAscii("no");
  const LocaleString noNo = fromAscii("no_NO");
  const LocaleString nb = fromAscii("nb");
  languageForLocale[noNo] = no;
  LocaleList& noList = perLangPriorityLists[no];
  LocaleList& nbList = perLangPriorityLists[nb];
  noList.push_back(noNo);
  noList.push_back(nb);
  appendAll(noList, nbList);
  nbList.push_back(no);
  nbList.push_back(noNo);
}

}  // namespace

void applyRegistryAdjustments() {
  adjustChinese(RegistryTables::perLangPriorityLists_);
  adjustNorwegian(RegistryTables::languageForLocale_, RegistryTables::perLangPriorityLists_);
}

void assignPriorityOrdinals() {
  int counter = 0;
  // A tag met more than once keeps the number of its last occurrence.
  PriorityOrdinalsTable& ordinals = RegistryTables::priorityOrdinals_;
  for (const auto& entry : RegistryTables::perLangPriorityLists_) {
    ordinals[entry.first] = counter++;
    for (const LocaleString& tag : entry.second) ordinals[tag] = counter++;
  }
}

void initLocaleRegistry() {
  for (std::size_t i = 0; i < kBuiltinLocaleCount; ++i) {
    const BuiltinLocaleRow& row = kBuiltinLocaleTable[i];
    registerLocale(fromAscii(row.locale), fromAscii(row.language), row.primary);
  }
  applyRegistryAdjustments();
  assignPriorityOrdinals();
  buildCodeIndex();
}

}  // namespace detail
}  // namespace quorvelw400
