// The C interface: checks every pointer, keeps every exception inside, and turns the internal
// decisions into the C structures.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "additions.h"
#include "entity.h"
#include "explanation.h"
#include "negotiation.h"
#include "quorvel_negotiate.h"
#include "text_sink.h"

namespace detail = quorvelneg::detail;

// The handle owns the internal entity. Negotiations and additions hold plain pointers to that
// inner object, so the handle must stay alive for as long as they are read.
struct quorvel_entity {
  std::unique_ptr<detail::Entity> entity;
};

// The longest message a malformed header gets: two echoed texts of at most 60 bytes, each byte
// written as at most four, and the words around them.
constexpr std::size_t kMessageRoom = 1024;

struct quorvel_additions {
  std::unique_ptr<detail::Additions> additions;
};

// Keeps one negotiation for the accessors and lends its buffers to the next. A null entity means
// there is no answer to read: the accessors then report nothing, the status tells the failure and
// message holds the reason. With an entity set, outcome, ranked, keys, refused and preferences all
// belong to the same call.
struct quorvel_negotiation {
  const detail::Entity* entity = nullptr;
  int status = QUORVEL_MISUSE;
  detail::Outcome outcome;
  // For a header (not a request): its scratch as laid out, which quorvel_negotiation_changes
  // and quorvel_negotiation_meaning read again.
  bool headerRead = false;
  // Points into the vector scratch below, so it holds only until that vector is resized;
  // headerRead tells whether it belongs to the present outcome.
  detail::Scratch laidOut;
  detail::AdditionWork work;
  detail::MeaningWork meaningWork;
  std::vector<detail::Change> changes;
  std::string meaning;
  // A view, not a copy: the caller's text has to stay in place and unchanged while ranges, changes
  // or meanings are read from this negotiation.
  std::string_view header;                // the caller's header or request
  std::vector<detail::RangeSpan> ranked;  // the ranges taken, by place
  std::vector<detail::Key> keys;          // their keys, by place
  std::vector<detail::Index> refused;
  std::vector<detail::Key> preferences;  // the ranges after the request, then the site's
  std::vector<std::uint64_t> scratch;
  char message[kMessageRoom] = "nothing has been negotiated yet";
};

namespace {

using detail::Index;
using detail::TextSink;

void writeMessage(char* buffer, std::size_t size, std::string_view message) {
  TextSink sink(buffer, size);
  sink << message;
  sink.finish();
}

// Called before the arguments are judged, so that a failed call leaves null pointers and zeros in
// the answer and nothing from an earlier call.
void clearAnswer(quorvel_answer* answer) {
  answer->tag = nullptr;
  answer->form = nullptr;
  answer->rule = QUORVEL_RULE_NONE;
  answer->within = QUORVEL_RULE_NONE;
  answer->range = 0;
  answer->preference = 0;
  answer->language = nullptr;
}

// The strings are borrowed from the entity and the registry, so the answer may be read only while
// the entity lives. The casts rely on the internal rules having the same numbers as quorvel_rule;
// a rule added to one has to be added to the other at the same value.
void fillAnswer(const detail::Entity& entity, const detail::Decision& decision,
                quorvel_answer* answer) {
  clearAnswer(answer);
  answer->rule = static_cast<quorvel_rule>(decision.rule);
  answer->within = static_cast<quorvel_rule>(decision.within);
  answer->range = decision.range;
  answer->preference = decision.preference;
  if (decision.answer != detail::kNoIndex) {
    answer->tag = entity.tag(decision.answer).spelling.c_str();
    answer->form = entity.form(decision.answer);
  }
  if (decision.language != detail::kNoIndex) {
    answer->language = detail::registryNames()[decision.language].name.c_str();
  } else if (decision.ownLanguage != detail::kNoIndex) {
    answer->language = entity.ownLanguageName(decision.ownLanguage);
  }
}

// The scratch of a negotiation on the stack when it fits, else in one block from the heap.
class ScratchBlock {
 public:
  // Up to 256 words, 2048 bytes, stay in the object itself, and 257 go to the heap. Neither block
  // is zeroed here. The scratch holds pointers into the chosen block, so it must not be used after
  // this object ends.
  ScratchBlock(std::size_t elements, const detail::Entity& entity) {
    const std::size_t words = detail::scratchWords(elements, entity);
    std::uint64_t* block = inline_;
    if (words > kInlineWords) {
      heap_.reset(new std::uint64_t[words]);
      block = heap_.get();
    }
    scratch_ = detail::layOutScratch(block, elements, entity);
  }
  const detail::Scratch& scratch() const { return scratch_; }

