// Both families of the library behind one shape, so that a typed test runs the same ASCII rows
// through the wide and the narrow operations.
//
// Wide tags are built from ASCII text or from code unit values, never from u"" literals, so the
// tests compile unchanged where the wide code unit is wchar_t.
#ifndef QUORVEL_TESTS_SUPPORT_FAMILY_ADAPTERS_H
#define QUORVEL_TESTS_SUPPORT_FAMILY_ADAPTERS_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "quorvel400.h"
#include "quorvelw400.h"

namespace quorvel_test {

// A map written as ASCII: key, then the tags of its list in order.
using MapRows = std::vector<std::pair<std::string, std::vector<std::string>>>;

// A wide tag holding each byte of the ASCII text as one code unit.
inline quorvelw400::LocaleString wideText(const std::string& ascii) {
  quorvelw400::LocaleString result;
  for (char c : ascii) {
    result.push_back(static_cast<quorvelw400::LocaleChar>(static_cast<unsigned char>(c)));
  }
  return result;
}

// A wide tag made of the given code unit values.
inline quorvelw400::LocaleString wideUnits(std::initializer_list<unsigned> units) {
  quorvelw400::LocaleString result;
  for (unsigned unit : units) result.push_back(static_cast<quorvelw400::LocaleChar>(unit));
  return result;
}

// A narrow tag made of the given byte values.
inline std::string narrowBytes(std::initializer_list<unsigned> bytes) {
  std::string result;
  for (unsigned byte : bytes) result.push_back(static_cast<char>(static_cast<unsigned char>(byte)));
  return result;
}

// Readable ASCII form of a wide tag for failure messages; other code units as \uXXXX.
inline std::string describe(const quorvelw400::LocaleString& tag) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string result;
  for (quorvelw400::LocaleChar c : tag) {
    const unsigned unit = static_cast<unsigned>(c) & 0xFFFFu;
    if (unit >= 0x20 && unit < 0x7F) {
      result.push_back(static_cast<char>(unit));
    } else {
      result += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) result.push_back(kHex[(unit >> shift) & 0xF]);
    }
  }
  return result;
}

// Containers of a family built from ASCII tags. The family is incomplete while this base is
// instantiated, hence the deduced return types.
template <typename Family>
struct FamilyTypes {
  static auto list(const std::vector<std::string>& tags) {
    typename Family::List result;
    for (const std::string& tag : tags) result.push_back(Family::text(tag));
    return result;
  }
  static auto set(const std::vector<std::string>& tags) {
    typename Family::Set result;
    for (const std::string& tag : tags) result.insert(Family::text(tag));
    return result;
  }
  static auto map(const MapRows& rows) {
    typename Family::Map result;
    for (const auto& row : rows) result[Family::text(row.first)] = list(row.second);
    return result;
  }
  static auto listSet(const std::vector<std::vector<std::string>>& lists) {
    typename Family::ListSet result;
    for (const auto& tags : lists) result.insert(list(tags));
    return result;
  }
};

struct Wide : FamilyTypes<Wide> {
  using String = quorvelw400::LocaleString;
  using List = quorvelw400::LocaleList;
  using Set = quorvelw400::LocaleSet;
  using Map = quorvelw400::NormalizedLocaleMap;
  using ListSet = quorvelw400::LocaleListSet;

  // The largest code unit value a String holds.
  static constexpr unsigned kLargestUnit = 0xFFFF;

  static String text(const std::string& ascii) { return wideText(ascii); }
  // A tag of the given code unit values, each at most kLargestUnit.
  static String fromUnits(const std::vector<unsigned>& values) {
    String result;
    for (unsigned value : values) result.push_back(static_cast<quorvelw400::LocaleChar>(value));
    return result;
  }
  static const String& defaultKey() { return quorvelw400::DEFAULT; }
  static const String& source() { return quorvelw400::SOURCE; }

