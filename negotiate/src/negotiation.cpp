/*
 * Turns a header, or one request key, into a Decision and a status. Control runs from readHeader
 * through rank and the marking of refused and named tags to a walk over the ranked ranges, which
 * are resolved against the entity's tags minus the refused ones. The read step leaves ranges, keys
 * and bit sets in Scratch and counts and flags in Outcome; the decide step relies on both, so it
 * must follow a successful read of the same header. A single request skips all of this and
 * resolves its key against the full tag set.
 */
#include "negotiation.h"

#include "quorvel_negotiate.h"

namespace quorvelneg {
namespace detail {
namespace {

// Rounds up to whole words, so that whatever is laid out next starts on a 64-bit boundary again.
// Where a RangeSpan takes 12 bytes, three of them are 36 bytes, and (36 + 7) / 8 gives 5 words.
template <typename T>
std::size_t wordsOf(std::size_t count) {
  return (count * sizeof(T) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);
}

// Puts the ranges of nonzero weight into `ranked`, heaviest first and ranges of equal weight in
// header order, and returns how many there are. Weights are thousandths, so a long header is
// sorted by counting, in linear time and without allocating.
std::size_t rank(const RangeSpan* ranges, std::size_t count, std::uint32_t* ranked) {
  std::size_t taken = 0;
  constexpr std::size_t kFew = 32;
  if (count <= kFew) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint16_t weight = ranges[i].weight;
      if (weight == 0) continue;
      // Insertion from the back: only strictly lighter ranges move up a place, so a range stops
      // behind an earlier one of equal weight. Weights 500, 1000, 500 give the indexes 0, then 1
      // 0, then 1 0 2.
      std::size_t at = taken++;
      while (at > 0 && ranges[ranked[at - 1]].weight < weight) {
        ranked[at] = ranked[at - 1];
        --at;
      }
      ranked[at] = i;
    }
    return taken;
  }
  // One counter for each weight from 0 to 1000. A larger weight would write past the array, so
  // this relies on the header's grammar, which admits no q-value above 1.
  std::uint32_t next[1001] = {};
  for (std::size_t i = 0; i < count; ++i) ++next[ranges[i].weight];
  std::uint32_t start = 0;
  // Turns each count into the first place of its weight in `ranked`. Two ranges at 1000 and three
  // at 800 give next[1000] = 0 and next[800] = 2, and start ends at 5. Weight 0 is left out, so
  // start is also the number of ranges taken.
  for (int weight = 1000; weight >= 1; --weight) {
    const std::uint32_t here = next[weight];
    next[weight] = start;
    start += here;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint16_t weight = ranges[i].weight;
    if (weight != 0) ranked[next[weight]++] = i;
  }
  return start;
}

}  // namespace

// The terms mirror the pieces layOutScratch hands out. A piece added there must be added here too,
// or the last ones run past the caller's words.
std::size_t scratchWords(std::size_t elements, const Entity& entity) {
  return wordsOf<RangeSpan>(elements) + wordsOf<std::uint32_t>(elements) + wordsOf<Key>(elements) +
         4 * wordsFor(entity.size()) + 2 * wordsFor(entity.ownGroups()) +
         wordsFor(entity.languageSlots());
}

// Only hands out pointers and clears nothing; the negotiation fills or clears a piece before
// reading it. `elements` and the entity's sizes must be those scratchWords was given.
Scratch layOutScratch(std::uint64_t* words, std::size_t elements, const Entity& entity) {
  Scratch scratch;
  scratch.ranges = reinterpret_cast<RangeSpan*>(words);
  words += wordsOf<RangeSpan>(elements);
  scratch.ranked = reinterpret_cast<std::uint32_t*>(words);
  words += wordsOf<std::uint32_t>(elements);
  scratch.keys = reinterpret_cast<Key*>(words);
  words += wordsOf<Key>(elements);
  std::uint64_t** sets[] = {&scratch.refused, &scratch.named, &scratch.candidates,
                            &scratch.unnamed};
  for (std::uint64_t** set : sets) {
    *set = words;
    words += wordsFor(entity.size());
  }
  scratch.refusedGroups = words;
  words += wordsFor(entity.ownGroups());
  scratch.namedGroups = words;
  words += wordsFor(entity.ownGroups());
  scratch.exhausted = words;
  return scratch;
}

int negotiateHeader(const Entity& entity, std::string_view header, bool strict,
                    const Scratch& scratch, bool readEveryRange, Outcome& outcome,
                    TextSink& error) {
  // The read step only raises the wildcard flags and never lowers them, so without this reset a
  // "*" from an earlier header would carry over in a reused Outcome.
  outcome = Outcome();
  if (readNegotiation(entity, header, scratch, outcome, error) == QUORVEL_MALFORMED) {
    return QUORVEL_MALFORMED;
  }
  return decideNegotiation(entity, header, strict, scratch, readEveryRange, outcome);
}

