// The answers of `resolve --requests-from` to the lines seen last, bounded in entries and in
// bytes: request streams repeat themselves, and the bounds keep the memory flat on one that does
// not, however long its lines and answers are.
#ifndef QUORVEL_TOOLS_ANSWER_CACHE_H
#define QUORVEL_TOOLS_ANSWER_CACHE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel_tool {

// A cache from lines to values that forgets the least recently used line first. The bytes of an
// entry are its line's, those its value is said to hold, and kEntryOverhead for the bookkeeping.
// A line is found with a probe or two of a flat open-addressing table, as the lines of a long
// stream are, most of them found again.
template <typename Value>
class AnswerCache {
 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  static constexpr std::size_t kFirstSlots = 1024;

  struct Node {
    std::string line;
    Value value{};
    std::size_t bytes = 0;
    std::size_t hash = 0;
    std::uint32_t newer = kNone;
    std::uint32_t older = kNone;
  };
  struct Slot {
    std::size_t hash = 0;
    std::uint32_t node = kNone;
  };

 public:
  // What an entry takes beside its line and its value: the rest of its node, and four slots of
  // the table, which grows to keep at most half of its slots in use and to at most four slots
  // for each entry held at once (never past 4 * maxEntries).
  static constexpr std::size_t kEntryOverhead = sizeof(Node) - sizeof(Value) + 4 * sizeof(Slot);

  AnswerCache(std::size_t maxEntries, std::size_t maxBytes)
      : maxEntries_(maxEntries), maxBytes_(maxBytes) {}
  AnswerCache(const AnswerCache&) = delete;
  AnswerCache& operator=(const AnswerCache&) = delete;

  // Returns the value kept for `line`, now the most recently used, or null. The pointer stays
  // valid until the next add().
  Value* find(std::string_view line) {
    const std::size_t slot = slotOf(line, hashOf(line));
    if (slots_[slot].node == kNone) return nullptr;
    const std::uint32_t node = slots_[slot].node;
    unlink(node);
    linkFirst(node);
    return &nodes_[node].value;
  }

  // Keeps `value` for `line`, which the cache does not hold, as the most recently used entry,
  // forgetting the least recently used ones until both bounds hold again. Returns the value as
  // kept, valid until the next add(); an entry that alone exceeds the byte bound is not kept
  // (null), and `value` is left as it was.
  Value* add(std::string_view line, Value&& value, std::size_t valueBytes) {
    const std::size_t bytes = line.size() + valueBytes + kEntryOverhead;
    if (bytes > maxBytes_ || maxEntries_ == 0) return nullptr;
    while (size_ > 0 && (size_ >= maxEntries_ || bytes_ + bytes > maxBytes_)) forgetOldest();
    std::uint32_t node = kNone;
    if (!free_.empty()) {
      node = free_.back();
      free_.pop_back();
    } else {
      node = static_cast<std::uint32_t>(nodes_.size());
      nodes_.emplace_back();
    }
    Node& entry = nodes_[node];
    entry.line.assign(line.data(), line.size());
    entry.value = std::move(value);
    entry.bytes = bytes;
    entry.hash = hashOf(line);
    slots_[slotOf(line, entry.hash)] = {entry.hash, node};
    linkFirst(node);
    ++size_;
    bytes_ += bytes;
    // At most half full, so that a missing line ends its probe soon.
    if (size_ * 2 > slots_.size()) grow();
    return &entry.value;
  }

  std::size_t size() const { return size_; }
  std::size_t bytes() const { return bytes_; }

 private:
  static std::size_t hashOf(std::string_view line) { return std::hash<std::string_view>()(line); }

  // The slot that holds `line`, or the empty slot where it belongs.
  std::size_t slotOf(std::string_view line, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    for (; slots_[i].node != kNone; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      const std::string& kept = nodes_[slot.node].line;
      if (slot.hash == hash && kept.size() == line.size() &&
          std::memcmp(kept.data(), line.data(), line.size()) == 0) {
        break;
      }
    }
    return i;
  }

  void linkFirst(std::uint32_t node) {
    nodes_[node].newer = kNone;
    nodes_[node].older = newest_;
    if (newest_ != kNone) nodes_[newest_].newer = node;
    newest_ = node;
    if (oldest_ == kNone) oldest_ = node;
  }

  void unlink(std::uint32_t node) {
    Node& entry = nodes_[node];
    (entry.newer != kNone ? nodes_[entry.newer].older : newest_) = entry.older;
    (entry.older != kNone ? nodes_[entry.older].newer : oldest_) = entry.newer;
  }

  void forgetOldest() {
    const std::uint32_t node = oldest_;
    Node& entry = nodes_[node];
    eraseSlot(slotOf(entry.line, entry.hash));
    unlink(node);
    bytes_ -= entry.bytes;
    --size_;
    // A node kept for reuse keeps nothing of its entry, whose bytes are no longer counted.
    entry.line = std::string();
    entry.value = Value{};
    free_.push_back(node);
  }

  // Empties slot `i` and moves later slots of the same probe run back into the gap, so that no
  // probe stops short at it (deletion from linear probing without tombstones).
  void eraseSlot(std::size_t i) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t j = (i + 1) & mask; slots_[j].node != kNone; j = (j + 1) & mask) {
      const std::size_t home = slots_[j].hash & mask;
      // Slot j may move to i unless its home lies cyclically within (i, j].
      const bool homeAfterGap = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (homeAfterGap) continue;
      slots_[i] = slots_[j];
      i = j;
    }
    slots_[i] = Slot();
  }

  void grow() {
    std::vector<Slot> slots(slots_.size() * 2);
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.node == kNone) continue;
      std::size_t i = slot.hash & mask;
      while (slots[i].node != kNone) i = (i + 1) & mask;
      slots[i] = slot;
    }
    slots_.swap(slots);
  }

  std::size_t maxEntries_;
  std::size_t maxBytes_;
  std::size_t size_ = 0;
  std::size_t bytes_ = 0;
  std::vector<Node> nodes_;          // in use or free; the table and the list name them by index
  std::vector<std::uint32_t> free_;  // nodes of forgotten entries
  std::uint32_t newest_ = kNone;     // the most recently used end of the list
  std::uint32_t oldest_ = kNone;
  std::vector<Slot> slots_ = std::vector<Slot>(kFirstSlots);
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_ANSWER_CACHE_H
