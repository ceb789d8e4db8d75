// The registry as the negotiation reads it: every registry tag once, with its narrow name, its
// language, its priority list and its ordinal, found through the library's public queries the
// first time an entity is built and kept, unchanged, until the library is unloaded. Entities
// index it by tag number, and answers and range forms point at its names.
#ifndef QUORVEL_NEGOTIATE_SRC_REGISTRY_NAMES_H
#define QUORVEL_NEGOTIATE_SRC_REGISTRY_NAMES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quorvelw400.h"

namespace quorvelneg {
namespace detail {

using Index = std::uint32_t;
constexpr Index kNoIndex = 0xFFFFFFFFu;

struct RegistryTag {
  std::string name;                 // "en_US", "en", "zh_TW"
  std::uint64_t packed = 0;         // packName(name)
  Index language = kNoIndex;        // localeToLanguage: the locale's language, or itself
  bool isLanguage = false;          // it has a priority list
  bool hasRegion = false;           // its name has a "_": a locale, not a language code alone
  std::vector<Index> priorityList;  // for a language
  bool hasOrdinal = false;
  int ordinal = 0;

  // The part before "_": "en" of en_US, "zh" of zh_TW.
  std::string_view primary() const { return std::string_view(name).substr(0, name.find('_')); }
};

class RegistryNames {
 public:
  // Walks the registry through its queries. Throws std::bad_alloc.
  RegistryNames();

  std::size_t size() const { return tags_.size(); }
  const RegistryTag& operator[](Index id) const { return tags_[id]; }

  // Returns the number of the registry tag `name` (exactly, as registry forms are written), or
  // kNoIndex.
  Index find(std::string_view name) const;
  Index find(const quorvelw400::LocaleString& name) const;

 private:
  Index probe(std::uint64_t packed) const;
  void index();

  std::vector<RegistryTag> tags_;
  std::vector<Index> buckets_;  // open addressing over packed names
};

// Returns the one walk of this copy of the library, made on first use (thread-safe).
const RegistryNames& registryNames();

// Packs a tag of at most eight ASCII units into one word (its length and seven bits a unit,
// with the top bit set); 0 for anything else.
std::uint64_t packName(std::string_view name);

}  // namespace detail
}  // namespace quorvelneg

#endif  // QUORVEL_NEGOTIATE_SRC_REGISTRY_NAMES_H