int readNegotiation(const Entity& entity, std::string_view header, const Scratch& scratch,
                    Outcome& outcome, TextSink& error) {
  const std::size_t count = readHeader(header, scratch.ranges, error);
  if (count == kMalformed) return QUORVEL_MALFORMED;
  outcome.elements = count;
  outcome.ranked = rank(scratch.ranges, count, scratch.ranked);
  // The scratch may still hold keys of an earlier header, and one not marked kUnread would be
  // taken for the key of this header's range.
  for (std::size_t i = 0; i < count; ++i) scratch.keys[i].kind = Key::kUnread;
  const auto textOf = [&](std::uint32_t i) { return rangeText(header, scratch.ranges[i]); };

  bool refusing = false;  // a named range of weight 0
  for (std::uint32_t i = 0; i < count; ++i) {
    const bool zero = scratch.ranges[i].weight == 0;
    if (isWildcard(textOf(i))) {
      (zero ? outcome.refuseUnnamed : outcome.wildcard) = true;
    } else if (zero) {
      refusing = true;
    }
  }

  const std::size_t tags = entity.size();
  Bits refused(scratch.refused, tags);
  Bits named(scratch.named, tags);
  // The decide step looks at `refused` for every header, so it is cleared even when nothing is
  // refused. It looks at `named` only after a "*" of nonzero weight, and then `naming` is true and
  // the set has been filled.
  refused.clear();
  // What "*" stands for is the tags no other range names; only a header with "*" needs to know.
  const bool naming = outcome.wildcard || outcome.refuseUnnamed;
  if (refusing || naming) {
    Bits refusedGroups(scratch.refusedGroups, entity.ownGroups());
    Bits namedGroups(scratch.namedGroups, entity.ownGroups());
    named.clear();
    refusedGroups.clear();
    namedGroups.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::string_view text = textOf(i);
      if (isWildcard(text)) continue;
      if (scratch.ranges[i].weight == 0) {
        entity.markRefused(text, refused, refusedGroups);
        // A range of weight 0 names its tags too, so they belong neither to what "*" stands for
        // nor to what "*;q=0" adds to the refusals.
        if (naming) entity.markRefused(text, named, namedGroups);
      } else if (naming) {
        // The key stays in the scratch, where decideNegotiation finds it instead of reading the
        // range again.
        Key& key = scratch.keys[i];
        if (key.kind == Key::kUnread) key = entity.keyOfRange(text);
        entity.markNamed(text, key, named, namedGroups);
      }
    }
    // This has to wait until the loop is done, since a later range may still name a tag. For "en,
    // *;q=0" it refuses each tag that "en" did not mark as named.
    if (outcome.refuseUnnamed) {
      for (std::size_t t = 0; t < tags; ++t) {
        if (!named.test(t)) refused.set(t);
      }
    }
    // SOURCE, the entity's source content, is no language and is never refused.
    if (entity.hasSource()) refused.reset(entity.sourceTag());
  }
  return QUORVEL_ANSWERED;
}

