// A set of small numbers (available tags, groups of them) over words the caller provides, so
// that a negotiation keeps its sets on its own stack or in its one block.
#ifndef QUORVEL_NEGOTIATE_SRC_BITS_H
#define QUORVEL_NEGOTIATE_SRC_BITS_H

#include <cstddef>
#include <cstdint>

namespace quorvelneg {
namespace detail {

constexpr std::size_t wordsFor(std::size_t count) { return (count + 63) / 64; }

class Bits {
 public:
  Bits() = default;
  Bits(std::uint64_t* words, std::size_t count) : words_(words), count_(count) {}

  std::size_t count() const { return count_; }
  bool test(std::size_t i) const { return (words_[i / 64] >> (i % 64)) & 1u; }
  void set(std::size_t i) { words_[i / 64] |= std::uint64_t{1} << (i % 64); }
  void reset(std::size_t i) { words_[i / 64] &= ~(std::uint64_t{1} << (i % 64)); }
  void clear() {
    for (std::size_t w = 0; w < wordsFor(count_); ++w) words_[w] = 0;
  }
  void fill() {
    clear();
    for (std::size_t w = 0; w < count_ / 64; ++w) words_[w] = ~std::uint64_t{0};
    if (count_ % 64 != 0) words_[count_ / 64] = (std::uint64_t{1} << (count_ % 64)) - 1;
  }
  bool any() const {
    for (std::size_t w = 0; w < wordsFor(count_); ++w) {
      if (words_[w] != 0) return true;
    }
    return false;
  }
  // this = a & ~b
  void assignDifference(const Bits& a, const Bits& b) {
    for (std::size_t w = 0; w < wordsFor(count_); ++w) words_[w] = a.words_[w] & ~b.words_[w];
  }

 private:
  std::uint64_t* words_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace detail
}  // namespace quorvelneg

#endif  // QUORVEL_NEGOTIATE_SRC_BITS_H
