#include "report/byte_table.h"

#include <cstring>
#include <random>
#include <stdexcept>

namespace quorvel_tool {

namespace {

// A seed of this process's own: the headers come from visitors, and one who knew the hash could
// send headers that all fall on one slot.
std::uint64_t processSeed() {
  std::random_device device;
  return (std::uint64_t{device()} << 32) ^ device() ^ 0x9E3779B97F4A7C15ULL;
}

const std::uint64_t kSeed = processSeed();

__extension__ typedef unsigned __int128 Wide;

std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
  // The 128-bit product of two words, folded: every bit of each reaches every bit of the result.
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t wordAt(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

std::uint64_t ByteTable::hashOf(std::string_view key) {
  const char* bytes = key.data();
  std::size_t left = key.size();
  std::uint64_t hash = kSeed ^ (left * 0xA0761D6478BD642FULL);
  for (; left >= 16; left -= 16, bytes += 16) {
    hash = mix(wordAt(bytes) ^ 0xE7037ED1A0B428DBULL, wordAt(bytes + 8) ^ hash);
  }
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (left >= 8) {
    a = wordAt(bytes);
    b = wordAt(bytes + left - 8);
  } else if (left > 0) {
    for (std::size_t i = 0; i < left; ++i) a = (a << 8) | static_cast<unsigned char>(bytes[i]);
    b = left;
  }
  return mix(a ^ 0x8EBC6AF09C88C6E3ULL, b ^ hash ^ 0x589965CC75374CC3ULL);
}

std::string_view ByteTable::keyAt(const Slot& slot) const {
  return {blocks_[slot.place >> 20].get() + (slot.place & (kBlockBytes - 1)), slot.length};
}

std::size_t ByteTable::slotOf(std::string_view key, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const auto tag = static_cast<std::uint32_t>(hash);
  for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.value == kAbsent) return i;
    // An empty key may have no data, which memcmp must not be given.
    if (slot.tag == tag && slot.length == key.size() &&
        (key.empty() || std::memcmp(keyAt(slot).data(), key.data(), key.size()) == 0)) {
      return i;
    }
  }
}

std::uint32_t ByteTable::find(std::string_view key, std::uint64_t hash) const {
  if (slots_.empty()) return kAbsent;
  return slots_[slotOf(key, hash)].value;
}

std::uint32_t ByteTable::store(std::string_view key) {
  // A key larger than a block has a block of its own, at whose start it lies.
  const bool own = key.size() > kBlockBytes;
  if (blocks_.empty() || own || used_ + key.size() > blockSizes_.back()) {
    const std::size_t size = own ? key.size() : kBlockBytes;
    if (blocks_.size() >= 4096) throw std::length_error("the table's arena is full");
    blocks_.emplace_back(new char[size]);
    blockSizes_.push_back(size);
    arenaBytes_ += size;
    used_ = 0;
  }
  const auto place = static_cast<std::uint32_t>(((blocks_.size() - 1) << 20) | used_);
  if (!key.empty()) std::memcpy(blocks_.back().get() + used_, key.data(), key.size());
  used_ += key.size();
  if (own) used_ = blockSizes_.back();  // nothing else goes into it
  return place;
}

std::uint32_t* ByteTable::findOrAdd(std::string_view key, std::uint64_t hash, std::uint32_t value) {
  if (slots_.empty()) slots_.resize(kFirstSlots);
  // At most half full, so that a missing key ends its probe soon; the table grows before the
  // probe, so that the slot found stays where it is. The slots place keys by 32 bits of their
  // hash, enough for the tables the tally's bounds allow.
  if ((size_ + 1) * 2 > slots_.size()) grow();
  Slot& slot = slots_[slotOf(key, hash)];
  if (slot.value != kAbsent) return &slot.value;
  slot.tag = static_cast<std::uint32_t>(hash);
  slot.length = static_cast<std::uint32_t>(key.size());
  slot.place = store(key);
  slot.value = value;
  ++size_;
  return &slot.value;
}

void ByteTable::grow() {
  std::vector<Slot> slots(slots_.size() * 2);
  const std::size_t mask = slots.size() - 1;
  for (const Slot& slot : slots_) {
    if (slot.value == kAbsent) continue;
    std::size_t i = slot.tag & mask;
    while (slots[i].value != kAbsent) i = (i + 1) & mask;
    slots[i] = slot;
  }
  slots_.swap(slots);
}

std::size_t ByteTable::bytes() const {
  const std::size_t slots = slots_.capacity() * sizeof(Slot);
  return arenaBytes_ + slots + 2 * slots;
}

void ByteTable::clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  blockSizes_.clear();
  used_ = 0;
  arenaBytes_ = 0;
  std::vector<Slot>().swap(slots_);
  size_ = 0;
}

}  // namespace quorvel_tool
