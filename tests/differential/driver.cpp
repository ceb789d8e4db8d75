// Prints the answer of every operation of both families to a long, fixed sequence of calls, so
// that two builds of the library can be compared byte for byte (compare-revisions beside this
// file). Nothing here judges an answer: a difference between two builds is the finding.
//
// The calls, in order:
//   1. every code of two and three lower-case letters and every two-letter code with every
//      upper-case region (the space the registry's tags live in), each asked of the seven
//      single-tag operations of both families;
//   2. fixed edge cases (empty, DEFAULT and SOURCE, legacy codes, long and non-ASCII tags), asked
//      of the seven single-tag operations and of the rules over fixed sets;
//   3. seeded random rounds, each asking all 15 operations of both families on random tags,
//      sets, lists and maps drawn from registry tags, loosely written ones and noise.
// Pointers are printed as the value they point to and the order in which the run first met
// them (#1, #2, ...), which is the same in two runs exactly when the pointer identities are.
//
// Usage: quorvel_differential [--seed N] [--rounds N] [--no-scan]
// The answers go to standard output; the number of calls to standard error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "family_adapters.h"
#include "quorvel400.h"
#include "quorvelw400.h"

namespace {

namespace n = quorvel400;
namespace w = quorvelw400;

// A tag as code unit values: the wide family gets them as they are, the narrow one their low
// bytes, so both families see related inputs.
using Units = std::vector<unsigned>;

w::LocaleString wideOf(const Units& units) {
  w::LocaleString text;
  for (unsigned unit : units) text.push_back(static_cast<w::LocaleChar>(unit));
  return text;
}
n::LocaleString narrowOf(const Units& units) {
  n::LocaleString text;
  for (unsigned unit : units) text.push_back(static_cast<char>(unit & 0xFFu));
  return text;
}
Units unitsOf(const std::string& ascii) {
  Units units;
  for (unsigned char c : ascii) units.push_back(c);
  return units;
}
Units unitsOf(const w::LocaleString& text) {
  Units units;
  for (w::LocaleChar c : text) units.push_back(static_cast<unsigned>(c) & 0xFFFFu);
  return units;
}

// The output, with every code unit visible.
class Printer {
 public:
  void text(const char* s) { out_ += s; }
  void put(const w::LocaleString& s) {
    out_ += '"';
    for (w::LocaleChar c : s) unit(static_cast<unsigned>(c) & 0xFFFFu);
    out_ += '"';
  }
  void put(const n::LocaleString& s) {
    out_ += "b\"";
    for (unsigned char c : s) unit(c);
    out_ += '"';
  }
  void put(bool b) { out_ += b ? "1" : "0"; }
  void put(const int* ordinal) {
    if (ordinal == nullptr) {
      out_ += "null";
      return;
    }
    out_ += std::to_string(*ordinal);
    identity(ordinal);
  }
  void put(const w::LocaleList* list) {
    if (list == nullptr) {
      out_ += "null";
      return;
    }
    put(*list);
    identity(list);
  }
  template <typename T>
  void put(const std::list<T>& items) {
    sequence('[', items, ']');
  }
  template <typename T>
  void put(const std::set<T>& items) {
    sequence('{', items, '}');
  }
  template <typename K, typename V>
  void put(const std::map<K, V>& map) {
    out_ += '<';
    for (const auto& entry : map) {
      put(entry.first);
      out_ += ':';
      put(entry.second);
      out_ += ' ';
    }
    out_ += '>';
  }

  void endLine() {
    out_ += '\n';
    if (out_.size() > (1u << 16)) flush();
  }
  void flush() {
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    out_.clear();
  }

 private:
  void unit(unsigned u) {
    if (u >= 0x21 && u < 0x7F && u != '"' && u != '\\') {
      out_ += static_cast<char>(u);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\%X;", u);
      out_ += hex;
    }
  }
  template <typename Container>
  void sequence(char open, const Container& items, char close) {
    out_ += open;
    for (const auto& item : items) {
      put(item);
      out_ += ' ';
    }
    out_ += close;
  }
  void identity(const void* pointer) {
    auto found = seen_.emplace(pointer, seen_.size() + 1).first;
    out_ += '#';
    out_ += std::to_string(found->second);
  }

