#include "code_index.h"

namespace quorvelw400 {
namespace detail {

std::uint16_t codeIndexBuckets[kCodeIndexBuckets];
CodeIndexEntry codeIndexEntries[kCodeIndexEntries];
bool codeIndexComplete = false;

namespace {

// Linear probing stays short while at most half the buckets are taken.
static_assert(kCodeIndexEntries <= kCodeIndexBuckets / 2, "too few buckets for the entries");
std::size_t entriesUsed = 0;

// The entry of `key`, claimed if the key is new; null when the key does not pack or the index
// is full.
CodeIndexEntry* entryFor(const LocaleString& key) {
  const std::uint64_t packed = packCode(key);
  if (packed == 0) return nullptr;
  for (std::size_t i = firstCodeBucket(packed);; i = nextCodeBucket(i)) {
    std::uint16_t& position = codeIndexBuckets[i];
    if (position == 0) {
      if (entriesUsed == kCodeIndexEntries) return nullptr;
      CodeIndexEntry& entry = codeIndexEntries[entriesUsed++];
      position = static_cast<std::uint16_t>(entriesUsed);
      entry.key = packed;
      return &entry;
    }
    CodeIndexEntry& entry = codeIndexEntries[position - 1];
    if (entry.key == packed) return &entry;
  }
}

// Points each key's entry at the key's value in one table; false when a key found no entry.
template <typename Table, typename Value>
bool indexTable(const Table& table, const Value* CodeIndexEntry::*member) {
  for (const auto& entry : table) {
    CodeIndexEntry* indexed = entryFor(entry.first);
    if (indexed == nullptr) return false;
    indexed->*member = &entry.second;
  }
  return true;
}

}  // namespace

void buildCodeIndex() {
  codeIndexComplete =
      indexTable(RegistryTables::languageForLocale(), &CodeIndexEntry::language) &&
      indexTable(RegistryTables::perLangPriorityLists(), &CodeIndexEntry::priorities) &&
      indexTable(RegistryTables::priorityOrdinals(), &CodeIndexEntry::ordinal);
}

}  // namespace detail
}  // namespace quorvelw400
