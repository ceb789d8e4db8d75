// An entity as the negotiation reads it: its available tags with what each means, and what
// depends only on them and the registry, found once when it is built: each registry tag's
// available tag, each language's available tags in the order of its priority list, the order of
// dominance, the preferences read, the answer with no request. A negotiation then asks it
// questions over sets of its tags (the ones a header leaves) without allocating.
#ifndef QUORVEL_NEGOTIATE_SRC_ENTITY_H
#define QUORVEL_NEGOTIATE_SRC_ENTITY_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bits.h"
#include "registry_names.h"
#include "tag_reading.h"
#include "text_sink.h"

namespace quorvelneg {
namespace detail {

// The rules, numbered as quorvel_rule.
enum class Rule : std::uint8_t {
  kNone = 0,
  kExact = 1,
  kLanguage = 2,
  kPreference = 3,
  kWildcard = 4,
  kSource = 5,
  kDominance = 6,
  kHeaderIgnored = 7,
};

// What a request, a preference or a range is taken as.
struct Key {
  enum Kind : std::uint8_t { kNone, kRegistry, kOwn, kSource, kUnread, kOwnLanguage };
  Kind kind = kNone;
  // kRegistry: the registry tag; kOwn: the available tag; kOwnLanguage: the language the
  // registry lacks, of the site's own tags
  Index id = kNoIndex;
};

struct Decision {
  Rule rule = Rule::kNone;
  Rule within = Rule::kNone;     // kWildcard, kHeaderIgnored: the site's rule that chose
  Index answer = kNoIndex;       // the available tag
  Index language = kNoIndex;     // the registry language the answer was reached through
  Index ownLanguage = kNoIndex;  // or the language, which the registry lacks, of own tags
  std::uint32_t range = 0;       // kExact, kLanguage: the range's place; kWildcard: of "*"
  std::uint32_t preference = 0;  // the site's preference that chose, from 1
};

struct AvailableTag {
  std::string spelling;       // as the site wrote it
  Index registry = kNoIndex;  // the registry tag it means
  bool source = false;        // SOURCE, the source content
  std::uint32_t order = 0;    // its place in the site's list
  // A site's own tag (no registry tag): the registry language its code stands for, or else the
  // language, which the registry lacks, it shares with the site's other tags of that code.
  Index language = kNoIndex;
  Index ownLanguage = kNoIndex;
};

class Entity {
 public:
  // Builds the entity, or writes why not to `error` and returns null. Throws std::bad_alloc.
  static std::unique_ptr<Entity> create(const std::vector<std::string_view>& available,
                                        const std::vector<std::string_view>& preferences,
                                        bool source, TextSink& error);

  // Returns the entity with the registry tag `tag` added after its own tags, which keep their
  // places (so that keys read for one serve the other), or null when it has that tag already.
  // Throws std::bad_alloc.
  static std::unique_ptr<Entity> withAddition(const Entity& base, Index tag);
  // The same with a tag of the site's own (one the registry lacks, as `spelling` writes it),
  // whose ranges read otherwise than for the base. Throws std::bad_alloc.
  static std::unique_ptr<Entity> withOwnAddition(const Entity& base, std::string_view spelling);

  std::size_t size() const { return tags_.size(); }
  const AvailableTag& tag(Index i) const { return tags_[i]; }
  // The form a tag is matched on: its registry form, "SOURCE", or its spelling.
  const char* form(Index i) const;
  bool hasSource() const { return source_ != kNoIndex; }
  Index sourceTag() const { return source_; }
  // Every available tag.
  Bits all() const { return Bits(const_cast<std::uint64_t*>(allWords_.data()), tags_.size()); }
  const std::vector<Key>& preferences() const { return preferences_; }
  // The preferences as the site wrote them, each that is read.
  const std::vector<std::string>& preferenceSpellings() const { return preferenceSpellings_; }
  std::size_t ownGroups() const { return ownPrefixes_.size(); }
  // The available tag that is the registry tag `tag`, or kNoIndex.
  Index availableOf(Index tag) const { return exactOf_[tag]; }
  // The group of the site's own tags a range names or refuses by prefix, or kNoIndex.
  Index ownGroupOf(std::string_view range) const;
  // The groups a range names or refuses by prefix, as written and without its script subtag,
  // in one word (each kNoIndex for none): sr-Latn-RS refuses sr_RS as sr-RS does.
  std::uint64_t ownGroupsOf(std::string_view range) const;
  // The site's own tag that `text` names, in any case and separators, with or without a script
  // subtag, or kNoIndex.
  Index ownTagNamed(std::string_view text) const;
  // The same with the spelling alone.
  Index ownTagSpelled(std::string_view text) const;
  // The code, in lower case, of a language of own tags the registry lacks.
  const char* ownLanguageName(Index language) const { return ownLanguages_[language].code.c_str(); }

  // The text of a key: a registry form, the site's spelling of its own tag, "SOURCE"; null for
  // none. Points into the entity or the registry names.
  const char* nameOf(Key key) const;

