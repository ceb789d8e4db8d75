// The negotiation of one Accept-Language header, or one request, for an entity: the header read
// in place, its ranges ranked, the tags it refuses and names as bit sets, then the entity's
// rules run on the tags it leaves. It works in scratch memory its caller provides, sized by
// scratchWords, so that it allocates nothing itself.
#ifndef QUORVEL_NEGOTIATE_SRC_NEGOTIATION_H
#define QUORVEL_NEGOTIATE_SRC_NEGOTIATION_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "entity.h"
#include "header_reader.h"
#include "text_sink.h"

namespace quorvelneg {
namespace detail {

// Where a negotiation keeps its arrays and sets.
struct Scratch {
  RangeSpan* ranges = nullptr;      // the header's ranges, in header order
  std::uint32_t* ranked = nullptr;  // those of nonzero weight, heaviest first
  Key* keys = nullptr;              // by header order, read when first needed
  std::uint64_t* refused = nullptr;
  std::uint64_t* named = nullptr;
  std::uint64_t* candidates = nullptr;
  std::uint64_t* unnamed = nullptr;
  std::uint64_t* refusedGroups = nullptr;
  std::uint64_t* namedGroups = nullptr;
  std::uint64_t* exhausted = nullptr;  // Entity::resolve's, by language slot
};

// Returns the 64-bit words the scratch of a header of `elements` elements (elementBound) needs
// for the entity, and lays it out in `words`.
std::size_t scratchWords(std::size_t elements, const Entity& entity);
Scratch layOutScratch(std::uint64_t* words, std::size_t elements, const Entity& entity);

struct Outcome {
  Decision decision;
  std::size_t elements = 0;          // the header's ranges, of any weight
  std::size_t ranked = 0;            // ranges taken (nonzero weight)
  std::uint32_t request = 0;         // the request's place among them, from 1; 0 for none
  std::uint32_t wildcardPlace = 0;   // the place of a "*" met before anything decided; 0 for none
  std::uint16_t wildcardWeight = 0;  // of that "*"
  bool strict = false;
  bool wildcard = false;       // a "*" of nonzero weight
  bool refuseUnnamed = false;  // "*;q=0"
  bool refusing = false;       // the header refuses some tag
  bool sourceRequest = false;  // the request is SOURCE (quorvel_serve)
};

// Negotiates `header` and returns the status (QUORVEL_ANSWERED, QUORVEL_NO_ANSWER or, with a
// message in `error`, QUORVEL_MALFORMED). `readEveryRange` reads the form of every range taken,
// for an account; without it, ranges after the deciding one are left unread.
int negotiateHeader(const Entity& entity, std::string_view header, bool strict,
                    const Scratch& scratch, bool readEveryRange, Outcome& outcome, TextSink& error);

// The same in its two steps. The first reads the header into the scratch (its ranges ranked,
// `elements`, `ranked`, the flags of the outcome) and marks the tags it refuses and names; the
// second decides over those sets, reading keys as it needs them. An entity that has the same
// own tags at the same places as the one the header was read for, and more tags after them,
// decides over the same ranges and keys when its sets are extended to its tags.
int readNegotiation(const Entity& entity, std::string_view header, const Scratch& scratch,
                    Outcome& outcome, TextSink& error);
int decideNegotiation(const Entity& entity, std::string_view header, bool strict,
                      const Scratch& scratch, bool readEveryRange, Outcome& outcome);

inline bool isWildcard(std::string_view range) { return range.size() == 1 && range[0] == '*'; }

// Serves one request taken as `key` and returns the status.
int serveRequest(const Entity& entity, Key key, Outcome& outcome);

}  // namespace detail
}  // namespace quorvelneg

#endif  // QUORVEL_NEGOTIATE_SRC_NEGOTIATION_H