  std::string out_;
  std::map<const void*, std::size_t> seen_;
};

Printer out;
std::uint64_t calls = 0;

// Prints " name=answer" for one call.
template <typename Answer>
void answer(const std::string& name, const Answer& result) {
  ++calls;
  out.text(" ");
  out.text(name.c_str());
  out.text("=");
  out.put(result);
}

// Prints " answer" for one call of a column named by the section's heading.
template <typename Answer>
void column(const Answer& result) {
  ++calls;
  out.text(" ");
  out.put(result);
}

const char* const kSingleTagColumns =
    "tag, then wide and narrow: isKnownLocale isKnownLanguage lookupLanguageForLocale "
    "lookupPriorityOrdinal lookupPerLangPriorityList localeToLanguage canonicalize\n";

// The seven operations of one tag, in both families, in the columns of kSingleTagColumns.
void singleTagOperations(const Units& units) {
  const w::LocaleString y = wideOf(units);
  const n::LocaleString x = narrowOf(units);
  out.put(y);
  column(w::isKnownLocale(y));
  column(w::isKnownLanguage(y));
  column(w::lookupLanguageForLocale(y));
  column(w::lookupPriorityOrdinal(y));
  column(w::lookupPerLangPriorityList(y));
  column(w::localeToLanguage(y));
  column(w::canonicalize(y));
  out.text(" |");
  column(n::isKnownLocale(x));
  column(n::isKnownLanguage(x));
  column(n::lookupLanguageForLocale(x));
  column(n::lookupPriorityOrdinal(x));
  column(n::lookupPerLangPriorityList(x));
  column(n::localeToLanguage(x));
  column(n::canonicalize(x));
  out.endLine();
}

// Arguments of the operations on sets, lists and maps, in both families.
struct Arguments {
  Units tag;
  Units language;
  std::vector<Units> preferences;
  std::vector<Units> available;
  std::vector<Units> second;
  std::vector<Units> requested;
  std::vector<std::pair<Units, std::vector<Units>>> map;
  std::vector<std::pair<Units, std::vector<Units>>> otherMap;
};

template <typename Text, typename Convert>
std::list<Text> listOf(const std::vector<Units>& tags, Convert convert) {
  std::list<Text> list;
  for (const Units& tag : tags) list.push_back(convert(tag));
  return list;
}
template <typename Text, typename Convert>
std::set<Text> setOf(const std::vector<Units>& tags, Convert convert) {
  std::set<Text> set;
  for (const Units& tag : tags) set.insert(convert(tag));
  return set;
}
template <typename Text, typename Convert>
std::map<Text, std::list<Text>> mapOf(const std::vector<std::pair<Units, std::vector<Units>>>& rows,
                                      Convert convert) {
  std::map<Text, std::list<Text>> map;
  for (const auto& row : rows) map.emplace(convert(row.first), listOf<Text>(row.second, convert));
  return map;
}

template <typename Text>
Text textOf(const Units& units);
template <>
w::LocaleString textOf<w::LocaleString>(const Units& units) {
  return wideOf(units);
}
template <>
n::LocaleString textOf<n::LocaleString>(const Units& units) {
  return narrowOf(units);
}

// The eight operations on sets, lists and maps in one family, and getFallbackForEntity once
// more with one set object as both sets; the maps are also normalizeLocales' own.
template <typename Family>
void setOperations(const Arguments& a, const std::string& family) {
  using Text = typename Family::String;
  const auto convert = &textOf<Text>;
  const Text tag = convert(a.tag);
  const Text language = convert(a.language);
  const typename Family::List preferences = listOf<Text>(a.preferences, convert);
  const typename Family::Set available = setOf<Text>(a.available, convert);
  const typename Family::Set second = setOf<Text>(a.second, convert);
  const typename Family::Set requested = setOf<Text>(a.requested, convert);
  const typename Family::Map map = mapOf<Text>(a.map, convert);
  const typename Family::Map otherMap = mapOf<Text>(a.otherMap, convert);
  const auto named = [&family](const char* name) { return family + name; };
  answer(named("getFallbackWithinLanguage"),
         Family::getFallbackWithinLanguage(language, available));
  answer(named("getFallbackWithinLanguage(tag)"),
         Family::getFallbackWithinLanguage(tag, available));
  answer(named("getFallbackByLocale"), Family::getFallbackByLocale(tag, available));
  answer(named("getFallbackByDominance"), Family::getFallbackByDominance(available));
  answer(named("getFallbackForEntity"),
         Family::getFallbackForEntity(tag, preferences, available, second));
  answer(named("getFallbackForEntity(same)"),
         Family::getFallbackForEntity(tag, preferences, available, available));
  const typename Family::Map normalized = Family::normalizeLocales(available, preferences);
  answer(named("normalizeLocales"), normalized);
  answer(named("getLocaleFromNormalizedLocales"), Family::getLocaleFromNormalizedLocales(tag, map));
  answer(named("getLocaleFromNormalizedLocales(normalized)"),
         Family::getLocaleFromNormalizedLocales(tag, normalized));
  answer(named("getLocalesFromNormalizedLocales"),
         Family::getLocalesFromNormalizedLocales(requested, map));
  answer(named("getLocalesFromNormalizedLocales(normalized)"),
         Family::getLocalesFromNormalizedLocales(requested, normalized));
  answer(named("combineNormalizedLocales"), Family::combineNormalizedLocales(map, otherMap));
  answer(named("combineNormalizedLocales(normalized)"),
         Family::combineNormalizedLocales(normalized, map));
}

void everyOperation(const Arguments& a) {
  singleTagOperations(a.tag);
  out.text("  ");
  setOperations<quorvel_test::Wide>(a, "w.");
  out.endLine();
  out.text("  ");
  setOperations<quorvel_test::Narrow>(a, "n.");
  out.endLine();
}

// Calls `visit` with every string of `length` units from [first, last], in order.
template <typename Visit>
void forEachCode(std::size_t length, char first, char last, Visit visit) {
  std::string code(length, first);
  for (;;) {
    visit(code);
    std::size_t i = length;
    while (i > 0 && code[i - 1] == last) code[--i] = first;
    if (i == 0) return;
    ++code[i - 1];
  }
}

// Section 1; returns the registry tags it met (known locales and languages, and their lists).
std::vector<Units> scanCodeSpace(bool print) {
  std::set<w::LocaleString> registry;
  const auto ask = [&](const std::string& code) {
    const Units units = unitsOf(code);
    if (print) singleTagOperations(units);
    const w::LocaleString tag = wideOf(units);
    if (w::isKnownLocale(tag)) registry.insert(tag);
    if (const w::LocaleList* list = w::lookupPerLangPriorityList(tag)) {
      registry.insert(tag);
      registry.insert(list->begin(), list->end());
    }
  };
  forEachCode(2, 'a', 'z', ask);
  forEachCode(3, 'a', 'z', ask);
  forEachCode(2, 'a', 'z', [&](const std::string& language) {
    forEachCode(2, 'A', 'Z', [&](const std::string& region) { ask(language + "_" + region); });
  });
  std::vector<Units> tags;
  for (const w::LocaleString& tag : registry) tags.push_back(unitsOf(tag));
  return tags;
}

// Tags no random draw is likely to make.
std::vector<Units> edgeCases() {
  std::vector<Units> tags;
  for (const char* ascii : {"",         "DEFAULT",     "SOURCE",      "default",     "Source",
                            "en",       "EN",          "en_US",       "EN_US",       "en-US",
                            "EN-nz",    "en_US.UTF-8", "en_US@euro",  "  de ch",     "__fr",
                            "de__CH",   "de - CH",     "en1US",       "en_US_POSIX", "en_GB_US",
                            "fr_US",    "english",     "sr_Latn_CS",  "kok-in",      "kok_IN",
                            "iw",       "IW",          "Iw",          "iw_IL",       "in-id",
                            "IN",       "ji",          "JI_il",       "yi",          "iwx",
                            "he",       "id",          "zh",          "zh_CN",       "zh_TW",
                            "zh_SG",    "zh_HK",       "zh_MO",       "zh-hant-tw",  "no",
                            "no_NO",    "nb",          "nb_NO",       "nn_NO",       "se_NO",
                            "xx",       "xx_YY",       "US",          "12",          "_",
                            "-",        ".",           "a",           "abcdefgh",    "abcdefghi",
                            "en_US_ab", "en_USabc",    "aaaaaaaa_AA", "af",          "zu_ZA",
                            "pt",       "pt_PT",       "pt_BR"}) {
    tags.push_back(unitsOf(std::string(ascii)));
  }
  // Code units outside ASCII, among them units whose low seven bits are letters of a tag.
  tags.push_back({'e', 'n', 0x5F, 'U', 0xD3});
  tags.push_back({0xE5, 'n'});
  tags.push_back({'e', 0x16E});
  tags.push_back({0xFF45, 0xFF4E});
  tags.push_back({0x130, 'N'});
  tags.push_back({0x131, 'w'});
  tags.push_back({'d', 0xE9, '_', 'C', 'H'});
  tags.push_back({0xD800, 'e', 'n'});
  tags.push_back({'e', 'n', 0});
  tags.push_back({0, 'e', 'n'});
  tags.push_back({0xFFFF});
  tags.push_back({'e', 'n', '_', 'U', 'S', 0x80});
  return tags;
}

// A 64-bit generator with a fixed algorithm, so that a seed gives the same draws everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    state_ += 0x9E3779B97F4A7C15u;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
  bool chance(unsigned percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

class TagMaker {
 public:
  TagMaker(Random& random, std::vector<Units> registry, std::vector<Units> edges)
      : random_(random), registry_(std::move(registry)), edges_(std::move(edges)) {}

  Units tag() {
    const std::size_t kind = random_.below(100);
    if (kind < 45) return pick(registry_);
    if (kind < 65) return loose(pick(registry_));
    if (kind < 75) return pick(edges_);
    if (kind < 90) return noise();
    return glued();
  }
  std::vector<Units> tags(std::size_t most) {
    // Mostly small, sometimes large, now and then the whole registry.
    std::size_t count = random_.below(most + 1);
    if (random_.chance(10)) count = random_.below(8 * most + 1);
    std::vector<Units> result;
    if (random_.chance(2)) result = registry_;
    for (std::size_t i = 0; i < count; ++i) result.push_back(tag());
    return result;
  }
  std::vector<std::pair<Units, std::vector<Units>>> map(std::size_t most) {
    std::vector<std::pair<Units, std::vector<Units>>> rows;
    if (random_.chance(70)) rows.push_back({unitsOf(std::string("DEFAULT")), {tag()}});
    const std::size_t count = random_.below(most + 1);
    for (std::size_t i = 0; i < count; ++i) {
      std::vector<Units> list;
      const std::size_t length = random_.chance(85) ? 1 : random_.below(4);
      for (std::size_t j = 0; j < length; ++j) list.push_back(tag());
      rows.push_back({random_.chance(40) ? language(tag()) : tag(), list});
    }
    return rows;
  }
  // A tag's language part as the registry writes it, or the tag when it has no underscore.
  Units language(const Units& tag) {
    Units result;
    for (unsigned unit : tag) {
      if (unit == '_') break;
      result.push_back(unit);
    }
    return result;
  }

 private:
  const Units& pick(const std::vector<Units>& from) { return from[random_.below(from.size())]; }

  // A registry tag written loosely: letter case, separators, junk before and after.
  Units loose(const Units& tag) {
    static const char* const kSeparators[] = {"_", "-", ".", " ", "__", "1", "", " - "};
    static const char* const kSuffixes[] = {".UTF-8", "@euro", "_POSIX", "x", "_Latn", "-", ""};
    Units result;
    if (random_.chance(15)) result.push_back(random_.chance(50) ? ' ' : '_');
    for (unsigned unit : tag) {
      if (unit == '_') {
        const Units separator = unitsOf(std::string(kSeparators[random_.below(8)]));
        result.insert(result.end(), separator.begin(), separator.end());
      } else if (unit < 0x80 && random_.chance(30)) {
        result.push_back(unit ^ 0x20u);
      } else {
        result.push_back(unit);
      }
    }
    if (random_.chance(30)) {
      const Units suffix = unitsOf(std::string(kSuffixes[random_.below(7)]));
      result.insert(result.end(), suffix.begin(), suffix.end());
    }
    if (random_.chance(5)) {
      // A legacy code in place of the language part.
      static const char* const kLegacy[] = {"iw", "ji", "in", "IW", "Ji"};
      const Units code = unitsOf(std::string(kLegacy[random_.below(5)]));
      std::size_t end = 0;
      while (end < result.size() && result[end] != '_' && result[end] != '-') ++end;
      result.erase(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(end));
      result.insert(result.begin(), code.begin(), code.end());
    }
    return result;
  }
  // Letters, separators, digits and code units beyond ASCII.
  Units noise() {
    Units result(random_.below(13));
    for (unsigned& unit : result) {
      const std::size_t kind = random_.below(10);
      if (kind < 5) {
        unit = static_cast<unsigned>((random_.chance(50) ? 'a' : 'A') + random_.below(26));
      } else if (kind < 7) {
        unit = "_-. 0"[random_.below(5)];
      } else if (kind < 9) {
        unit = static_cast<unsigned>(0x80 + random_.below(0x80));
      } else {
        unit = static_cast<unsigned>(random_.below(0x10000));
      }
    }
    return result;
  }
  // Two registry tags run together, or one cut short: near misses of a key.
  Units glued() {
    Units result = pick(registry_);
    if (random_.chance(50)) {
      const Units& more = pick(registry_);
      result.insert(result.end(), more.begin(), more.end());
    } else if (!result.empty()) {
      result.resize(random_.below(result.size()));
    }
    return result;
  }

  Random& random_;
  std::vector<Units> registry_;
  std::vector<Units> edges_;
};

std::uint64_t numberArgument(int& i, int argc, char** argv) {
  if (i + 1 >= argc) {
    std::fprintf(stderr, "%s needs a number\n", argv[i]);
    std::exit(2);
  }
  return std::strtoull(argv[++i], nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 19;
  std::uint64_t rounds = 20000;
  bool scan = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seed") == 0) {
      seed = numberArgument(i, argc, argv);
    } else if (std::strcmp(argv[i], "--rounds") == 0) {
      rounds = numberArgument(i, argc, argv);
    } else if (std::strcmp(argv[i], "--no-scan") == 0) {
      scan = false;
    } else {
      std::fprintf(stderr, "usage: %s [--seed N] [--rounds N] [--no-scan]\n", argv[0]);
      return 2;
    }
  }

  out.text("== code space; ");
  out.text(kSingleTagColumns);
  const std::vector<Units> registry = scanCodeSpace(scan);
  out.text("== edge cases; ");
  out.text(kSingleTagColumns);
  const std::vector<Units> edges = edgeCases();
  for (const Units& tag : edges) singleTagOperations(tag);
  // The rules over fixed sets: every edge case asked of the registry itself and of a small
  // entity with SOURCE.
  for (const Units& tag : edges) {
    Arguments a;
    a.tag = tag;
    a.language = tag;
    a.preferences = {unitsOf(std::string("fr_CA")), tag};
    a.available = registry;
    a.second = {unitsOf(std::string("SOURCE")), unitsOf(std::string("en_US")), tag};
    a.requested = edges;
    a.map = {{unitsOf(std::string("DEFAULT")), {unitsOf(std::string("fr_FR"))}},
             {unitsOf(std::string("")), {unitsOf(std::string("SOURCE"))}},
             {tag, {tag}}};
    a.otherMap = {{unitsOf(std::string("en")), {unitsOf(std::string("en_US"))}}};
    everyOperation(a);
  }

  out.text("== random rounds, seed ");
  out.text(std::to_string(seed).c_str());
  out.text("; each the single-tag line, then the wide and the narrow rules\n");
  Random random(seed);
  TagMaker maker(random, registry, edges);
  for (std::uint64_t round = 0; round < rounds; ++round) {
    Arguments a;
    a.tag = maker.tag();
    a.language = random.chance(50) ? maker.language(maker.tag()) : maker.tag();
    a.preferences = maker.tags(4);
    a.available = maker.tags(12);
    if (random.chance(30)) a.available.push_back(unitsOf(std::string("SOURCE")));
    a.second = random.chance(30) ? a.available : maker.tags(12);
    if (random.chance(30)) a.second.push_back(unitsOf(std::string("SOURCE")));
    a.requested = maker.tags(10);
    a.map = maker.map(10);
    a.otherMap = maker.map(6);
    everyOperation(a);
  }
  out.flush();
  std::fprintf(stderr, "%llu calls\n", static_cast<unsigned long long>(calls));
  return 0;
}