  // How a request or preference is taken: SOURCE, the site's own tag it names, else its
  // registry form, else the language the registry lacks of own tags that its code is.
  Key keyOfRequest(std::string_view tag) const;
  // How a range is taken: the site's own tag it names (with or without its extensions), else
  // its registry form, else the language the registry lacks of own tags that its code is.
  Key keyOfRange(std::string_view range) const;

  struct Match {
    Index answer = kNoIndex;
    Index language = kNoIndex;     // when reached through the key's language
    Index ownLanguage = kNoIndex;  // or through a language the registry lacks
    bool throughLanguage() const { return language != kNoIndex || ownLanguage != kNoIndex; }
  };
  // getFallbackByLocale over `candidates`: the key's own tag, else the best candidate of its
  // language's priority list, else the site's own tags of that language (the ones the site
  // prefers first, then in the site's order). A language the registry lacks has only those.
  // `exhausted`, when given, keeps by language (languageSlots) whether none of the site's own tags
  // of it is a candidate, found once, so that a header of many ranges of one language scans them
  // once, however many the site has.
  Match resolve(Key key, const Bits& candidates, Bits* exhausted = nullptr) const;
  // None for an entity without own tags of a language, which has nothing to keep.
  std::size_t languageSlots() const {
    return ownOfLanguage_.empty() ? 0 : exactOf_.size() + ownLanguages_.size();
  }
  // The site's own choice among `candidates` with no request: the first preference that
  // resolves, then SOURCE, then dominance.
  Decision decideWithin(const Bits& candidates) const;
  // decideWithin over every tag, found once.
  const Decision& defaultDecision() const { return default_; }
  // For the request SOURCE, which skips the preferences: SOURCE, then dominance.
  const Decision& sourceRequestDecision() const { return sourceRequest_; }

  // Adds to `marked` the tags a range of weight 0 refuses by basic filtering.
  void markRefused(std::string_view range, Bits& marked, Bits& groupsDone) const;
  // Adds to `marked` the tags a range of nonzero weight names: those its registry form matches
  // by prefix (as taken), and the site's own tags it is a prefix of.
  void markNamed(std::string_view range, Key key, Bits& marked, Bits& groupsDone) const;

 private:
  Entity() = default;
  void build();
  // Finds what depends on the whole entity: the set of every tag, the answer with no request.
  void decideDefaults();
  Index ownLanguageOf(std::string_view text) const;
  // Orders the own tags of each language, which needs the preferences read.
  void orderOwnLanguages();
  Match resolveLanguage(Index language, const Bits& candidates, Bits* exhausted) const;
  Match resolveOwnLanguage(Index language, const Bits& candidates, Bits* exhausted) const;
  struct Slice;
  // The first candidate of a slice of ownOfLanguage_, or kNoIndex; `slot` in `exhausted`.
  Index firstOwnCandidate(Slice slice, const Bits& candidates, Bits* exhausted,
                          std::size_t slot) const;
  void markFilter(const RegistryFilter& filter, Bits& marked) const;
  void markOwnPrefix(std::string_view range, Bits& marked, Bits& groupsDone) const;
  void markOwnPrefixes(std::string_view range, Bits& marked, Bits& groupsDone) const;
  struct OwnPrefix;
  const OwnPrefix* findOwnPrefix(std::string_view text) const;

  std::vector<AvailableTag> tags_;  // in byte order of their spelling
  Index source_ = kNoIndex;
  std::vector<Key> preferences_;
  std::vector<std::string> preferenceSpellings_;
  std::uint32_t nextOrder_ = 0;

  // By registry tag: its available tag, and for a language its slice of `languageOrder_`
  // (the available tags of its priority list, itself first) and of `primaryMembers_` (the
  // available tags written with its code).
  struct Slice {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
  };
  std::vector<Index> exactOf_;
  std::vector<Slice> languageSlice_;
  std::vector<Index> languageOrder_;
  std::vector<Slice> primarySlice_;
  std::vector<Index> primaryMembers_;
  std::vector<Index> dominance_;  // available registry tags with an ordinal, smallest first
  // By registry language: its slice of `ownOfLanguage_`, the site's own tags of the language in
  // the order they serve it.
  std::vector<Slice> ownSlice_;
  std::vector<Index> ownOfLanguage_;
  // The languages of own tags the registry lacks, their tags in that order too.
  struct OwnLanguage {
    std::string code;
    Slice members;  // into ownOfLanguage_
  };
  std::vector<OwnLanguage> ownLanguages_;

  // The site's own tags by every prefix of their folded spelling that ends at a subtag.
  struct OwnPrefix {
    std::string_view text;  // in a spelling
    std::uint64_t hash = 0;
    Index exact = kNoIndex;     // the own tag whose whole spelling this is
    Index language = kNoIndex;  // the language the registry lacks that this code is
    Slice members;              // into ownMembers_
  };
  std::vector<OwnPrefix> ownPrefixes_;
  std::vector<Index> ownMembers_;
  std::vector<Index> ownBuckets_;

  std::vector<std::uint64_t> allWords_;
  Decision default_;
  Decision sourceRequest_;
};

}  // namespace detail
}  // namespace quorvelneg

#endif  // QUORVEL_NEGOTIATE_SRC_ENTITY_H
