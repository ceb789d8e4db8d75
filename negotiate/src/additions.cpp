/*
 * Works out, for a base entity and a list of candidate tags, which keys and preferences could
 * reach each candidate, and from that which candidates alter a header's answer. create checks the
 * tags and builds the indexes once; changesOf then narrows the candidates for one decided header
 * and decides again for those left. Candidates from the registry reuse the ranges already read,
 * while for the site's own the whole header is negotiated again. writeMeaning encodes a decided
 * header as bytes, so that equivalent headers compare equal. Both read the scratch and outcome of
 * a finished negotiation, which must come first.
 */
#include "additions.h"

#include <algorithm>
#include <tuple>

#include "bits.h"
#include "header_reader.h"

namespace quorvelneg {
namespace detail {
namespace {

// Writes four bytes, lowest first, whatever the value or the host's byte order, so that a field
// needs no separator after it: 0x0102 becomes 02 01 00 00.
void appendWord(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

constexpr std::uint64_t kNoGroups = ~std::uint64_t{0};

void appendGroups(std::string& out, std::uint64_t groups) {
  appendWord(out, static_cast<std::uint32_t>(groups >> 32));
  appendWord(out, static_cast<std::uint32_t>(groups));
}

// The length byte in front lets names of different lengths follow one another without a separator;
// an empty name is the single byte 0.
void appendName(std::string& out, std::string_view name) {
  out += static_cast<char>(std::min<std::size_t>(name.size(), 0xFF));
  for (std::size_t i = 0; i < name.size() && i < 0xFF; ++i) out += foldUnit(name[i]);
}

}  // namespace

// Stops at the first tag it cannot take, with the message in error and null returned. Registry
// tags and tags of the site's own go through separate checks and fill different indexes, but both
// land in additions_ in the order given. The indexes hold positions in that vector, so it must not
// be reordered later.
std::unique_ptr<Additions> Additions::create(const Entity& base,
                                             const std::vector<std::string_view>& tags,
                                             TextSink& error) {
  const RegistryNames& names = registryNames();
  std::unique_ptr<Additions> additions(new Additions());
  additions->base_ = &base;
  // By registry index rather than by text, so that ja-JP and ja_JP in one list count as the same
  // tag given twice.
  std::vector<bool> added(names.size(), false);
  std::vector<std::string_view> own;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const Index tag = registryTagSpelledBy(tags[i]);
    if (tag == kNoIndex) {
      // A tag the registry lacks is added as the site would have it among its own.
      if (!isLanguageTag(tags[i])) {
        error << "the tag to add ";
        writeQuoted(error, tags[i]);
        error << " is no language tag";
        return nullptr;
      }
      const Index had = base.ownTagSpelled(tags[i]);
      const auto twice = std::find_if(own.begin(), own.end(), [&](std::string_view earlier) {
        return foldedEqual(earlier, tags[i]);
      });
      if (had != kNoIndex || twice != own.end()) {
        error << "the tag to add ";
        writeQuoted(error, tags[i]);
        error << (had == kNoIndex ? " is given twice (as " : " is available already (as ");
        writeQuoted(error, had == kNoIndex ? *twice : std::string_view(base.tag(had).spelling));
        error << ")";
        return nullptr;
      }
      own.push_back(tags[i]);
      Addition addition;
      addition.spelling = std::string(tags[i]);
      addition.language = registryLanguageOfCode(firstSubtag(tags[i]));
      addition.entity = Entity::withOwnAddition(base, tags[i]);
      // The position the addition will have once it is pushed below; own_, ownByCode_ and
      // ownByLanguage_ are filled with it beforehand, while addition can still be read, since the
      // push moves from it.
      const auto index = static_cast<std::uint32_t>(additions->additions_.size());
      additions->own_.push_back(index);
      additions->ownByCode_[foldedHash(firstSubtag(tags[i]))].push_back(index);
      if (addition.language != kNoIndex) {
        if (additions->ownByLanguage_.size() <= addition.language) {
          additions->ownByLanguage_.resize(addition.language + 1);
        }
        additions->ownByLanguage_[addition.language].push_back(index);
      }
      additions->additions_.push_back(std::move(addition));
      continue;
    }
    if (base.availableOf(tag) != kNoIndex || added[tag]) {
      error << "the tag to add ";
      writeQuoted(error, tags[i]);
      error << (added[tag] ? " is given twice (as " : " is available already (as ")
            << names[tag].name << ")";
      return nullptr;
    }
    added[tag] = true;
    Addition addition;
    addition.tag = tag;
    addition.code = names.find(names[tag].primary());
    addition.hasOrdinal = names[tag].hasOrdinal;
    addition.ordinal = names[tag].ordinal;
    addition.entity = Entity::withAddition(base, tag);
    additions->additions_.push_back(std::move(addition));
  }