  static bool isKnownLocale(const String& tag) { return quorvelw400::isKnownLocale(tag); }
  static bool isKnownLanguage(const String& tag) { return quorvelw400::isKnownLanguage(tag); }
  static String lookupLanguageForLocale(const String& tag) {
    return quorvelw400::lookupLanguageForLocale(tag);
  }
  static const int* lookupPriorityOrdinal(const String& tag) {
    return quorvelw400::lookupPriorityOrdinal(tag);
  }
  // The priority list as a copy: empty when the language has none.
  static List priorityListCopy(const String& language) {
    const List* list = quorvelw400::lookupPerLangPriorityList(language);
    return list ? *list : List();
  }
  // Whether lookupPerLangPriorityList answers with a list (the wide one: a pointer, not null).
  static bool hasPriorityList(const String& language) {
    return quorvelw400::lookupPerLangPriorityList(language) != nullptr;
  }
  static String localeToLanguage(const String& tag) { return quorvelw400::localeToLanguage(tag); }
  static String canonicalize(const String& tag) { return quorvelw400::canonicalize(tag); }
  static String getFallbackWithinLanguage(const String& language, const Set& available) {
    return quorvelw400::getFallbackWithinLanguage(language, available);
  }
  static String getFallbackByLocale(const String& locale, const Set& available) {
    return quorvelw400::getFallbackByLocale(locale, available);
  }
  static String getFallbackByDominance(const Set& available) {
    return quorvelw400::getFallbackByDominance(available);
  }
  static String getFallbackForEntity(const String& requested, const List& preferences,
                                     const Set& firstSet, const Set& secondSet) {
    return quorvelw400::getFallbackForEntity(requested, preferences, firstSet, secondSet);
  }
  static Map normalizeLocales(const Set& available, const List& preferences) {
    return quorvelw400::normalizeLocales(available, preferences);
  }
  static List getLocaleFromNormalizedLocales(const String& requested, const Map& map) {
    return quorvelw400::getLocaleFromNormalizedLocales(requested, map);
  }
  static ListSet getLocalesFromNormalizedLocales(const Set& requested, const Map& map) {
    return quorvelw400::getLocalesFromNormalizedLocales(requested, map);
  }
  static Map combineNormalizedLocales(const Map& first, const Map& second) {
    return quorvelw400::combineNormalizedLocales(first, second);
  }
};

struct Narrow : FamilyTypes<Narrow> {
  using String = quorvel400::LocaleString;
  using List = quorvel400::LocaleList;
  using Set = quorvel400::LocaleSet;
  using Map = quorvel400::NormalizedLocaleMap;
  using ListSet = quorvel400::LocaleListSet;

  static constexpr unsigned kLargestUnit = 0xFF;

  static String text(const std::string& ascii) { return ascii; }
  static String fromUnits(const std::vector<unsigned>& values) {
    String result;
    for (unsigned value : values)
      result.push_back(static_cast<char>(static_cast<unsigned char>(value)));
    return result;
  }
  static const String& defaultKey() { return quorvel400::DEFAULT; }
  static const String& source() { return quorvel400::SOURCE; }

  static bool isKnownLocale(const String& tag) { return quorvel400::isKnownLocale(tag); }
  static bool isKnownLanguage(const String& tag) { return quorvel400::isKnownLanguage(tag); }
  static String lookupLanguageForLocale(const String& tag) {
    return quorvel400::lookupLanguageForLocale(tag);
  }
  static const int* lookupPriorityOrdinal(const String& tag) {
    return quorvel400::lookupPriorityOrdinal(tag);
  }
  static List priorityListCopy(const String& language) {
    return quorvel400::lookupPerLangPriorityList(language);
  }
  // The narrow one: a list that is not empty.
  static bool hasPriorityList(const String& language) {
    return !quorvel400::lookupPerLangPriorityList(language).empty();
  }
  static String localeToLanguage(const String& tag) { return quorvel400::localeToLanguage(tag); }
  static String canonicalize(const String& tag) { return quorvel400::canonicalize(tag); }
  static String getFallbackWithinLanguage(const String& language, const Set& available) {
    return quorvel400::getFallbackWithinLanguage(language, available);
  }
  static String getFallbackByLocale(const String& locale, const Set& available) {
    return quorvel400::getFallbackByLocale(locale, available);
  }
  static String getFallbackByDominance(const Set& available) {
    return quorvel400::getFallbackByDominance(available);
  }
  static String getFallbackForEntity(const String& requested, const List& preferences,
                                     const Set& firstSet, const Set& secondSet) {
    return quorvel400::getFallbackForEntity(requested, preferences, firstSet, secondSet);
  }
  static Map normalizeLocales(const Set& available, const List& preferences) {
    return quorvel400::normalizeLocales(available, preferences);
  }
  static List getLocaleFromNormalizedLocales(const String& requested, const Map& map) {
    return quorvel400::getLocaleFromNormalizedLocales(requested, map);
  }
  static ListSet getLocalesFromNormalizedLocales(const Set& requested, const Map& map) {
    return quorvel400::getLocalesFromNormalizedLocales(requested, map);
  }
  static Map combineNormalizedLocales(const Map& first, const Map& second) {
    return quorvel400::combineNormalizedLocales(first, second);
  }
};

using BothFamilies = ::testing::Types<Wide, Narrow>;

// Names the typed test instances "Wide" and "Narrow".
struct FamilyName {
  template <typename Family>
  static std::string GetName(int) {
    return std::is_same<Family, Wide>::value ? "Wide" : "Narrow";
  }
};

}  // namespace quorvel_test

#endif  // QUORVEL_TESTS_SUPPORT_FAMILY_ADAPTERS_H
