// The tags an entity could add, one at a time, and what each would change: for a site that asks
// which translation to add next. Each addition's entity is the base with the tag after its own
// tags, so that a header read for the base is decided again for it without being read again;
// and which of a header's keys can reach each tag is found once, so that a header is decided
// again only for the tags that could change its answer.
#ifndef QUORVEL_NEGOTIATE_SRC_ADDITIONS_H
#define QUORVEL_NEGOTIATE_SRC_ADDITIONS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "entity.h"
#include "negotiation.h"
#include "tag_reading.h"
#include "text_sink.h"

namespace quorvelneg {
namespace detail {

// What deciding a header again for the additions reuses from one header to the next.
struct AdditionWork {
  std::vector<std::uint32_t> marks;  // by addition: the round that last took it
  std::uint32_t round = 0;
  std::vector<std::uint32_t> taken;      // the additions of this round
  std::vector<RegistryFilter> refusals;  // by range: what a range of weight 0 refuses
  std::vector<std::uint64_t> words;      // the extended entity's sets
  std::vector<std::uint64_t> ownWords;   // the scratch of a header read again
};

// One addition that changes a header's answer, and the decision of the entity with it.
struct Change {
  std::size_t addition = 0;
  Decision decision;
};

class Additions {
 public:
  // Returns the additions of `tags` to `base`, or null with a message in `error`: a tag that is
  // no language tag, one the entity has, one given twice. A tag is read as an available tag is:
  // a registry tag in any spelling (ja-JP, ja_JP), else a tag of the site's own (en_IN, es-419,
  // fil_PH). `base` must outlive them. Throws std::bad_alloc.
  static std::unique_ptr<Additions> create(const Entity& base,
                                           const std::vector<std::string_view>& tags,
                                           TextSink& error);

  const Entity& base() const { return *base_; }
  std::size_t size() const { return additions_.size(); }
  // The entity with addition `i`, and the tag it adds: its registry form, or the site's own
  // spelling.
  const Entity& entity(std::size_t i) const { return *additions_[i].entity; }
  const char* name(std::size_t i) const;

  // Appends to `changes` each addition whose entity answers the header otherwise than the base
  // did (another tag, or none), with its decision. The header, the scratch and the outcome are
  // those of its negotiation for the base, with every range read (readEveryRange); the
  // scratch's sets are left as they were.
  void changesOf(std::string_view header, const Scratch& scratch, const Outcome& outcome,
                 AdditionWork& work, std::vector<Change>& changes) const;

 private:
  struct Addition {
    Index tag = kNoIndex;       // kNoIndex for a tag of the site's own
    std::string spelling;       // of a tag of the site's own
    Index language = kNoIndex;  // of a tag of the site's own: its registry language, if any
    Index code = kNoIndex;      // the registry tag of its language code ("de" for de_AT)
    bool hasOrdinal = false;
    int ordinal = 0;
    bool preferred = false;  // of a tag of the site's own: a preference could bring it in
    std::unique_ptr<Entity> entity;
  };

  Additions() = default;
  bool matches(const RegistryFilter& filter, const Addition& addition) const;
  // Whether a range or preference taken as `key`, written `text`, could be answered with a tag
  // of the site's own that is added, or refuse it: by its language code, or its registry
  // language.
  bool reachesOwn(const Addition& addition, Key key, std::string_view text) const;
  // Calls `reached` with each such addition (perhaps more than once), found through indexes, so
  // that a range costs the same however many tags are added.
  template <typename Reached>
  void forEachOwnReached(Key key, std::string_view text, Reached reached) const;
  Index languageOfKey(Key key) const;

 public:
  // Whether a range could name, reach or refuse one of the tags of the site's own added.
  bool reachesAnyOwn(Key key, std::string_view range) const;

 private:
  const Entity* base_ = nullptr;
  std::vector<Addition> additions_;
  // By registry tag: the additions a range or preference with that key can be answered with.
  std::vector<std::vector<std::uint32_t>> byKey_;
  // By count q of the site's preferences: the additions the first q of them can reach.
  std::vector<std::vector<std::uint32_t>> byPreferences_;
  // The additions with a priority ordinal, smallest first.
  std::vector<std::uint32_t> byOrdinal_;
  // The additions of tags of the site's own, which are decided by reading the header again; by
  // the folded hash of their language code, and by their registry language.
  std::vector<std::uint32_t> own_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> ownByCode_;
  std::vector<std::vector<std::uint32_t>> ownByLanguage_;
  // By registry language: each registry tag's place in the order its available tags are tried
  // (the language itself, then its priority list), or -1.
  std::vector<std::vector<std::int16_t>> placeIn_;
  int placeOf(Index language, Index tag) const {
    return language < placeIn_.size() && !placeIn_[language].empty() &&
                   tag < placeIn_[language].size()
               ? placeIn_[language][tag]
               : -1;
  }
};

// What writing a meaning reuses from one header to the next.
struct MeaningWork {
  struct Element {
    std::uint32_t kind;
    Index id;
    std::uint64_t group;  // Entity::ownGroupsOf
    std::uint32_t place;
    // The range as a site's own tag could be named by it (folded, without extensions); empty
    // when it is its registry form.
    std::string_view name;
    std::uint64_t nameHash;
  };
  std::vector<Element> elements;
  std::vector<Element> sorted;
  std::vector<bool> keep;
  struct Refusal {
    int kind;
    Index tag;
    std::uint64_t group;    // as in Element
    std::string_view name;  // as in Element
    std::uint64_t nameHash;
    bool operator<(const Refusal& other) const {
      return kind != other.kind           ? kind < other.kind
             : tag != other.tag           ? tag < other.tag
             : group != other.group       ? group < other.group
             : nameHash != other.nameHash ? nameHash < other.nameHash
                                          : name.size() < other.name.size();
    }
    bool operator==(const Refusal& other) const {
      return kind == other.kind && tag == other.tag && group == other.group &&
             nameHash == other.nameHash && foldedEqual(name, other.name);
    }
  };
  std::vector<Refusal> refusals;
};

// Writes to `out` what the header means to the entity (and to it with a registry tag added, or
// any tag of `additions`, when given): the form of its first range taken, then the keys of its
// ranges taken, in order, without repeats and without the ranges that have none, the groups of
// own tags they name, how they are written where a tag of the site's own among the additions
// could be named or served by them, "*" at its place, and the set of what its ranges of weight
// 0 refuse. Two headers with one meaning get the same answers from
// the entity and from any entity Additions makes of it, and the same first range form.
void writeMeaning(const Entity& entity, std::string_view header, const Scratch& scratch,
                  const Outcome& outcome, const Additions* additions, MeaningWork& work,
                  std::string& out);

}  // namespace detail
}  // namespace quorvelneg

#endif  // QUORVEL_NEGOTIATE_SRC_ADDITIONS_H
