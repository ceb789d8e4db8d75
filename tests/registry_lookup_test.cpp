// The registry's lookups (src/registry/lookup.h) against a walk of the tables themselves.
//
// This program links the library's objects instead of the shared library, so that the
// registry it reaches is the one its own load built, tables and index alike. The oracle is a
// linear walk of each table comparing keys for equality: neither the tables' ordered search
// nor the index. Every tag is asked twice, through the complete index and through the ordered
// search the lookups use until the index is complete.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "family_adapters.h"
#include "registry/code_index.h"
#include "registry/lookup.h"
#include "registry/tables.h"

namespace {

namespace d = quorvelw400::detail;
using quorvel_test::describe;
using quorvel_test::wideText;
using quorvel_test::wideUnits;
using quorvelw400::LocaleChar;
using quorvelw400::LocaleString;

// The address of the tag's value in the table, found by looking at every entry.
template <typename Table>
const typename Table::mapped_type* walk(const Table& table, const LocaleString& tag) {
  const typename Table::mapped_type* found = nullptr;
  for (const auto& entry : table) {
    if (entry.first == tag) found = &entry.second;
  }
  return found;
}

// Every key of the three tables, and tags one step away from a key: each unit changed in case,
// moved to a neighbouring value or lifted beyond ASCII with the same low seven bits; the key cut
// short and made longer, up to and past the eight units the index packs.
std::set<LocaleString> probeTags() {
  std::set<LocaleString> keys;
  for (const auto& entry : d::RegistryTables::languageForLocale()) keys.insert(entry.first);
  for (const auto& entry : d::RegistryTables::perLangPriorityLists()) keys.insert(entry.first);
  for (const auto& entry : d::RegistryTables::priorityOrdinals()) keys.insert(entry.first);

  std::set<LocaleString> tags = keys;
  for (const LocaleString& key : keys) {
    for (std::size_t i = 0; i < key.size(); ++i) {
      const unsigned unit = static_cast<unsigned>(key[i]);
      for (unsigned changed :
           {unit ^ 0x20u, unit + 1, unit - 1, unit | 0x80u, unit + 0x100u, unit + 0xFF00u}) {
        LocaleString tag = key;
        tag[i] = static_cast<LocaleChar>(changed & 0xFFFFu);
        tags.insert(tag);
      }
    }
    tags.insert(key.substr(0, key.size() - 1));
    tags.insert(key + wideText("_"));
    tags.insert(key + wideText("_US"));
    tags.insert(key + wideText("xxxx"));
    tags.insert(key + key);
    tags.insert(wideUnits({0}) + key);
    tags.insert(key + wideUnits({0}));
  }
  for (const char* ascii : {"", "DEFAULT", "SOURCE", "iw", "ji", "in", "yi", "EN_US", "en-US",
                            "abcdefgh", "abcdefghi", "zzzzzzzz", "a"}) {
    tags.insert(wideText(ascii));
  }
  return tags;
}

// Compares the three lookups with the walk for every probe tag; returns how many tags some
// table holds, so that a test can see that it reached the keys.
std::size_t compareWithWalk(const std::set<LocaleString>& tags) {
  std::size_t found = 0;
  for (const LocaleString& tag : tags) {
    SCOPED_TRACE(describe(tag));
    const auto* language = walk(d::RegistryTables::languageForLocale(), tag);
    const auto* priorities = walk(d::RegistryTables::perLangPriorityLists(), tag);
    const auto* ordinal = walk(d::RegistryTables::priorityOrdinals(), tag);
    EXPECT_EQ(d::findLanguageOfLocale(tag), language);
    EXPECT_EQ(d::findPriorityList(tag), priorities);
    EXPECT_EQ(d::findPriorityOrdinal(tag), ordinal);
    if (language || priorities || ordinal) ++found;
  }
  return found;
}

// Turns the index off for the life of the object: the lookups search the tables, as they do
// while the registry is being filled.
class WithoutIndex {
 public:
  WithoutIndex() : was_(d::codeIndexComplete) { d::codeIndexComplete = false; }
  ~WithoutIndex() { d::codeIndexComplete = was_; }
  WithoutIndex(const WithoutIndex&) = delete;
  WithoutIndex& operator=(const WithoutIndex&) = delete;

 private:
  bool was_;
};

TEST(RegistryLookupTest, TheIndexIsCompleteOnceTheLibraryIsLoaded) {
  EXPECT_TRUE(d::codeIndexComplete);
}

TEST(RegistryLookupTest, GivesThePointersAWalkOfTheTablesFinds) {
  const std::set<LocaleString> tags = probeTags();
  // 210 distinct keys: the 137 locales and the 75 languages, zh_CN and zh_TW being both.
  EXPECT_EQ(compareWithWalk(tags), 210u);
  WithoutIndex searchingTheTables;
  EXPECT_EQ(compareWithWalk(tags), 210u);
}

}  // namespace