  // A key k is answered with the added tag t when t is k itself, or stands in the priority list
  // of k's language (which the entity with t tries after k itself).
  std::vector<std::vector<std::uint32_t>>& byKey = additions->byKey_;
  byKey.assign(names.size(), {});
  for (std::uint32_t a = 0; a < additions->additions_.size(); ++a) {
    const Index tag = additions->additions_[a].tag;
    if (tag == kNoIndex) continue;
    for (Index key = 0; key < names.size(); ++key) {
      const Index language = names[key].language;
      bool reached = key == tag;
      if (!reached && language != kNoIndex) {
        // With a priority list of x, y for language L, adding y enters the lists of y itself and
        // of every key whose language is L; adding L itself does the same for those keys.
        const std::vector<Index>& list = names[language].priorityList;
        reached = language == tag || std::find(list.begin(), list.end(), tag) != list.end();
      }
      if (reached) byKey[key].push_back(a);
    }
  }
  const std::vector<Key>& preferences = base.preferences();
  // Entry q is the union over the first q preferences and entry 0 is empty, so that changesOf can
  // pick the preferences before the deciding one by index: when the third decided, it reads entry
  // 2.
  additions->byPreferences_.resize(preferences.size() + 1);
  for (std::size_t q = 1; q <= preferences.size(); ++q) {
    std::vector<std::uint32_t> reached = additions->byPreferences_[q - 1];
    const Index key = preferences[q - 1].kind == Key::kRegistry ? preferences[q - 1].id
                      : preferences[q - 1].kind == Key::kOwn
                          ? base.tag(preferences[q - 1].id).language
                          : kNoIndex;
    if (key != kNoIndex) {
      const std::vector<std::uint32_t>& more = byKey[key];
      reached.insert(reached.end(), more.begin(), more.end());
      std::sort(reached.begin(), reached.end());
      reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
    }
    additions->byPreferences_[q] = std::move(reached);
  }
  for (std::uint32_t a = 0; a < additions->additions_.size(); ++a) {
    if (additions->additions_[a].hasOrdinal) additions->byOrdinal_.push_back(a);
  }
  additions->placeIn_.resize(names.size());
  for (Index language = 0; language < names.size(); ++language) {
    if (!names[language].isLanguage) continue;
    std::vector<std::int16_t>& places = additions->placeIn_[language];
    places.assign(names.size(), -1);
    places[language] = 0;
    std::int16_t place = 1;
    for (const Index tag : names[language].priorityList) {
      // The first position in the list wins, and the language keeps 0 even when its list repeats
      // it. The counter moves on past a repeat: a, b, a, c gives a 1, b 2 and c 4.
      if (places[tag] < 0) places[tag] = place;
      ++place;
    }
  }
  // changesOf stops at the first ordinal that is not below the answer's, which is right only on a
  // sorted list.
  std::stable_sort(additions->byOrdinal_.begin(), additions->byOrdinal_.end(),
                   [&](std::uint32_t x, std::uint32_t y) {
                     return additions->additions_[x].ordinal < additions->additions_[y].ordinal;
                   });
  // Which tags of the site's own a preference could bring in.
  for (const std::uint32_t a : additions->own_) {
    Addition& addition = additions->additions_[a];
    for (const std::string& preference : base.preferenceSpellings()) {
      if (additions->reachesOwn(addition, base.keyOfRequest(preference), preference)) {
        addition.preferred = true;
        break;
      }
    }
  }
  return additions;
}

const char* Additions::name(std::size_t i) const {
  const Addition& addition = additions_[i];
  return addition.tag == kNoIndex ? addition.spelling.c_str()
                                  : registryNames()[addition.tag].name.c_str();
}

Index Additions::languageOfKey(Key key) const {
  return key.kind == Key::kRegistry ? registryNames()[key.id].language
         : key.kind == Key::kOwn    ? base_->tag(key.id).language
                                    : kNoIndex;
}

// States the same two conditions that forEachOwnReached answers through its indexes; they have to
// change together, or a preference and a range would disagree on which additions they reach.
bool Additions::reachesOwn(const Addition& addition, Key key, std::string_view text) const {
  if (foldedEqual(firstSubtag(text), firstSubtag(addition.spelling))) return true;
  return addition.language != kNoIndex && languageOfKey(key) == addition.language;
}

template <typename Reached>
void Additions::forEachOwnReached(Key key, std::string_view text, Reached reached) const {
  if (own_.empty()) return;
  const std::string_view code = firstSubtag(text);
  const auto byCode = ownByCode_.find(foldedHash(code));
  if (byCode != ownByCode_.end()) {
    for (const std::uint32_t a : byCode->second) {
      if (foldedEqual(code, firstSubtag(additions_[a].spelling))) reached(a);
    }
  }
  const Index language = languageOfKey(key);
  if (language != kNoIndex && language < ownByLanguage_.size()) {
    // An addition found by its code can be found again here through its language. The callers bear
    // with this: take checks its marks, and reachesAnyOwn only sets a flag.
    for (const std::uint32_t a : ownByLanguage_[language]) reached(a);
  }
}

bool Additions::reachesAnyOwn(Key key, std::string_view range) const {
  bool any = false;
  forEachOwnReached(key, range, [&](std::uint32_t) { any = true; });
  return any;
}

bool Additions::matches(const RegistryFilter& filter, const Addition& addition) const {
  return (filter.kind == RegistryFilter::kExact && filter.tag == addition.tag) ||
         (filter.kind == RegistryFilter::kPrimary && filter.tag == addition.code);
}

// Works in three steps: gather in work.taken the additions that could matter, read what the header
// refuses, then decide again for each one taken. Results are appended to changes without clearing
// it, in rising order of addition. An addition counts only when the answering tag differs, not
// when the same tag is reached by another rule.
void Additions::changesOf(std::string_view header, const Scratch& scratch, const Outcome& outcome,
                          AdditionWork& work, std::vector<Change>& changes) const {
  const std::size_t count = additions_.size();
  if (count == 0) return;
  // New marks are 0, which no round equals, and marks left by an earlier call carry an older
  // round; either way nothing counts as taken yet.
  if (work.marks.size() < count) work.marks.assign(count, 0);
  // After 2^32 calls the counter wraps to 0 and old marks could equal a coming round, so they are
  // all wiped and counting restarts at 1.
  if (++work.round == 0) {
    std::fill(work.marks.begin(), work.marks.end(), 0);
    work.round = 1;
  }
  work.taken.clear();
  const auto take = [&](std::uint32_t a) {
    if (work.marks[a] != work.round) {
      work.marks[a] = work.round;
      work.taken.push_back(a);
    }
  };
  const auto takeAll = [&](const std::vector<std::uint32_t>& list) {
    for (const std::uint32_t a : list) take(a);
  };

  // Which additions could change the answer. One that no range before the decision and no
  // preference of the site can reach leaves every step before it as it was; only "*", a header
  // that refuses every tag and the order of dominance can take any tag.
  const Decision& decision = outcome.decision;
  const bool byRange = decision.rule == Rule::kExact || decision.rule == Rule::kLanguage;
  const bool anyTag = outcome.wildcardPlace != 0 || decision.rule == Rule::kHeaderIgnored ||
                      decision.rule == Rule::kNone || decision.rule == Rule::kWildcard;
  if (anyTag) {
    for (std::uint32_t a = 0; a < count; ++a) work.taken.push_back(a);
  } else {
    // The key that decided through its language keeps its answer against a tag that its
    // language tries later; with its own tag, against any.
    const Index answered =
        decision.answer == kNoIndex ? kNoIndex : base_->tag(decision.answer).registry;
    const auto takeBefore = [&](Key key) {
      if (decision.language == kNoIndex) return;
      const int limit = placeOf(decision.language, answered);
      for (const std::uint32_t a : byKey_[key.id]) {
        const int place = placeOf(decision.language, additions_[a].tag);
        // With the answer at place 2, additions at places 0 and 1 are taken and one at 3 is not,
        // unless it is the very tag the key names. An answer outside the language's order has
        // limit -1, and then every addition with a place is taken.
        if (additions_[a].tag == key.id || (place >= 0 && (limit < 0 || place < limit))) take(a);
      }
    };
    const std::size_t lastPlace = byRange ? decision.range : outcome.ranked;
    for (std::size_t place = 1; place <= lastPlace; ++place) {
      const std::uint32_t i = scratch.ranked[place - 1];
      Key key = scratch.keys[i];
      // Done for the deciding range too, with no regard to place, since placeIn_ orders registry
      // tags only.
      forEachOwnReached(key, rangeText(header, scratch.ranges[i]), take);
      // A tag of the site's own that is refused is served as its language would be.
      if (key.kind == Key::kOwn && base_->tag(key.id).language != kNoIndex) {
        key = Key{Key::kRegistry, base_->tag(key.id).language};
      }
      if (key.kind != Key::kRegistry) continue;
      if (byRange && place == decision.range) {
        takeBefore(key);
      } else {
        takeAll(byKey_[key.id]);
      }
    }
    if (!byRange) {
      const std::vector<Key>& site = base_->preferences();
      const bool byPreference = decision.rule == Rule::kPreference;
      // The preferences before the one that decided came to nothing; all did, for SOURCE and
      // dominance.
      takeAll(byPreferences_[byPreference ? decision.preference - 1 : site.size()]);
      if (byPreference) {
        Key key = site[decision.preference - 1];
        if (key.kind == Key::kOwn && base_->tag(key.id).language != kNoIndex) {
          key = Key{Key::kRegistry, base_->tag(key.id).language};
        }
        if (key.kind == Key::kRegistry) takeBefore(key);
      }
      for (const std::uint32_t a : own_) {
        if (additions_[a].preferred) take(a);
      }
      if (decision.rule == Rule::kDominance) {
        const int answered = registryNames()[base_->tag(decision.answer).registry].ordinal;
        // An equal ordinal is not taken. With the answer at 5 and additions at 2, 5 and 7, only
        // the first is.
        for (const std::uint32_t a : byOrdinal_) {
          if (additions_[a].ordinal >= answered) break;
          take(a);
        }
      }
    }
  }
  if (work.taken.empty()) return;
  std::sort(work.taken.begin(), work.taken.end());

  // What the header's ranges of weight 0 refuse, read once.
  const bool naming = outcome.wildcard || outcome.refuseUnnamed;
  work.refusals.resize(outcome.elements);
  bool refusing = false;
  for (std::size_t i = 0; i < outcome.elements; ++i) {
    const std::string_view text = rangeText(header, scratch.ranges[i]);
    work.refusals[i] = RegistryFilter();
    if (scratch.ranges[i].weight == 0 && !isWildcard(text)) {
      work.refusals[i] = refusalOfRange(text);
      refusing = refusing || work.refusals[i].kind != RegistryFilter::kNothing;
    }
  }

  const std::size_t tags = base_->size();
  const std::size_t words = wordsFor(tags + 1);
  // Room for four tag sets one bit wider than the base's, and one set of language slots. The extra
  // bit can need another word: 64 tags fill one, 65 take two, so the base's own sets may be too
  // short.
  work.words.assign(4 * words + wordsFor(base_->languageSlots()), 0);
  // Copies pointers, so the ranges, keys and order remain the ones already read; the five sets are
  // then turned to work.words, which keeps the caller's sets unchanged.
  Scratch extended = scratch;
  extended.refused = work.words.data();
  extended.named = extended.refused + words;
  extended.candidates = extended.named + words;
  extended.unnamed = extended.candidates + words;
  extended.exhausted = extended.unnamed + words;
  std::copy(scratch.refused, scratch.refused + wordsFor(tags), extended.refused);
  if (naming) std::copy(scratch.named, scratch.named + wordsFor(tags), extended.named);

  for (const std::uint32_t a : work.taken) {
    const Addition& addition = additions_[a];
    if (addition.tag == kNoIndex) {
      // Ranges may read otherwise with a tag of the site's own: the header is read again.
      const Entity& entity = *addition.entity;
      work.ownWords.resize(scratchWords(outcome.elements, entity));
      const Scratch own = layOutScratch(work.ownWords.data(), outcome.elements, entity);
      Outcome again;
      TextSink ignored(nullptr, 0);
      negotiateHeader(entity, header, outcome.strict, own, false, again, ignored);
      // The base's tags come first in the extended entity and keep their indexes, so the two
      // answers can be compared as numbers.
      if (again.decision.answer != decision.answer) changes.push_back({a, again.decision});
      continue;
    }
    bool refused = false;
    bool named = false;
    // A range that refuses the addition also names it, which matters for the test after the loop:
    // with refuseUnnamed set, an addition that no range named is refused as well.
    for (std::size_t i = 0; i < outcome.elements && (refusing || naming); ++i) {
      if (work.refusals[i].kind != RegistryFilter::kNothing &&
          matches(work.refusals[i], addition)) {
        refused = true;
        named = true;
      } else if (naming && scratch.ranges[i].weight != 0) {
        const Key key = scratch.keys[i];
        if (key.kind == Key::kRegistry && matches(namedByForm(key.id), addition)) named = true;
      }
    }
    if (outcome.refuseUnnamed && !named) refused = true;
    // A refused tag is no candidate: everything is decided as without it, but for a header that
    // refuses every tag, which the entity answers as if it had none.
    if (refused && decision.rule != Rule::kHeaderIgnored) continue;
    // The same sets serve every registry addition in turn, so the last bit is written either way;
    // left alone, it would still hold the previous addition's state.
    Bits refusedBits(extended.refused, tags + 1);
    if (refused) {
      refusedBits.set(tags);
    } else {
      refusedBits.reset(tags);
    }
    Bits namedBits(extended.named, tags + 1);
    if (named) {
      namedBits.set(tags);
    } else {
      namedBits.reset(tags);
    }
    // Starts from the base's outcome, since what was counted while reading the header still holds
    // and only the decision is made anew.
    Outcome again = outcome;
    decideNegotiation(*addition.entity, header, outcome.strict, extended, false, again);
    if (again.decision.answer != decision.answer) changes.push_back({a, again.decision});
  }
}

// The bytes are the first range's form, the ranges kept in order of place, the byte 0x7f, the
// refusals as a sorted set and perhaps a closing "*". out is cleared first, and work only lends
// its buffers: the views placed in it point into header and are not read after the call.
void writeMeaning(const Entity& entity, std::string_view header, const Scratch& scratch,
                  const Outcome& outcome, const Additions* additions, MeaningWork& work,
                  std::string& out) {
  // How a range is written counts where a tag of the site's own added could be named by it or
  // reached through its language; a tag is named as written, extensions aside.
  const auto nameOf = [&](Key key, std::string_view text) {
    return additions != nullptr && additions->reachesAnyOwn(key, text) ? withoutExtensions(text)
                                                                       : std::string_view();
  };
  using Element = MeaningWork::Element;
  out.clear();
  const bool groups = entity.ownGroups() != 0;
  work.elements.clear();
  for (std::uint32_t place = 1; place <= outcome.ranked; ++place) {
    const std::uint32_t i = scratch.ranked[place - 1];
    const std::string_view text = rangeText(header, scratch.ranges[i]);
    if (isWildcard(text)) {
      work.elements.push_back({9u, kNoIndex, kNoGroups, place, {}, 0});
      continue;
    }
    const Key key = scratch.keys[i];
    const std::uint64_t group = groups ? entity.ownGroupsOf(text) : kNoGroups;
    const std::string_view name = nameOf(key, text);
    work.elements.push_back(
        {static_cast<std::uint32_t>(key.kind), key.id, group, place, name, foldedHash(name)});
  }
  // Each key once, at its first place: a repeat resolves as the first did and names as much. A
  // range without a key counts only for the own tags it names, or could name once added.
  const auto same = [](const Element& a, const Element& b) {
    return a.kind == b.kind && a.id == b.id && a.group == b.group && a.nameHash == b.nameHash &&
           foldedEqual(a.name, b.name);
  };
  work.keep.assign(outcome.ranked + 1, true);
  // Up to 16 ranges take at most 120 comparisons in pairs, with no copy and no sort; longer lists
  // are sorted so that repeats stand side by side.
  if (work.elements.size() <= 16) {
    for (std::size_t k = 1; k < work.elements.size(); ++k) {
      for (std::size_t j = 0; j < k && work.keep[work.elements[k].place]; ++j) {
        if (same(work.elements[j], work.elements[k])) work.keep[work.elements[k].place] = false;
      }
    }
  } else {
    // Sorted as a copy, because the original order is still to be written. Place comes last in the
    // comparison, so of equal ranges at places 2, 5 and 7 the first stays and the others are
    // dropped.
    work.sorted = work.elements;
    std::sort(work.sorted.begin(), work.sorted.end(), [](const Element& a, const Element& b) {
      return std::tie(a.kind, a.id, a.group, a.nameHash, a.place) <
             std::tie(b.kind, b.id, b.group, b.nameHash, b.place);
    });
    for (std::size_t k = 1; k < work.sorted.size(); ++k) {
      if (same(work.sorted[k - 1], work.sorted[k])) work.keep[work.sorted[k].place] = false;
    }
  }
  // First the form of the first range, which a header without it would not have (xx, de is
  // answered as de, but its first range has no form).
  const bool firstHasForm =
      !work.elements.empty() &&
      (work.elements.front().kind == Key::kRegistry || work.elements.front().kind == Key::kOwn ||
       work.elements.front().kind == Key::kOwnLanguage);
  out += static_cast<char>(firstHasForm ? work.elements.front().kind : 0u);
  appendWord(out, firstHasForm ? work.elements.front().id : kNoIndex);
  for (const Element& element : work.elements) {
    if (!work.keep[element.place]) continue;
    if (element.kind == Key::kNone && element.group == kNoGroups && element.name.empty()) continue;
    out += static_cast<char>(element.kind);
    appendWord(out, element.id);
    if (groups) appendGroups(out, element.group);
    if (element.kind != 9u) appendName(out, element.name);
  }
  // What the ranges of weight 0 refuse (and name), as a set.
  work.refusals.clear();
  for (std::size_t i = 0; i < outcome.elements; ++i) {
    const std::string_view text = rangeText(header, scratch.ranges[i]);
    if (scratch.ranges[i].weight != 0 || isWildcard(text)) continue;
    const RegistryFilter filter = refusalOfRange(text);
    const std::uint64_t group = groups ? entity.ownGroupsOf(text) : kNoGroups;
    // What it would refuse of the site's own tags added: those its spelling prefixes.
    const std::string_view name =
        additions != nullptr && additions->reachesAnyOwn(Key(), text) ? text : std::string_view();
    if (filter.kind == RegistryFilter::kNothing && group == kNoGroups && name.empty()) continue;
    work.refusals.push_back(
        {static_cast<int>(filter.kind), filter.tag, group, name, foldedHash(name)});
  }
  // The order and repetition of refusals do not affect what is refused, so "de;q=0, fr;q=0" and
  // its reverse write the same bytes. unique drops only neighbours, hence the sort before it.
  std::sort(work.refusals.begin(), work.refusals.end());
  work.refusals.erase(std::unique(work.refusals.begin(), work.refusals.end()), work.refusals.end());
  out += '\x7f';
  for (const MeaningWork::Refusal& refusal : work.refusals) {
    out += static_cast<char>(refusal.kind);
    appendWord(out, refusal.tag);
    if (groups) appendGroups(out, refusal.group);
    appendName(out, refusal.name);
  }
  if (outcome.refuseUnnamed) out += '*';
}

}  // namespace detail
}  // namespace quorvelneg
