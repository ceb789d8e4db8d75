/*
 * Collects the registry's tags by querying it, numbers them in sorted order and looks names up
 * through a hash table. The constructor gathers names with a worklist, builds the table, and only
 * then links languages and priority lists by number, since those links are themselves lookups in
 * the table. Both forms of find reduce a name to one packed word and end in probe. The shared
 * instance is const, so its tag numbers stay valid once it is built.
 */
#include "registry_names.h"

#include <algorithm>

namespace quorvelneg {
namespace detail {
namespace {

namespace wide = quorvelw400;

// The text must be ASCII: where char is signed, a byte above 0x7F would be sign-extended into a
// different unit.
wide::LocaleString wideOf(std::string_view ascii) {
  wide::LocaleString text(ascii.size(), wide::LocaleChar());
  for (std::size_t i = 0; i < ascii.size(); ++i) text[i] = static_cast<wide::LocaleChar>(ascii[i]);
  return text;
}

// Registry tags are ASCII; a unit above 0x7F makes the name unusable, which packName reports.
std::string narrowOf(const wide::LocaleString& text) {
  std::string name(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    name[i] = static_cast<std::uint16_t>(text[i]) < 0x80 ? static_cast<char>(text[i]) : '\x80';
  }
  return name;
}

// The multiplication carries the low bits, where the last letters of a name lie, into the high
// ones; the shift keeps the top 24 bits and the mask brings them into the table. The mask must be
// a power of two less one.
std::size_t firstBucket(std::uint64_t packed, std::size_t mask) {
  return static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15u) >> 40) & mask;
}

}  // namespace

// The length goes in first, so names of different lengths differ as well. "en" starts as 2,
// becomes 2 * 128 + 101 = 357, then 357 * 128 + 110 = 45806, plus the top bit. Eight units take 4
// + 56 = 60 bits, so nothing is shifted out and distinct names give distinct words.
std::uint64_t packName(std::string_view name) {
  if (name.empty() || name.size() > 8) return 0;
  std::uint64_t packed = name.size();
  for (const char c : name) {
    const auto unit = static_cast<unsigned char>(c);
    if (unit >= 0x80) return 0;
    packed = (packed << 7) | unit;
  }
  return packed | (std::uint64_t{1} << 63);
}

// Registry tags are language codes of two or three letters and locales written as such a code,
// "_" and a region; two languages (zh_CN, zh_TW) are written like locales. So every language of
// two or three letters is asked for, and the rest is reached by following the priority lists:
// every registered locale stands in the list of its language.
RegistryNames::RegistryNames() {
  std::vector<std::string> pending;
  const auto askLanguage = [&pending](const std::string& code) {
    if (wide::isKnownLanguage(wideOf(code))) pending.push_back(code);
  };
  std::string code;
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) {
      askLanguage(code.assign({a, b}));
      for (char c = 'a'; c <= 'z'; ++c) askLanguage(code.assign({a, b, c}));
    }
  }

  std::vector<std::string> languages;
  std::vector<std::string> names;
  while (!pending.empty()) {
    const std::string language = pending.back();
    pending.pop_back();
    // Lists can lead back to a language already handled, so this check is what makes the worklist
    // end.
    if (std::find(languages.begin(), languages.end(), language) != languages.end()) continue;
    languages.push_back(language);
    names.push_back(language);
    const wide::LocaleList* list = wide::lookupPerLangPriorityList(wideOf(language));
    if (list == nullptr) continue;
    for (const wide::LocaleString& element : *list) {
      names.push_back(narrowOf(element));
      if (wide::isKnownLanguage(element)) pending.push_back(names.back());
    }
  }
  // unique drops only neighbours, hence the sort first. The order left here fixes the tag numbers,
  // and index relies on there being no duplicates.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::string& name) { return packName(name) == 0; }),
              names.end());

  tags_.resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    tags_[i].name = names[i];
    tags_[i].packed = packName(names[i]);
    tags_[i].hasRegion = names[i].find('_') != std::string::npos;
  }
  // Needs every `packed` filled in, and must run before the loop below, whose find calls would
  // otherwise meet an empty table and return kNoIndex.
  index();
  for (RegistryTag& tag : tags_) {
    const wide::LocaleString wideName = wideOf(tag.name);
    tag.language = find(wide::localeToLanguage(wideName));
    if (const int* ordinal = wide::lookupPriorityOrdinal(wideName)) {
      tag.hasOrdinal = true;
      tag.ordinal = *ordinal;
    }
    if (const wide::LocaleList* list = wide::lookupPerLangPriorityList(wideName)) {
      tag.isLanguage = true;
      for (const wide::LocaleString& element : *list) {
        // Elements without a tag number are passed over, and the others keep their order of
        // priority.
        const Index id = find(element);
        if (id != kNoIndex) tag.priorityList.push_back(id);
      }
    }
  }
}

// The size is a power of two and at least four times the number of tags, so 100 tags get 512
// buckets. At most a quarter is filled, which keeps runs short and leaves the empty bucket that
// ends a search in probe.
void RegistryNames::index() {
  std::size_t buckets = 16;
  while (buckets < tags_.size() * 4) buckets *= 2;
  buckets_.assign(buckets, kNoIndex);
  for (Index id = 0; id < tags_.size(); ++id) {
    std::size_t bucket = firstBucket(tags_[id].packed, buckets_.size() - 1);
    while (buckets_[bucket] != kNoIndex) bucket = (bucket + 1) & (buckets_.size() - 1);
    buckets_[bucket] = id;
  }
}

// Walks on from the first bucket, wrapping at the end, until it meets the word or an empty bucket.
// Comparing words is enough, as equal words mean equal names.
Index RegistryNames::probe(std::uint64_t packed) const {
  if (packed == 0 || buckets_.empty()) return kNoIndex;
  const std::size_t mask = buckets_.size() - 1;
  for (std::size_t bucket = firstBucket(packed, mask);; bucket = (bucket + 1) & mask) {
    const Index id = buckets_[bucket];
    if (id == kNoIndex) return kNoIndex;
    if (tags_[id].packed == packed) return id;
  }
}

Index RegistryNames::find(std::string_view name) const { return probe(packName(name)); }

// Narrows into a local buffer, so a lookup allocates nothing. Units are checked before the cast,
// since 0x0165 would otherwise turn into 0x65, the letter "e".
Index RegistryNames::find(const quorvelw400::LocaleString& name) const {
  if (name.empty() || name.size() > 8) return kNoIndex;
  char units[8];
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto unit = static_cast<std::uint16_t>(name[i]);
    if (unit >= 0x80) return kNoIndex;
    units[i] = static_cast<char>(unit);
  }
  return probe(packName(std::string_view(units, name.size())));
}

// If the constructor throws, the static stays uninitialized and the next call tries again.
const RegistryNames& registryNames() {
  static const RegistryNames names;
  return names;
}

}  // namespace detail
}  // namespace quorvelneg