// The ranges are offsets, so `header` must be the text they were read from. The refused and named
// sets and the read step's flags are left as they were, so a second decision can run over the same
// scratch.
int decideNegotiation(const Entity& entity, std::string_view header, bool strict,
                      const Scratch& scratch, bool readEveryRange, Outcome& outcome) {
  outcome.decision = Decision();
  outcome.request = 0;
  outcome.wildcardPlace = 0;
  outcome.wildcardWeight = 0;
  outcome.strict = strict;
  const auto textOf = [&](std::uint32_t i) { return rangeText(header, scratch.ranges[i]); };
  const auto keyOf = [&](std::uint32_t i) {
    Key& key = scratch.keys[i];
    if (key.kind == Key::kUnread) key = entity.keyOfRange(textOf(i));
    return key;
  };

  const std::size_t tags = entity.size();
  const Bits refused(scratch.refused, tags);
  const Bits named(scratch.named, tags);
  Bits candidates(scratch.candidates, tags);
  outcome.refusing = refused.any();
  candidates.assignDifference(entity.all(), refused);
  // True when the refusals leave no tag at all; no range is resolved then, though the walk below
  // still finds the request.
  const bool headerIgnored = outcome.refusing && !candidates.any();
  // Cleared once for the whole walk: each resolve call gets the same candidates, and the set as
  // the call before left it.
  Bits exhausted(scratch.exhausted, entity.languageSlots());
  exhausted.clear();
  Bits* const exhaustedSet = exhausted.count() == 0 ? nullptr : &exhausted;

  // The ranges by weight: the first that resolves decides. "*" stands at its place for the
  // tags no range names, when nothing before it resolved.
  bool decided = false;
  for (std::uint32_t place = 1; place <= outcome.ranked; ++place) {
    const std::uint32_t i = scratch.ranked[place - 1];
    if (isWildcard(textOf(i))) {
      // Only the first "*" counts, and only while nothing ranked before it has resolved. The walk
      // goes on, because a later named range must decide if "*" finds no answer.
      if (!decided && outcome.wildcardPlace == 0) {
        outcome.wildcardPlace = place;
        outcome.wildcardWeight = scratch.ranges[i].weight;
      }
      continue;
    }
    if (decided && !readEveryRange) break;
    // After the decision this is reached only with readEveryRange, and the call then serves to
    // fill scratch.keys.
    const Key key = keyOf(i);
    if (key.kind == Key::kNone) continue;
    // The first range whose key is not kNone is the request, even if it resolves to nothing below.
    if (outcome.request == 0) outcome.request = place;
    if (decided || headerIgnored) continue;
    const Entity::Match match = entity.resolve(key, candidates, exhaustedSet);
    if (match.answer != kNoIndex) {
      Decision& decision = outcome.decision;
      decision.rule = match.throughLanguage() ? Rule::kLanguage : Rule::kExact;
      decision.answer = match.answer;
      decision.language = match.language;
      decision.ownLanguage = match.ownLanguage;
      decision.range = place;
      decided = true;
    }
  }

  if (headerIgnored) {
    // As a server that ignores the header would answer, or, strict, as one that sends 406.
    const Decision& site = entity.defaultDecision();
    Decision& decision = outcome.decision;
    decision.rule = Rule::kHeaderIgnored;
    // The site's rule goes into `within`, since `rule` already says that the header was ignored.
    // Strict copies nothing, so the answer stays as Decision() set it.
    if (!strict) {
      decision.within = site.rule;
      decision.answer = site.answer;
      decision.language = site.language;
      decision.ownLanguage = site.ownLanguage;
      decision.preference = site.preference;
    }
  } else {
    // Without refusals the candidates are the entity's full set, so its default decision fits;
    // with them the choice must be made among the tags left.
    if (!decided) {
      outcome.decision =
          outcome.refusing ? entity.decideWithin(candidates) : entity.defaultDecision();
    }
    // A recorded "*" ranks before any range that decided, so its answer replaces that decision. In
    // "de;q=0.5, *" the "*" has place 1 and "de" place 2: an answer among the unnamed tags wins,
    // and without one the decision made for "de" stands.
    if (outcome.wildcardPlace != 0) {
      Bits unnamed(scratch.unnamed, tags);
      unnamed.assignDifference(candidates, named);
      if (unnamed.any()) {
        const Decision within = entity.decideWithin(unnamed);
        if (within.answer != kNoIndex) {
          Decision& decision = outcome.decision;
          decision = within;
          decision.rule = Rule::kWildcard;
          decision.within = within.rule;
          decision.range = outcome.wildcardPlace;
        }
      }
    }
  }
  return outcome.decision.answer == kNoIndex ? QUORVEL_NO_ANSWER : QUORVEL_ANSWERED;
}

// With no header nothing is refused and no scratch is needed, and a matching request has place 1.
// A key of kind kNone leaves `request` at 0, while one that resolves to nothing keeps it at 1;
// both get the default decision.
int serveRequest(const Entity& entity, Key key, Outcome& outcome) {
  outcome = Outcome();
  if (key.kind == Key::kSource) {
    outcome.request = 1;
    outcome.sourceRequest = true;
    outcome.decision = entity.sourceRequestDecision();
  } else {
    bool decided = false;
    if (key.kind != Key::kNone) {
      outcome.request = 1;
      const Entity::Match match = entity.resolve(key, entity.all());
      if (match.answer != kNoIndex) {
        outcome.decision.rule = match.throughLanguage() ? Rule::kLanguage : Rule::kExact;
        outcome.decision.answer = match.answer;
        outcome.decision.language = match.language;
        outcome.decision.ownLanguage = match.ownLanguage;
        outcome.decision.range = 1;
        decided = true;
      }
    }
    if (!decided) outcome.decision = entity.defaultDecision();
  }
  return outcome.decision.answer == kNoIndex ? QUORVEL_NO_ANSWER : QUORVEL_ANSWERED;
}

}  // namespace detail
}  // namespace quorvelneg
