// A hash index over the keys of the three registry tables, filled once at load from the tables
// themselves. One probe tells where a tag's entries are, or that no table holds the tag, which
// saves the ordered searches of every lookup (lookup.h). The tables stay the registry: the
// index only points into them.
#ifndef QUORVEL_SRC_REGISTRY_CODE_INDEX_H
#define QUORVEL_SRC_REGISTRY_CODE_INDEX_H

#include <cstddef>
#include <cstdint>

#include "quorvelw400.h"
#include "tables.h"

namespace quorvelw400 {
namespace detail {

// A tag's entries in the three tables, null where a table has no such key.
struct CodeIndexEntry {
  std::uint64_t key = 0;                   // the packed tag
  const LocaleString* language = nullptr;  // its value in languageForLocale
  const LocaleList* priorities = nullptr;  // its value in perLangPriorityLists
  const int* ordinal = nullptr;            // its value in priorityOrdinals
};

constexpr unsigned kCodeIndexBits = 9;
constexpr std::size_t kCodeIndexBuckets = std::size_t{1} << kCodeIndexBits;
constexpr std::size_t kCodeIndexEntries = 256;

// Plain data, constant-initialized and written only by buildCodeIndex: nothing is constructed
// or destroyed for it at load and unload, and each loaded copy of the library has its own. The
// entries are dense and the buckets small, so that filling the index at load touches few pages.
// A bucket holds 1 + the position of its entry, or 0 while it is free.
extern std::uint16_t codeIndexBuckets[kCodeIndexBuckets];
extern CodeIndexEntry codeIndexEntries[kCodeIndexEntries];
// Set once every key of every table is in the index; until then lookups search the tables.
extern bool codeIndexComplete;

// Fills the index from the complete tables; runs once, at the end of the registry's filling.
void buildCodeIndex();

// Every registry tag is ASCII and at most eight units long, so it packs exactly into one
// 64-bit word: its length and seven bits a unit, with the top bit set. A tag that does not
// pack gives 0; the index is complete only when every key packed, so such a tag is then in no
// table.
inline std::uint64_t packCode(const LocaleString& tag) {
  if (tag.size() > 8) return 0;
  std::uint64_t packed = tag.size();
  std::uint32_t allUnits = 0;
  for (LocaleChar c : tag) {
    allUnits |= static_cast<std::uint32_t>(c);
    packed = (packed << 7) | static_cast<std::uint32_t>(c);
  }
  return allUnits < 0x80 ? packed | (std::uint64_t{1} << 63) : 0;
}

inline std::size_t firstCodeBucket(std::uint64_t packed) {
  return static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15u) >> (64 - kCodeIndexBits));
}
inline std::size_t nextCodeBucket(std::size_t bucket) {
  return (bucket + 1) & (kCodeIndexBuckets - 1);
}

// The entry of a tag of the complete index, or null for a tag that no table holds.
inline const CodeIndexEntry* findCodeEntry(const LocaleString& tag) {
  const std::uint64_t packed = packCode(tag);
  if (packed == 0) return nullptr;
  // Ends: at most half the buckets are taken.
  for (std::size_t i = firstCodeBucket(packed);; i = nextCodeBucket(i)) {
    const std::uint16_t position = codeIndexBuckets[i];
    if (position == 0) return nullptr;
    const CodeIndexEntry& entry = codeIndexEntries[position - 1];
    if (entry.key == packed) return &entry;
  }
}

}  // namespace detail
}  // namespace quorvelw400

#endif  // QUORVEL_SRC_REGISTRY_CODE_INDEX_H
