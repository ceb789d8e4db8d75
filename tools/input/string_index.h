// A hash index from strings to values for inputs that repeat a few thousand distinct lines
// millions of times: open addressing over a flat table finds each one with a probe or two.
#ifndef QUORVEL_TOOLS_STRING_INDEX_H
#define QUORVEL_TOOLS_STRING_INDEX_H

#include <cstddef>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel_tool {

template <typename Value>
class StringIndex {
 public:
  struct Entry {
    std::string key;
    Value value;
  };

  // Returns the entry for `key`, or nullptr.
  Entry* find(std::string_view key) {
    const std::size_t hash = hashOf(key);
    const std::size_t i = slotOf(key, hash);
    return slots_[i].entry;
  }

  // Returns the entry for `key`, made with `make()` (a Value) when there is none yet; `added`
  // tells which. Entries keep their place in memory until clear().
  template <typename Make>
  Entry& findOrAdd(std::string_view key, Make make, bool& added) {
    const std::size_t hash = hashOf(key);
    const std::size_t i = slotOf(key, hash);
    added = slots_[i].entry == nullptr;
    if (!added) return *slots_[i].entry;
    Entry& entry = entries_.emplace_back(Entry{std::string(key), make()});
    slots_[i] = {hash, &entry};
    // At most half full, so that a missing key ends its probe soon.
    if (entries_.size() * 2 > slots_.size()) grow();
    return entry;
  }

  // The entries in the order they were added.
  const std::deque<Entry>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

  void clear() {
    entries_.clear();
    slots_.assign(kFirstSize, Slot());
  }

 private:
  static constexpr std::size_t kFirstSize = 1024;

  struct Slot {
    std::size_t hash = 0;
    Entry* entry = nullptr;
  };

  static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>()(key); }

  // The slot that holds `key`, or the empty slot where it belongs.
  std::size_t slotOf(std::string_view key, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    for (; slots_[i].entry != nullptr; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      // An empty key may have no data at all, which memcmp must not be given.
      if (slot.hash == hash && slot.entry->key.size() == key.size() &&
          (key.empty() || std::memcmp(slot.entry->key.data(), key.data(), key.size()) == 0)) {
        break;
      }
    }
    return i;
  }

  void grow() {
    std::vector<Slot> slots(slots_.size() * 2);
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.entry == nullptr) continue;
      std::size_t i = slot.hash & mask;
      while (slots[i].entry != nullptr) i = (i + 1) & mask;
      slots[i] = slot;
    }
    slots_.swap(slots);
  }

  // A deque never moves its elements, so the slots can point at them.
  std::deque<Entry> entries_;
  std::vector<Slot> slots_ = std::vector<Slot>(kFirstSize);
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_STRING_INDEX_H