 private:
  static constexpr std::size_t kInlineWords = 256;
  std::uint64_t inline_[kInlineWords];
  std::unique_ptr<std::uint64_t[]> heap_;
  detail::Scratch scratch_;
};

bool headerTooLong(std::size_t length, TextSink& error) {
  if (length <= detail::kMaxHeaderBytes) return false;
  error << "malformed Accept-Language header: longer than "
        << static_cast<unsigned long long>(detail::kMaxHeaderBytes) << " bytes";
  return true;
}

// Empties the account after a negotiation that gave no answer to read; its message stays.
void resetAccount(quorvel_negotiation* negotiation, int status) {
  // Clearing the entity closes the accessors, and clearing headerRead closes changes and meaning,
  // which would otherwise read the scratch of a call that did not finish. The vectors keep their
  // memory for the next negotiation.
  negotiation->entity = nullptr;
  negotiation->headerRead = false;
  negotiation->status = status;
  negotiation->ranked.clear();
  negotiation->keys.clear();
  negotiation->refused.clear();
  negotiation->preferences.clear();
  negotiation->header = std::string_view();
}

void keepMessage(quorvel_negotiation* negotiation, std::string_view message, int status) {
  resetAccount(negotiation, status);
  writeMessage(negotiation->message, kMessageRoom, message);
}

// Keeps what the accessors and the explanation read once a negotiation is done.
void keepAccount(quorvel_negotiation* negotiation, const detail::Entity& entity,
                 const detail::Scratch& scratch) {
  const detail::Outcome& outcome = negotiation->outcome;
  negotiation->ranked.resize(outcome.ranked);
  negotiation->keys.resize(outcome.ranked);
  // Turns element order, as the scratch has it, into place order, so that the accessors can index
  // directly: ranked[0] is the range at the first place, wherever it stood in the header.
  for (std::size_t place = 0; place < outcome.ranked; ++place) {
    const std::uint32_t i = scratch.ranked[place];
    negotiation->ranked[place] = scratch.ranges[i];
    // Every range but "*" has been read.
    const detail::Key key = scratch.keys[i];
    negotiation->keys[place] = key.kind == detail::Key::kUnread ? detail::Key() : key;
  }
  negotiation->refused.clear();
  const detail::Bits refused(scratch.refused, entity.size());
  if (outcome.refusing) {
    for (Index t = 0; t < entity.size(); ++t) {
      if (refused.test(t)) negotiation->refused.push_back(t);
    }
  }
  negotiation->preferences.clear();
  if (outcome.request != 0) {
    // request counts places from 1, so as an index it already points at the range after it: with
    // request 2 of 4 ranges, indexes 2 and 3 are taken, the third and fourth. Ranges without a key
    // are passed over.
    for (std::size_t place = outcome.request; place < outcome.ranked; ++place) {
      const detail::Key key = negotiation->keys[place];
      if (key.kind != detail::Key::kNone) negotiation->preferences.push_back(key);
    }
  }
  negotiation->preferences.insert(negotiation->preferences.end(), entity.preferences().begin(),
                                  entity.preferences().end());
}

}  // namespace

