// Byte strings to numbers, for inputs of very many distinct strings: the strings are kept in the
// blocks of an arena and found by open addressing over slots of 16 bytes, so that a table of a
// million distinct headers costs little more than their bytes. What it holds in memory is known
// at every moment, for the caller's bounds.
#ifndef QUORVEL_TOOLS_BYTE_TABLE_H
#define QUORVEL_TOOLS_BYTE_TABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quorvel_tool {

class ByteTable {
 public:
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

  static std::uint64_t hashOf(std::string_view key);

  // Returns the value of `key`, or kAbsent.
  std::uint32_t find(std::string_view key, std::uint64_t hash) const;
  // Asks the processor to fetch the slot where `hash` begins its probe, ahead of a find.
  void prefetch(std::uint64_t hash) const {
#if defined(__GNUC__) || defined(__clang__)
    if (!slots_.empty()) {
      __builtin_prefetch(&slots_[static_cast<std::uint32_t>(hash) & (slots_.size() - 1)]);
    }
#else
    (void)hash;
#endif
  }
  // The same for the key in that slot, once the slot is at hand.
  void prefetchKey(std::uint64_t hash) const {
#if defined(__GNUC__) || defined(__clang__)
    if (slots_.empty()) return;
    const Slot& slot = slots_[static_cast<std::uint32_t>(hash) & (slots_.size() - 1)];
    if (slot.value != kAbsent) __builtin_prefetch(keyAt(slot).data());
#else
    (void)hash;
#endif
  }
  // Adds `key` (which must be absent) with `value` (not kAbsent).
  void add(std::string_view key, std::uint64_t hash, std::uint32_t value) {
    (void)findOrAdd(key, hash, value);
  }
  // Returns where the value of `key` is kept, adding `key` with `value` (not kAbsent) when it is
  // absent: a caller may then change the value, until the next call that adds.
  std::uint32_t* findOrAdd(std::string_view key, std::uint64_t hash, std::uint32_t value);

  std::size_t size() const { return size_; }
  // The bytes the table holds, its arena and slots, and what its next growth would add.
  std::size_t bytes() const;
  // Forgets every key and gives back the memory.
  void clear();

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  static constexpr std::size_t kFirstSlots = 1024;

  struct Slot {
    std::uint32_t tag = 0;    // the hash's lower half, which also places it
    std::uint32_t place = 0;  // block << 20 | offset
    std::uint32_t length = 0;
    std::uint32_t value = kAbsent;
  };

  std::string_view keyAt(const Slot& slot) const;
  std::size_t slotOf(std::string_view key, std::uint64_t hash) const;
  std::uint32_t store(std::string_view key);
  void grow();

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::size_t> blockSizes_;
  std::size_t used_ = 0;  // bytes used in the last block
  std::size_t arenaBytes_ = 0;
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_BYTE_TABLE_H
