/*
 * Turns the tags a site offers into lookup tables and uses them to pick the tag that answers a
 * request. The three factories fill tags_ and exactOf_, call build() for the tables, turn
 * preferences into keys, then call orderOwnLanguages() and decideDefaults(), in that order, since
 * each step reads what the earlier ones left. A tag is tied to a registry entry, is the source, or
 * is the site's own; own tags are found through a hash table of folded prefixes. At lookup, text
 * becomes a Key, resolve() turns the Key into an index in tags_, and candidate sets limit which
 * indices may answer.
 */
#include "entity.h"

#include <algorithm>
#include <map>
#include <utility>

namespace quorvelneg {
namespace detail {
namespace {

// form() and nameOf() hand out kSource.data() as a C string, which works because the view covers a
// whole literal and so ends in a null character.
constexpr std::string_view kSource = "SOURCE";

bool isSeparator(char c) { return c == '-' || c == '_'; }

}  // namespace

// Returns null and writes the reason to error when a tag is empty or two tags clash. The same
// spelling listed twice is no clash: it collapses into one tag. A listed tag spelled exactly like
// kSource becomes the source even when the source flag is false.
std::unique_ptr<Entity> Entity::create(const std::vector<std::string_view>& available,
                                       const std::vector<std::string_view>& preferences,
                                       bool source, TextSink& error) {
  // Positions in the message count from one, so an empty first tag is reported as tag 1.
  for (std::size_t i = 0; i < available.size(); ++i) {
    if (available[i].empty()) {
      error << "available tag " << static_cast<unsigned long long>(i + 1) << " is empty";
      return nullptr;
    }
  }
  // The site's order: where each spelling first stands in its list.
  std::map<std::string_view, std::uint32_t> firstPlace;
  for (std::size_t i = 0; i < available.size(); ++i) {
    // emplace leaves an existing entry alone, so a repeated spelling keeps its first place: for
    // fr, de, fr the places are fr 0 and de 1.
    firstPlace.emplace(available[i], static_cast<std::uint32_t>(i));
  }
  std::vector<std::string_view> spellings = available;
  if (source) spellings.push_back(kSource);
  // Sorting brings equal spellings together, as std::unique needs, and fixes the indices in tags_
  // by spelling. The site's own order survives only in tag.order: for fr, de the tag de gets index
  // 0 with order 1, and fr gets index 1 with order 0.
  std::sort(spellings.begin(), spellings.end());
  spellings.erase(std::unique(spellings.begin(), spellings.end()), spellings.end());

  std::unique_ptr<Entity> entity(new Entity());
  const RegistryNames& names = registryNames();
  entity->tags_.reserve(spellings.size());
  // One slot per registry entry, holding the index in tags_ of the tag that stands for it, or
  // kNoIndex when that entry is not available.
  entity->exactOf_.assign(names.size(), kNoIndex);
  std::map<std::string, Index> ownByFolding;
  for (const std::string_view spelling : spellings) {
    // The place this tag will take: it is pushed at the end of the loop body, and the returns in
    // between drop the whole entity.
    const auto index = static_cast<Index>(entity->tags_.size());
    AvailableTag tag;
    tag.spelling = std::string(spelling);
    tag.source = spelling == kSource;
    // A source that comes from the flag alone is ordered after the listed tags. With three listed
    // tags they hold 0 to 2, the source gets 3, and nextOrder_ starts at 4. The count test keeps
    // firstPlace[spelling] from inserting a 0 for a spelling that was not listed.
    tag.order = tag.source && firstPlace.count(spelling) == 0
                    ? static_cast<std::uint32_t>(available.size())
                    : firstPlace[spelling];
    // The source is not looked up, so its registry stays kNoIndex and it reaches the last branch
    // below.
    if (!tag.source) tag.registry = registryTagSpelledBy(spelling);
    if (tag.registry != kNoIndex) {
      // Different spellings can stand for one registry entry, and exactOf_ has room for one tag
      // per entry, so the second is turned down.
      const Index earlier = entity->exactOf_[tag.registry];
      if (earlier != kNoIndex) {
        const std::string& form = names[tag.registry].name;
        error << "the available tags ";
        writeQuoted(error, entity->tags_[earlier].spelling);
        error << " and ";
        writeQuoted(error, spelling);
        error << " both mean the "
              << (form.find('_') == std::string::npos ? "language " : "locale ") << form;
        return nullptr;
      }
      entity->exactOf_[tag.registry] = index;
    } else if (!tag.source) {
      std::string folded(spelling);
      for (char& c : folded) c = foldUnit(c);
      // When the folded spelling is already there, emplace changes nothing and inserted.first
      // points at the earlier tag, whose index the message needs.
      const auto inserted = ownByFolding.emplace(std::move(folded), index);
      if (!inserted.second) {
        error << "the available tags ";
        writeQuoted(error, entity->tags_[inserted.first->second].spelling);
        error << " and ";
        writeQuoted(error, spelling);
        error << " differ only in letter case and separators, so no visitor can tell them apart";
        return nullptr;
      }
    } else {
      entity->source_ = index;
    }
    entity->tags_.push_back(std::move(tag));
  }
  entity->nextOrder_ = static_cast<std::uint32_t>(available.size() + 1);
  // Must run before the preferences are read, because keyOfRequest() searches the own prefixes and
  // own languages made here.
  entity->build();

  for (const std::string_view preference : preferences) {
    // The spelling is kept even when it gives no key, so that withOwnAddition() can read it again
    // once another own tag exists.
    entity->preferenceSpellings_.emplace_back(preference);
    const Key key = entity->keyOfRequest(preference);
    if (key.kind != Key::kNone) entity->preferences_.push_back(key);
  }
  entity->orderOwnLanguages();
  entity->decideDefaults();
  return entity;
}

// Makes a copy of base with one registry tag more and leaves base as it is. The argument is an
// index into the registry, not into tags_. Returns null when base already offers that tag.
std::unique_ptr<Entity> Entity::withAddition(const Entity& base, Index tag) {
  if (base.exactOf_[tag] != kNoIndex) return nullptr;
  std::unique_ptr<Entity> entity(new Entity());
  entity->tags_ = base.tags_;
  AvailableTag added;
  added.spelling = registryNames()[tag].name;
  added.registry = tag;
  added.order = base.nextOrder_;
  entity->nextOrder_ = base.nextOrder_ + 1;
  entity->preferenceSpellings_ = base.preferenceSpellings_;
  entity->exactOf_ = base.exactOf_;
  // Set before the push, so size() is the index the added tag is about to take.
  entity->exactOf_[tag] = static_cast<Index>(entity->tags_.size());
  entity->tags_.push_back(std::move(added));
  entity->source_ = base.source_;
  entity->build();
  // The keys can be copied as they are: the new tag is appended, so older indices in tags_ hold,
  // and build() numbers the own languages from the same own tags in the same order.
  entity->preferences_ = base.preferences_;
  entity->orderOwnLanguages();
  entity->decideDefaults();
  return entity;
}

// Makes a copy of base with one own tag more. The spelling is not compared with the registry or
// with the tags already present, so the caller must have settled both. Unlike withAddition(), it
// has no null result.
std::unique_ptr<Entity> Entity::withOwnAddition(const Entity& base, std::string_view spelling) {
  std::unique_ptr<Entity> entity(new Entity());
  entity->tags_ = base.tags_;
  AvailableTag added;
  added.spelling = std::string(spelling);
  added.order = base.nextOrder_;
  entity->nextOrder_ = base.nextOrder_ + 1;
  // Copied without a new entry, since an own tag stands for no registry entry.
  entity->exactOf_ = base.exactOf_;
  entity->tags_.push_back(std::move(added));
  entity->source_ = base.source_;
  entity->build();
  // The added tag may be what a preference names.
  entity->preferenceSpellings_ = base.preferenceSpellings_;
  // Keys from base will not do here: keyOfRequest() tries own tags before the registry, so a
  // preference that had a registry key, or none, may now name the added tag.
  for (const std::string& preference : entity->preferenceSpellings_) {
    const Key key = entity->keyOfRequest(preference);
    if (key.kind != Key::kNone) entity->preferences_.push_back(key);
  }
  entity->orderOwnLanguages();
  entity->decideDefaults();
  return entity;
}

// Fills ownOfLanguage_ with the own tags grouped by language, best first within a group. It needs
// the languages set by build() and the final preferences_, and must run before decideDefaults(),
// whose resolving walks these slices.
void Entity::orderOwnLanguages() {
  const RegistryNames& names = registryNames();
  // The site's own tags it prefers come first, in the order of its preferences, then the others
  // in the order it lists them.
  constexpr std::size_t kUnpreferred = ~std::size_t{0};
  std::vector<std::size_t> preferred(tags_.size(), kUnpreferred);
  for (std::size_t p = 0; p < preferences_.size(); ++p) {
    const Key key = preferences_[p];
    // Only the first preference naming a tag counts; a later repeat does not move it back.
    if (key.kind == Key::kOwn && preferred[key.id] == kUnpreferred) preferred[key.id] = p;
  }
  std::vector<Index> own;
  for (Index i = 0; i < tags_.size(); ++i) {
    if (tags_[i].registry == kNoIndex && !tags_[i].source) own.push_back(i);
  }
  // kUnpreferred is the largest size_t, so tags without a preference sort last and fall through to
  // the site's order. With A, B, C listed in that order and C preferred, the result is C, A, B.
  std::stable_sort(own.begin(), own.end(), [&](Index a, Index b) {
    if (preferred[a] != preferred[b]) return preferred[a] < preferred[b];
    return tags_[a].order < tags_[b].order;
  });
  ownSlice_.assign(names.size(), Slice());
  ownOfLanguage_.clear();
  for (Index language = 0; language < names.size(); ++language) {
    if (!names[language].isLanguage) continue;
    Slice& slice = ownSlice_[language];
    slice.begin = static_cast<std::uint32_t>(ownOfLanguage_.size());
    for (const Index i : own) {
      if (tags_[i].language == language) ownOfLanguage_.push_back(i);
    }
    slice.end = static_cast<std::uint32_t>(ownOfLanguage_.size());
  }
  // Languages the registry lacks go into the same array, after the registry's, so
  // firstOwnCandidate() can walk either kind of slice.
  for (Index group = 0; group < ownLanguages_.size(); ++group) {
    Slice& slice = ownLanguages_[group].members;
    slice.begin = static_cast<std::uint32_t>(ownOfLanguage_.size());
    for (const Index i : own) {
      if (tags_[i].ownLanguage == group) ownOfLanguage_.push_back(i);
    }
    slice.end = static_cast<std::uint32_t>(ownOfLanguage_.size());
  }
}

// Works out two answers ahead of time: default_, with the full set of tags as candidates, and
// sourceRequest_, which passes over the preferences and takes the source or else the first tag of
// dominance_. With neither, sourceRequest_ stays a plain Decision.
void Entity::decideDefaults() {
  allWords_.resize(wordsFor(size()));
  Bits(allWords_.data(), size()).fill();
  default_ = decideWithin(all());
  sourceRequest_ = Decision();
  if (source_ != kNoIndex) {
    sourceRequest_.rule = Rule::kSource;
    sourceRequest_.answer = source_;
  } else if (!dominance_.empty()) {
    sourceRequest_.rule = Rule::kDominance;
    sourceRequest_.answer = dominance_.front();
  }
}

// Derives the lookup tables from tags_ and exactOf_, which must be complete by now. Several tables
// are appended to without being cleared first, so call it once, on a new Entity; a second call
// would leave stale and doubled entries.
void Entity::build() {
  const RegistryNames& names = registryNames();

  // Each language's available tags, in the order getFallbackWithinLanguage tries them.
  languageSlice_.assign(names.size(), Slice());
  for (Index language = 0; language < names.size(); ++language) {
    if (!names[language].isLanguage) continue;
    Slice& slice = languageSlice_[language];
    slice.begin = static_cast<std::uint32_t>(languageOrder_.size());
    // The language's own tag goes ahead of its priority list, and unavailable entries are left
    // out. If the list is a, b, c and only the language itself and b are available, the slice
    // holds the language, then b.
    if (exactOf_[language] != kNoIndex) languageOrder_.push_back(exactOf_[language]);
    for (const Index element : names[language].priorityList) {
      if (exactOf_[element] != kNoIndex) languageOrder_.push_back(exactOf_[element]);
    }
    slice.end = static_cast<std::uint32_t>(languageOrder_.size());
  }

  // The available registry tags by the language code they are written with.
  std::vector<std::pair<Index, Index>> byCode;
  for (Index i = 0; i < tags_.size(); ++i) {
    if (tags_[i].registry == kNoIndex) continue;
    const Index code = names.find(names[tags_[i].registry].primary());
    if (code != kNoIndex) byCode.emplace_back(code, i);
  }
  // Sorting by code makes the tags of one code adjacent, which the slices below depend on.
  std::sort(byCode.begin(), byCode.end());
  primarySlice_.assign(names.size(), Slice());
  for (const auto& entry : byCode) {
    Slice& slice = primarySlice_[entry.first];
    // An empty slice means this is the code's first tag, so its start is fixed here; later tags
    // only move the end. Pairs (5,0), (5,3), (9,1) give members 0, 3, 1, with slice 0 to 2 for
    // code 5 and 2 to 3 for code 9.
    if (slice.begin == slice.end) slice.begin = static_cast<std::uint32_t>(primaryMembers_.size());
    primaryMembers_.push_back(entry.second);
    slice.end = static_cast<std::uint32_t>(primaryMembers_.size());
  }

  for (Index i = 0; i < tags_.size(); ++i) {
    if (tags_[i].registry != kNoIndex && names[tags_[i].registry].hasOrdinal) {
      dominance_.push_back(i);
    }
  }
  // The lowest ordinal comes first, and equal ordinals keep their order in tags_. Own tags and the
  // source are not in this list.
  std::stable_sort(dominance_.begin(), dominance_.end(), [&](Index a, Index b) {
    return names[tags_[a].registry].ordinal < names[tags_[b].registry].ordinal;
  });

  // Each own tag's language: the registry's, or one the registry lacks that its code names.
  std::map<std::string, Index> ownLanguageCodes;
  ownLanguages_.clear();
  for (AvailableTag& tag : tags_) {
    tag.language = kNoIndex;
    tag.ownLanguage = kNoIndex;
    if (tag.registry != kNoIndex || tag.source || !isLanguageTag(tag.spelling)) continue;
    const std::string_view code = firstSubtag(tag.spelling);
    tag.language = registryLanguageOfCode(code);
    // A language known to the registry wins. Otherwise a group is made only for a code of two to
    // eight letters; other own tags stay without a language and have no fallback once refused.
    if (tag.language != kNoIndex || code.size() < 2 || code.size() > 8) continue;
    bool letters = true;
    for (const char c : code) letters = letters && foldUnit(c) >= 'a' && foldUnit(c) <= 'z';
    if (!letters) continue;
    std::string folded(code);
    for (char& c : folded) c = foldUnit(c);
    // The size before the push is the new group's index. If the code is already known, emplace
    // returns the existing index instead, so tags sharing a code share a group.
    const auto inserted =
        ownLanguageCodes.emplace(folded, static_cast<Index>(ownLanguages_.size()));
    // The members stay empty until orderOwnLanguages() fills them in.
    if (inserted.second) ownLanguages_.push_back({folded, Slice()});
    tag.ownLanguage = inserted.first->second;
  }

  // The site's own tags under every prefix a range can name: each subtag boundary, and the
  // whole tag.
  std::map<std::string, std::pair<std::string_view, std::vector<Index>>> prefixes;
  std::map<std::string, Index> whole;
  for (Index i = 0; i < tags_.size(); ++i) {
    if (tags_[i].registry != kNoIndex || tags_[i].source) continue;
    const std::string_view spelling = tags_[i].spelling;
    for (std::size_t end = 1; end <= spelling.size(); ++end) {
      // Stops only where a subtag ends. For ab-Cdef-GH the ends are 2, 7 and 10, giving ab,
      // ab-Cdef and the whole tag; a cut such as ab-Cd is not recorded.
      if (end < spelling.size() && !isSeparator(spelling[end])) continue;
      const std::string_view prefix = spelling.substr(0, end);
      std::string folded(prefix);
      for (char& c : folded) c = foldUnit(c);
      auto& entry = prefixes[folded];
      // A view into tags_, whose strings must stay put while it is in use. Tags sharing a prefix
      // overwrite one another's spelling here, which does no harm because hashing and comparison
      // both work on the folded form.
      entry.first = prefix;
      entry.second.push_back(i);
      if (end == spelling.size()) whole[folded] = i;
    }
  }
  for (const auto& entry : prefixes) {
    OwnPrefix prefix;
    prefix.text = entry.second.first;
    prefix.hash = foldedHash(prefix.text);
    const auto exact = whole.find(entry.first);
    if (exact != whole.end()) prefix.exact = exact->second;
    const auto language = ownLanguageCodes.find(entry.first);
    // Marks a prefix that is also the code of an own language, so ownLanguageOf() can use the same
    // table.
    if (language != ownLanguageCodes.end()) prefix.language = language->second;
    prefix.members.begin = static_cast<std::uint32_t>(ownMembers_.size());
    ownMembers_.insert(ownMembers_.end(), entry.second.second.begin(), entry.second.second.end());
    prefix.members.end = static_cast<std::uint32_t>(ownMembers_.size());
    ownPrefixes_.push_back(prefix);
  }
  if (!ownPrefixes_.empty()) {
    // The count is a power of two, so masking with buckets - 1 acts as a remainder, and it is at
    // least twice the number of prefixes, so free buckets remain to end a search. Twenty prefixes
    // need 40 and get 64.
    std::size_t buckets = 16;
    while (buckets < ownPrefixes_.size() * 2) buckets *= 2;
    ownBuckets_.assign(buckets, kNoIndex);
    for (Index p = 0; p < ownPrefixes_.size(); ++p) {
      // A taken bucket sends the entry on to the next, wrapping at the end; findOwnPrefix() must
      // step the same way. Prefixes differ once folded, so no test for equality is needed.
      std::size_t bucket = ownPrefixes_[p].hash & (buckets - 1);
      while (ownBuckets_[bucket] != kNoIndex) bucket = (bucket + 1) & (buckets - 1);
      ownBuckets_[bucket] = p;
    }
  }
}

// Gives the registry's name for a registry tag, whatever spelling the site used, and the site's
// spelling for an own tag. The latter pointer belongs to this entity and lasts no longer than it
// does.
const char* Entity::form(Index i) const {
  const AvailableTag& tag = tags_[i];
  if (tag.source) return kSource.data();
  if (tag.registry != kNoIndex) return registryNames()[tag.registry].name.c_str();
  return tag.spelling.c_str();
}

// The kind says which table key.id indexes, so a Key must be used with the entity whose numbering
// it follows. Kinds that name nothing give null.
const char* Entity::nameOf(Key key) const {
  switch (key.kind) {
    case Key::kRegistry:
      return registryNames()[key.id].name.c_str();
    case Key::kOwn:
      return tags_[key.id].spelling.c_str();
    case Key::kSource:
      return kSource.data();
    case Key::kOwnLanguage:
      return ownLanguages_[key.id].code.c_str();
    case Key::kNone:
    case Key::kUnread:
      break;
  }
  return nullptr;
}

const Entity::OwnPrefix* Entity::findOwnPrefix(std::string_view text) const {
  if (ownBuckets_.empty() || text.empty()) return nullptr;
  const std::uint64_t hash = foldedHash(text);
  const std::size_t mask = ownBuckets_.size() - 1;
  // Ends at the first free bucket, and build() leaves at least half of them free. The hashes are
  // compared first as a cheap filter; foldedEqual() settles two texts with equal hashes.
  for (std::size_t bucket = hash & mask;; bucket = (bucket + 1) & mask) {
    const Index p = ownBuckets_[bucket];
    if (p == kNoIndex) return nullptr;
    if (ownPrefixes_[p].hash == hash && foldedEqual(ownPrefixes_[p].text, text)) {
      return &ownPrefixes_[p];
    }
  }
}

Index Entity::ownGroupOf(std::string_view range) const {
  const OwnPrefix* prefix = findOwnPrefix(range);
  return prefix == nullptr ? kNoIndex : static_cast<Index>(prefix - ownPrefixes_.data());
}

// Packs two positions in ownPrefixes_ into one number: the range as written in the upper 32 bits,
// its form without script in the lower. Groups 3 and 7 give (3 << 32) | 7, and kNoIndex fills a
// half that has no group.
std::uint64_t Entity::ownGroupsOf(std::string_view range) const {
  char buffer[kScriptFreeBytes];
  const std::string_view scriptFree = withoutScript(range, buffer);
  const Index second = scriptFree.empty() ? kNoIndex : ownGroupOf(scriptFree);
  return (std::uint64_t{ownGroupOf(range)} << 32) | second;
}

// A text may be a known prefix without being a tag: if ab-CD is the only own tag, ab is found but
// its exact is kNoIndex.
Index Entity::ownTagSpelled(std::string_view text) const {
  const OwnPrefix* prefix = findOwnPrefix(text);
  return prefix == nullptr ? kNoIndex : prefix->exact;
}

// The text as written is tried before its form without script, so an own tag that spells out the
// script wins over one that omits it.
Index Entity::ownTagNamed(std::string_view text) const {
  if (ownBuckets_.empty()) return kNoIndex;
  const Index spelled = ownTagSpelled(text);
  if (spelled != kNoIndex) return spelled;
  char buffer[kScriptFreeBytes];
  const std::string_view scriptFree = withoutScript(text, buffer);
  return scriptFree.empty() ? kNoIndex : ownTagSpelled(scriptFree);
}

Index Entity::ownLanguageOf(std::string_view text) const {
  if (ownLanguages_.empty()) return kNoIndex;
  const OwnPrefix* prefix = findOwnPrefix(firstSubtag(text));
  return prefix == nullptr ? kNoIndex : prefix->language;
}

// The order decides ties: the source, matched by exact spelling, then an own tag, then a registry
// form, and last a bare own language. With no match the kind keeps its initial value and the id is
// kNoIndex.
Key Entity::keyOfRequest(std::string_view tag) const {
  Key key;
  if (tag == kSource) {
    key.kind = Key::kSource;
    return key;
  }
  key.id = ownTagNamed(tag);
  if (key.id != kNoIndex) {
    key.kind = Key::kOwn;
    return key;
  }
  key.id = registryFormOfTag(tag);
  if (key.id != kNoIndex) {
    key.kind = Key::kRegistry;
    return key;
  }
  key.id = ownLanguageOf(tag);
  if (key.id != kNoIndex) key.kind = Key::kOwnLanguage;
  return key;
}

// Differs from keyOfRequest() in two ways: the source's name gets no special treatment, and an own
// tag is also looked for after withoutExtensions().
Key Entity::keyOfRange(std::string_view range) const {
  Key key;
  if (!ownBuckets_.empty()) {
    key.id = ownTagNamed(range);
    if (key.id == kNoIndex) key.id = ownTagNamed(withoutExtensions(range));
    if (key.id != kNoIndex) {
      key.kind = Key::kOwn;
      return key;
    }
  }
  key.id = registryFormOfRange(range);
  if (key.id != kNoIndex) {
    key.kind = Key::kRegistry;
    return key;
  }
  key.id = ownLanguageOf(range);
  if (key.id != kNoIndex) key.kind = Key::kOwnLanguage;
  return key;
}

// Finds the first candidate in a slice of ownOfLanguage_. A fruitless scan sets the slot's bit in
// exhausted, so repeated requests for that language return at once. The bits hold good only while
// candidates gains no members; passing null turns the shortcut off.
Index Entity::firstOwnCandidate(Slice slice, const Bits& candidates, Bits* exhausted,
                                std::size_t slot) const {
  if (slice.begin == slice.end || (exhausted != nullptr && exhausted->test(slot))) {
    return kNoIndex;
  }
  for (std::uint32_t k = slice.begin; k < slice.end; ++k) {
    if (candidates.test(ownOfLanguage_[k])) return ownOfLanguage_[k];
  }
  if (exhausted != nullptr) exhausted->set(slot);
  return kNoIndex;
}

Entity::Match Entity::resolveLanguage(Index language, const Bits& candidates,
                                      Bits* exhausted) const {
  Match match;
  const Slice slice = languageSlice_[language];
  for (std::uint32_t k = slice.begin; k < slice.end; ++k) {
    if (candidates.test(languageOrder_[k])) {
      match.answer = languageOrder_[k];
      match.language = language;
      return match;
    }
  }
  // Own tags are tried after the registry tags of the language. The slot is the language's
  // registry index.
  match.answer = firstOwnCandidate(ownSlice_[language], candidates, exhausted, language);
  if (match.answer != kNoIndex) match.language = language;
  return match;
}

Entity::Match Entity::resolveOwnLanguage(Index language, const Bits& candidates,
                                         Bits* exhausted) const {
  Match match;
  // Slots for own languages start after the registry's, so the two cannot collide: with 900
  // registry entries, own language 2 uses slot 902. The exhausted set must have room for both
  // ranges.
  match.answer = firstOwnCandidate(ownLanguages_[language].members, candidates, exhausted,
                                   exactOf_.size() + language);
  if (match.answer != kNoIndex) match.ownLanguage = language;
  return match;
}

// Tries the exact tag, then falls back to its language. The match carries a language only when the
// fallback was used, which tells the two cases apart.
Entity::Match Entity::resolve(Key key, const Bits& candidates, Bits* exhausted) const {
  Match match;
  switch (key.kind) {
    case Key::kRegistry: {
      const Index exact = exactOf_[key.id];
      if (exact != kNoIndex && candidates.test(exact)) {
        match.answer = exact;
        return match;
      }
      const Index language = registryNames()[key.id].language;
      if (language == kNoIndex) return match;
      return resolveLanguage(language, candidates, exhausted);
    }
    case Key::kOwn: {
      if (candidates.test(key.id)) {
        match.answer = key.id;
        return match;
      }
      // Refused, it is served as a request of its language would be.
      const AvailableTag& tag = tags_[key.id];
      if (tag.language != kNoIndex) return resolveLanguage(tag.language, candidates, exhausted);
      if (tag.ownLanguage != kNoIndex) {
        return resolveOwnLanguage(tag.ownLanguage, candidates, exhausted);
      }
      return match;
    }
    case Key::kOwnLanguage:
      return resolveOwnLanguage(key.id, candidates, exhausted);
    case Key::kSource:
      if (source_ != kNoIndex && candidates.test(source_)) match.answer = source_;
      return match;
    case Key::kNone:
    case Key::kUnread:
      break;
  }
  return match;
}

// Tries the preferences in order, then the source, then dominance_, and returns a plain Decision
// if no candidate is reached. Since dominance_ holds registry tags alone, an own tag can be chosen
// here only through a preference.
Decision Entity::decideWithin(const Bits& candidates) const {
  Decision decision;
  for (std::size_t p = 0; p < preferences_.size(); ++p) {
    const Match match = resolve(preferences_[p], candidates);
    if (match.answer != kNoIndex) {
      decision.rule = Rule::kPreference;
      decision.answer = match.answer;
      decision.language = match.language;
      decision.ownLanguage = match.ownLanguage;
      decision.preference = static_cast<std::uint32_t>(p + 1);
      return decision;
    }
  }
  if (source_ != kNoIndex && candidates.test(source_)) {
    decision.rule = Rule::kSource;
    decision.answer = source_;
    return decision;
  }
  for (const Index i : dominance_) {
    if (candidates.test(i)) {
      decision.rule = Rule::kDominance;
      decision.answer = i;
      return decision;
    }
  }
  return decision;
}

// For both kinds filter.tag is a registry index: kExact marks one tag, kPrimary marks the
// available tags written with that language code. Other kinds mark nothing.
void Entity::markFilter(const RegistryFilter& filter, Bits& marked) const {
  if (filter.kind == RegistryFilter::kExact) {
    if (exactOf_[filter.tag] != kNoIndex) marked.set(exactOf_[filter.tag]);
  } else if (filter.kind == RegistryFilter::kPrimary) {
    const Slice slice = primarySlice_[filter.tag];
    for (std::uint32_t k = slice.begin; k < slice.end; ++k) marked.set(primaryMembers_[k]);
  }
}

// Marks the own tags that begin with the range at a subtag boundary. groupsDone needs a bit per
// entry of ownPrefixes_ and must go with a single marked set, because a group already done is
// skipped without looking at marked.
void Entity::markOwnPrefix(std::string_view range, Bits& marked, Bits& groupsDone) const {
  const OwnPrefix* prefix = findOwnPrefix(range);
  if (prefix == nullptr) return;
  const auto group = static_cast<std::size_t>(prefix - ownPrefixes_.data());
  // A range repeated many times marks its tags once.
  if (groupsDone.test(group)) return;
  groupsDone.set(group);
  for (std::uint32_t k = prefix->members.begin; k < prefix->members.end; ++k) {
    marked.set(ownMembers_[k]);
  }
}

void Entity::markOwnPrefixes(std::string_view range, Bits& marked, Bits& groupsDone) const {
  if (ownBuckets_.empty()) return;
  markOwnPrefix(range, marked, groupsDone);
  // sr-Latn;q=0 refuses sr-RS as sr;q=0 would, and sr-Latn-RS names it.
  char buffer[kScriptFreeBytes];
  const std::string_view scriptFree = withoutScript(range, buffer);
  if (!scriptFree.empty()) markOwnPrefix(scriptFree, marked, groupsDone);
}

void Entity::markRefused(std::string_view range, Bits& marked, Bits& groupsDone) const {
  markFilter(refusalOfRange(range), marked);
  markOwnPrefixes(range, marked, groupsDone);
}

void Entity::markNamed(std::string_view range, Key key, Bits& marked, Bits& groupsDone) const {
  if (key.kind == Key::kRegistry) markFilter(namedByForm(key.id), marked);
  // The key may have been found after dropping extensions, in which case the lookup below, which
  // uses the range as written, would miss this tag.
  if (key.kind == Key::kOwn) marked.set(key.id);
  markOwnPrefixes(range, marked, groupsDone);
}

}  // namespace detail
}  // namespace quorvelneg