extern "C" {

const char* quorvel_negotiate_version(void) { return QUORVEL_NEGOTIATE_VERSION; }

const char* quorvel_rule_name(quorvel_rule rule) {
  switch (rule) {
    case QUORVEL_RULE_NONE:
      return "none";
    case QUORVEL_RULE_EXACT:
      return "exact";
    case QUORVEL_RULE_LANGUAGE:
      return "language";
    case QUORVEL_RULE_PREFERENCE:
      return "preference";
    case QUORVEL_RULE_WILDCARD:
      return "wildcard";
    case QUORVEL_RULE_SOURCE:
      return "source";
    case QUORVEL_RULE_DOMINANCE:
      return "dominance";
    case QUORVEL_RULE_HEADER_IGNORED:
      return "header-ignored";
    // Not a rule but part of the enumeration; it gets null, as does any number outside the list.
    case QUORVEL_RULE_WIDTH_:
      break;
  }
  return nullptr;
}

// Checks in turn for null arrays, null entries and then, in Entity::create, the tags themselves.
// The text of a failure goes to error. The caller owns the entity returned and gives it back
// through quorvel_entity_free.
quorvel_entity* quorvel_entity_new(const char* const* available, size_t available_count,
                                   const char* const* preferences, size_t preference_count,
                                   int has_source, char* error, size_t error_size) {
  TextSink message(error, error_size);
  // An index of 0 means the text stands alone; others count from 1, so a null available[2] reads
  // "available tag 3 is NULL".
  const auto misuse = [&](const char* what, std::size_t index) -> quorvel_entity* {
    message << "quorvel_entity_new: " << what;
    if (index != 0) message << ' ' << static_cast<unsigned long long>(index) << " is NULL";
    message.finish();
    return nullptr;
  };
  if (available == nullptr && available_count != 0) {
    return misuse("the available tags are NULL with a count above 0", 0);
  }
  if (preferences == nullptr && preference_count != 0) {
    return misuse("the preferences are NULL with a count above 0", 0);
  }
  try {
    std::vector<std::string_view> tags;
    tags.reserve(available_count);
    for (std::size_t i = 0; i < available_count; ++i) {
      if (available[i] == nullptr) return misuse("available tag", i + 1);
      tags.emplace_back(available[i]);
    }
    std::vector<std::string_view> preferred;
    preferred.reserve(preference_count);
    for (std::size_t i = 0; i < preference_count; ++i) {
      if (preferences[i] == nullptr) return misuse("preference", i + 1);
      preferred.emplace_back(preferences[i]);
    }
    std::unique_ptr<detail::Entity> built =
        detail::Entity::create(tags, preferred, has_source != 0, message);
    message.finish();
    if (!built) return nullptr;
    // If this allocation throws, built still owns the entity and frees it.
    auto* entity = new quorvel_entity;
    entity->entity = std::move(built);
    return entity;
  } catch (...) {
    // No exception may cross into C, so every one ends here, and all are reported as lack of
    // memory.
    writeMessage(error, error_size, "out of memory");
    return nullptr;
  }
}

// Accepts null, as delete does. Negotiations and additions made with the entity must not be read
// afterwards.
void quorvel_entity_free(quorvel_entity* entity) { delete entity; }

size_t quorvel_entity_available_count(const quorvel_entity* entity) {
  return entity == nullptr ? 0 : entity->entity->size();
}

const char* quorvel_entity_available(const quorvel_entity* entity, size_t index) {
  if (entity == nullptr || index >= entity->entity->size()) return nullptr;
  return entity->entity->tag(static_cast<Index>(index)).spelling.c_str();
}

const char* quorvel_entity_available_form(const quorvel_entity* entity, size_t index) {
  if (entity == nullptr || index >= entity->entity->size()) return nullptr;
  return entity->entity->form(static_cast<Index>(index));
}

size_t quorvel_entity_preference_count(const quorvel_entity* entity) {
  return entity == nullptr ? 0 : entity->entity->preferences().size();
}

const char* quorvel_entity_preference(const quorvel_entity* entity, size_t index) {
  if (entity == nullptr || index >= entity->entity->preferences().size()) return nullptr;
  return entity->entity->nameOf(entity->entity->preferences()[index]);
}

int quorvel_entity_has_source(const quorvel_entity* entity) {
  return entity != nullptr && entity->entity->hasSource() ? 1 : 0;
}

// An empty tag or one without a form writes nothing, but the sink is finished on every path.
// Looking up the key may throw, hence the guard.
size_t quorvel_request_form(const quorvel_entity* entity, const char* tag, size_t length,
                            char* buffer, size_t size) {
  TextSink out(buffer, size);
  if (entity == nullptr || (tag == nullptr && length != 0)) {
    out.finish();
    return 0;
  }
  try {
    const char* form =
        length == 0 ? nullptr : entity->entity->nameOf(entity->entity->keyOfRequest({tag, length}));
    if (form != nullptr) out << form;
  } catch (...) {
    out.finish();
    return 0;
  }
  return out.finish();
}

// The light path: it keeps no account, and its scratch lives on the stack when it fits. The answer
// is cleared at once, so after misuse, a malformed header or lack of memory it names no tag.
int quorvel_negotiate(const quorvel_entity* entity, const char* header, size_t length,
                      quorvel_answer* answer, char* error, size_t error_size) {
  TextSink message(error, error_size);
  if (answer != nullptr) clearAnswer(answer);
  if (entity == nullptr || answer == nullptr || (header == nullptr && length != 0)) {
    message << "quorvel_negotiate: "
            << (entity == nullptr   ? "the entity is NULL"
                : answer == nullptr ? "the answer is NULL"
                                    : "the header is NULL with a length above 0");
    message.finish();
    return QUORVEL_MISUSE;
  }
  try {
    if (headerTooLong(length, message)) {
      message.finish();
      return QUORVEL_MALFORMED;
    }
    // A null header of length 0 is allowed and read as an empty one; the literal spares the code
    // below a view with a null pointer.
    const std::string_view text(length == 0 ? "" : header, length);
    const detail::Entity& decider = *entity->entity;
    const ScratchBlock block(detail::elementBound(text), decider);
    detail::Outcome outcome;
    const int status =
        detail::negotiateHeader(decider, text, false, block.scratch(), false, outcome, message);
    message.finish();
    // Any other status has a decision behind it, even one without a tag, so the rule is reported
    // too.
    if (status != QUORVEL_MALFORMED) fillAnswer(decider, outcome.decision, answer);
    return status;
  } catch (...) {
    writeMessage(error, error_size, "out of memory");
    return QUORVEL_NO_MEMORY;
  }
}

// Takes a single requested tag instead of a header, so there is nothing to parse, no scratch and
// no message; the status alone tells of failure.
int quorvel_serve(const quorvel_entity* entity, const char* request, size_t length,
                  quorvel_answer* answer) {
  if (answer != nullptr) clearAnswer(answer);
  if (entity == nullptr || answer == nullptr || (request == nullptr && length != 0)) {
    return QUORVEL_MISUSE;
  }
  try {
    const detail::Entity& decider = *entity->entity;
    const detail::Key key = length == 0 ? detail::Key() : decider.keyOfRequest({request, length});
    detail::Outcome outcome;
    const int status = detail::serveRequest(decider, key, outcome);
    fillAnswer(decider, outcome.decision, answer);
    return status;
  } catch (...) {
    return QUORVEL_NO_MEMORY;
  }
}

quorvel_negotiation* quorvel_negotiation_new(void) {
  return new (std::nothrow) quorvel_negotiation;
}

void quorvel_negotiation_free(quorvel_negotiation* negotiation) { delete negotiation; }

// The reason for a failure goes both to error and into the negotiation, where
// quorvel_negotiation_explain finds it later. On success everything the accessors need is kept,
// and the account of the call before is replaced.
int quorvel_negotiate_detailed(const quorvel_entity* entity, const char* header, size_t length,
                               unsigned flags, quorvel_negotiation* negotiation, char* error,
                               size_t error_size) {
  TextSink message(error, error_size);
  const char* misuse = entity == nullptr        ? "the entity is NULL"
                       : negotiation == nullptr ? "the negotiation is NULL"
                       : header == nullptr && length != 0
                           ? "the header is NULL with a length above 0"
                       : (flags & ~QUORVEL_STRICT) != 0 ? "unknown flags"
                                                        : nullptr;
  if (misuse != nullptr) {
    message << "quorvel_negotiate_detailed: " << misuse;
    message.finish();
    if (negotiation != nullptr) {
      resetAccount(negotiation, QUORVEL_MISUSE);
      TextSink kept(negotiation->message, kMessageRoom);
      kept << "quorvel_negotiate_detailed: " << misuse;
      kept.finish();
    }
    return QUORVEL_MISUSE;
  }
  try {
    TextSink kept(negotiation->message, kMessageRoom);
    const std::string_view text(length == 0 ? "" : header, length);
    const detail::Entity& decider = *entity->entity;
    // Set beforehand so that a header that is too long takes the same way out as one that does not
    // parse.
    int status = QUORVEL_MALFORMED;
    if (!headerTooLong(length, kept)) {
      const std::size_t elements = detail::elementBound(text);
      const std::size_t words = detail::scratchWords(elements, decider);
      // The block only grows, so a negotiation used again soon stops allocating. Growing can move
      // it, which is why the layout is made afterwards, on each call.
      if (negotiation->scratch.size() < words) negotiation->scratch.resize(words);
      const detail::Scratch scratch =
          detail::layOutScratch(negotiation->scratch.data(), elements, decider);
      negotiation->laidOut = scratch;
      status = detail::negotiateHeader(decider, text, (flags & QUORVEL_STRICT) != 0, scratch, true,
                                       negotiation->outcome, kept);
      if (status != QUORVEL_MALFORMED) keepAccount(negotiation, decider, scratch);
    }
    kept.finish();
    if (status == QUORVEL_MALFORMED) {
      // The message was finished in the negotiation first and is copied from there; resetAccount
      // does not touch it.
      message << std::string_view(negotiation->message);
      resetAccount(negotiation, QUORVEL_MALFORMED);
    } else {
      // Set only once keepAccount is through. If that throws, the catch block resets the account
      // instead, so a half-filled one is not offered to the accessors.
      negotiation->entity = &decider;
      negotiation->header = text;
      negotiation->status = status;
      negotiation->headerRead = true;
    }
    message.finish();
    return status;
  } catch (...) {
    writeMessage(error, error_size, "out of memory");
    keepMessage(negotiation, "out of memory", QUORVEL_NO_MEMORY);
    return QUORVEL_NO_MEMORY;
  }
}

int quorvel_serve_detailed(const quorvel_entity* entity, const char* request, size_t length,
                           quorvel_negotiation* negotiation) {
  if (negotiation == nullptr) return QUORVEL_MISUSE;
  if (entity == nullptr || (request == nullptr && length != 0)) {
    keepMessage(negotiation,
                entity == nullptr ? "quorvel_serve_detailed: the entity is NULL"
                                  : "quorvel_serve_detailed: the request is NULL with a length "
                                    "above 0",
                QUORVEL_MISUSE);
    return QUORVEL_MISUSE;
  }
  try {
    const detail::Entity& decider = *entity->entity;
    const std::string_view text(length == 0 ? "" : request, length);
    const detail::Key key = length == 0 ? detail::Key() : decider.keyOfRequest(text);
    const int status = detail::serveRequest(decider, key, negotiation->outcome);
    negotiation->ranked.clear();
    negotiation->keys.clear();
    // The request is recorded as if it were a header of one range covering its whole text, so that
    // the range accessors and the explanation work for both kinds.
    if (length != 0) {
      detail::RangeSpan span;
      span.length = static_cast<std::uint32_t>(length);
      negotiation->ranked.push_back(span);
      negotiation->keys.push_back(key);
      negotiation->outcome.ranked = 1;
    }
    negotiation->refused.clear();
    negotiation->preferences.assign(decider.preferences().begin(), decider.preferences().end());
    negotiation->entity = &decider;
    negotiation->header = text;
    negotiation->status = status;
    // No scratch was laid out for a request, so quorvel_negotiation_changes and the meaning
    // functions have to turn it away.
    negotiation->headerRead = false;
    return status;
  } catch (...) {
    keepMessage(negotiation, "out of memory", QUORVEL_NO_MEMORY);
    return QUORVEL_NO_MEMORY;
  }
}

// Returns the status of the kept negotiation, not of this call. A null argument gives
// QUORVEL_MISUSE, as does a negotiation that has not been used yet.
int quorvel_negotiation_answer(const quorvel_negotiation* negotiation, quorvel_answer* answer) {
  if (answer != nullptr) clearAnswer(answer);
  if (negotiation == nullptr || answer == nullptr) return QUORVEL_MISUSE;
  if (negotiation->entity != nullptr) {
    fillAnswer(*negotiation->entity, negotiation->outcome.decision, answer);
  }
  return negotiation->status;
}

// Without an entity it writes the kept message, so a caller can ask for the explanation after a
// failure just as after an answer.
size_t quorvel_negotiation_explain(const quorvel_negotiation* negotiation, char* buffer,
                                   size_t size) {
  TextSink out(buffer, size);
  if (negotiation == nullptr) return out.finish();
  if (negotiation->entity == nullptr) {
    out << std::string_view(negotiation->message);
    return out.finish();
  }
  detail::ExplanationContext context;
  context.keys = negotiation->keys.data();
  context.refused = &negotiation->refused;
  detail::writeExplanation(out, *negotiation->entity, negotiation->outcome, context);
  return out.finish();
}

size_t quorvel_negotiation_range_count(const quorvel_negotiation* negotiation) {
  return negotiation == nullptr || negotiation->entity == nullptr ? 0 : negotiation->ranked.size();
}

int quorvel_negotiation_range(const quorvel_negotiation* negotiation, size_t index,
                              quorvel_range* range) {
  if (negotiation == nullptr || range == nullptr || negotiation->entity == nullptr ||
      index >= negotiation->ranked.size()) {
    return QUORVEL_MISUSE;
  }
  const detail::RangeSpan& span = negotiation->ranked[index];
  // Points into the caller's header, where no terminator follows the range; length marks its end.
  range->text = negotiation->header.data() + span.begin;
  range->length = span.length;
  range->weight = span.weight;
  range->form = negotiation->entity->nameOf(negotiation->keys[index]);
  return QUORVEL_ANSWERED;
}

size_t quorvel_negotiation_request(const quorvel_negotiation* negotiation) {
  return negotiation == nullptr || negotiation->entity == nullptr ? 0
                                                                  : negotiation->outcome.request;
}

size_t quorvel_negotiation_refused_count(const quorvel_negotiation* negotiation) {
  return negotiation == nullptr || negotiation->entity == nullptr ? 0 : negotiation->refused.size();
}

const char* quorvel_negotiation_refused(const quorvel_negotiation* negotiation, size_t index) {
  if (negotiation == nullptr || negotiation->entity == nullptr ||
      index >= negotiation->refused.size()) {
    return nullptr;
  }
  return negotiation->entity->tag(negotiation->refused[index]).spelling.c_str();
}

size_t quorvel_negotiation_preference_count(const quorvel_negotiation* negotiation) {
  return negotiation == nullptr || negotiation->entity == nullptr ? 0
                                                                  : negotiation->preferences.size();
}

const char* quorvel_negotiation_preference(const quorvel_negotiation* negotiation, size_t index) {
  if (negotiation == nullptr || negotiation->entity == nullptr ||
      index >= negotiation->preferences.size()) {
    return nullptr;
  }
  return negotiation->entity->nameOf(negotiation->preferences[index]);
}

quorvel_additions* quorvel_additions_new(const quorvel_entity* entity, const char* const* tags,
                                         size_t count, char* error, size_t error_size) {
  TextSink message(error, error_size);
  const char* misuse = entity == nullptr               ? "the entity is NULL"
                       : tags == nullptr && count != 0 ? "the tags are NULL with a count above 0"
                                                       : nullptr;
  // The first complaint ends the loop, and with tags null it never starts, so tags[i] is not read
  // through a null array.
  for (std::size_t i = 0; misuse == nullptr && i < count; ++i) {
    if (tags[i] == nullptr) misuse = "a tag is NULL";
  }
  if (misuse != nullptr) {
    message << "quorvel_additions_new: " << misuse;
    message.finish();
    return nullptr;
  }
  try {
    const std::vector<std::string_view> list(tags, tags + count);
    std::unique_ptr<detail::Additions> built =
        detail::Additions::create(*entity->entity, list, message);
    message.finish();
    if (!built) return nullptr;
    auto* additions = new quorvel_additions;
    additions->additions = std::move(built);
    return additions;
  } catch (...) {
    writeMessage(error, error_size, "out of memory");
    return nullptr;
  }
}

void quorvel_additions_free(quorvel_additions* additions) { delete additions; }

size_t quorvel_additions_count(const quorvel_additions* additions) {
  return additions == nullptr ? 0 : additions->additions->size();
}

const char* quorvel_additions_tag(const quorvel_additions* additions, size_t index) {
  if (additions == nullptr || index >= additions->additions->size()) return nullptr;
  return additions->additions->name(index);
}

// Can be asked twice: count gets the full number even when capacity is smaller, so a first call
// with capacity 0 and null arrays tells how much room is needed. With 5 changes and a capacity of
// 3, three are written and count is 5.
int quorvel_negotiation_changes(quorvel_negotiation* negotiation,
                                const quorvel_additions* additions, size_t* indexes,
                                quorvel_answer* answers, size_t capacity, size_t* count) {
  if (count != nullptr) *count = 0;
  if (negotiation == nullptr || additions == nullptr || count == nullptr ||
      (capacity != 0 && (indexes == nullptr || answers == nullptr)) || !negotiation->headerRead ||
      negotiation->entity != &additions->additions->base()) {
    // The additions must have been made from the very entity object that answered, since the
    // decision and the keys hold indexes into it; an equal entity built separately is turned away
    // too.
    return QUORVEL_MISUSE;
  }
  try {
    negotiation->changes.clear();
    additions->additions->changesOf(negotiation->header, negotiation->laidOut, negotiation->outcome,
                                    negotiation->work, negotiation->changes);
  } catch (...) {
    return QUORVEL_NO_MEMORY;
  }
  const std::vector<detail::Change>& changes = negotiation->changes;
  for (std::size_t i = 0; i < changes.size() && i < capacity; ++i) {
    indexes[i] = changes[i].addition;
    // Filled from the extended entity, because the answer may be the added tag, whose index the
    // base does not have.
    fillAnswer(additions->additions->entity(changes[i].addition), changes[i].decision, &answers[i]);
  }
  *count = changes.size();
  return QUORVEL_ANSWERED;
}

namespace {

// Returns the full length and copies as much as fits, so a result above size means the copy was
// cut. A meaning takes at least 6 bytes, five for the first form and one for 0x7f, so 0 can only
// mean that none was written.
size_t writeMeaningOf(quorvel_negotiation* negotiation, const detail::Additions* additions,
                      char* buffer, size_t size) {
  if (negotiation == nullptr || !negotiation->headerRead || (buffer == nullptr && size != 0)) {
    return 0;
  }
  try {
    detail::writeMeaning(*negotiation->entity, negotiation->header, negotiation->laidOut,
                         negotiation->outcome, additions, negotiation->meaningWork,
                         negotiation->meaning);
  } catch (...) {
    return 0;
  }
  const std::string& meaning = negotiation->meaning;
  // The bytes can include zeros and end without a terminator, so they are copied by length.
  if (size != 0) std::memcpy(buffer, meaning.data(), std::min(size, meaning.size()));
  return meaning.size();
}

}  // namespace

// Passing no additions leaves out how ranges are written, which matters only where an own tag
// might be added. These bytes should therefore not be compared with those of
// quorvel_negotiation_meaning_with.
size_t quorvel_negotiation_meaning(quorvel_negotiation* negotiation, char* buffer, size_t size) {
  return writeMeaningOf(negotiation, nullptr, buffer, size);
}

size_t quorvel_negotiation_meaning_with(quorvel_negotiation* negotiation,
                                        const quorvel_additions* additions, char* buffer,
                                        size_t size) {
  if (negotiation == nullptr || additions == nullptr ||
      negotiation->entity != &additions->additions->base()) {
    return 0;
  }
  return writeMeaningOf(negotiation, additions->additions.get(), buffer, size);
}

}  // extern "C"
