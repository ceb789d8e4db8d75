/*
 * Negotiates a header for an entity, finds which added candidates would alter how well its first
 * choice is served, and sorts such results into numbered classes. Candidates is built first and
 * must outlive the readings and the evaluator, which hold references to it. HeaderReading::read
 * fills an Evaluation, and HeaderEvaluator::classify turns the pointers and texts in it into name
 * ids and finds or makes its class. Each reading keeps its own caches and the evaluator its own
 * names and classes, none of them under a lock.
 */
#include "report/header_evaluator.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "input/tag_input.h"
#include "report/own_tag.h"
#include "report/registry_language.h"

namespace quorvel_tool {
namespace {

// A function of its own because Candidates calls it among its member initializers, where a try
// block cannot enclose one member alone.
quorvel::Additions additionsOf(const quorvel::Entity& entity,
                               const std::vector<std::string>& candidates) {
  try {
    return quorvel::Additions(entity, candidates);
  } catch (const std::invalid_argument& error) {
    throw InputError(error.what());
  }
}

// The elements of a header that are not empty: at most the ranges it has.
std::size_t elementsOf(std::string_view header) {
  // Most headers have far fewer commas than the bound: those need no closer count.
  if (static_cast<std::size_t>(std::count(header.begin(), header.end(), ',')) < kMaxRanges) {
    // Zero here means "within the bound", not a count: 99 commas part at most 100 elements.
    return 0;
  }
  std::size_t elements = 0;
  bool filled = false;
  for (const char c : header) {
    if (c == ',') {
      // An element counts once it holds anything but spaces and tabs, so "es,, ,fr" has two.
      elements += filled ? 1 : 0;
      filled = false;
    } else if (c != ' ' && c != '\t') {
      filled = true;
    }
  }
  return elements + (filled ? 1 : 0);
}

// Four raw bytes in the machine's own order: fixed width needs no separators, but such a key means
// something only within this process.
void appendNumber(std::string& key, std::uint32_t value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

Candidates::Candidates(const quorvel::Entity& entity, std::vector<std::string> tags)
    : entity_(entity), tags_(std::move(tags)), additions_(additionsOf(entity, tags_)) {
  // The pointers lead into the strings of tags_, which must not change afterwards; metOf relies on
  // them too, as addresses that keep their text.
  for (const std::string& tag : tags_) byName_.emplace(tag, tag.c_str());
}

const char* Candidates::candidateNamed(const std::string& form) const {
  const auto found = byName_.find(form);
  return found == byName_.end() ? nullptr : found->second;
}

std::string HeaderReading::ownFirstChoice(const char* form, std::string_view range) {
  // A range the registry lacks is read as its language (es for es-419), or not at all (fil).
  if (form == nullptr) return languageRegionForm(range, false, true);
  if (std::strpbrk(form, "_-") == nullptr) return languageRegionForm(range, true, true);
  return {};
}

HeaderReading::HeaderReading(const Candidates& candidates)
    : candidates_(candidates),
      changedIndexes_(candidates.tags().size()),
      changedAnswers_(candidates.tags().size()) {}

// A refused header leaves the earlier served tag, rule and met in place, so a caller must look at
// refusal before the rest.
void HeaderReading::read(std::string_view header, Evaluation& into) {
  into.refusal.clear();
  into.meaning.clear();
  into.changes.clear();
  into.ownFirstChoice.clear();
  into.unnamedChanges.clear();
  if (elementsOf(header) > kMaxRanges) {
    into.refusal = "the header has more than " + std::to_string(kMaxRanges) + " ranges";
    return;
  }
  char message[1024] = "";
  quorvel_negotiation* negotiation = negotiation_.get();
  const int status =
      quorvel_negotiate_detailed(candidates_.entity().get(), header.data(), header.size(), 0,
                                 negotiation, message, sizeof message);
  // Only a malformed header is a refusal. The other failures are thrown, which ends a pool's round
  // and reaches the caller of EvaluationPool::wait.
  if (status == QUORVEL_MALFORMED) {
    into.refusal = message;
    return;
  }
  if (status == QUORVEL_NO_MEMORY) throw std::bad_alloc();
  if (status != QUORVEL_ANSWERED && status != QUORVEL_NO_ANSWER) {
    throw std::runtime_error(std::string("internal check failed: ") + message);
  }
  std::string& meaning = into.meaning;
  // Offers all the room the string already has, so that an Evaluation used again seldom needs the
  // second call below.
  meaning.resize(meaning.capacity() < 64 ? 64 : meaning.capacity());
  // The meaning that holds for the candidates too, those the registry lacks included.
  const quorvel_additions* additions = candidates_.additions().get();
  std::size_t length =
      quorvel_negotiation_meaning_with(negotiation, additions, &meaning[0], meaning.size());
  // The length returned may exceed the room given: a meaning of 80 bytes offered 64 returns 80,
  // and is written again once the string has grown.
  if (length > meaning.size()) {
    meaning.resize(length);
    length = quorvel_negotiation_meaning_with(negotiation, additions, &meaning[0], meaning.size());
  }
  meaning.resize(length);

  quorvel_answer answer;
  quorvel_negotiation_answer(negotiation, &answer);
  into.served = answer.tag;
  into.servedForm = answer.form;
  into.rule = static_cast<quorvel::Rule>(answer.rule);
  quorvel_range first{};
  into.firstChoice = nullptr;
  std::string own;
  if (quorvel_negotiation_range(negotiation, 0, &first) == QUORVEL_ANSWERED) {
    into.firstChoice = first.form;
    own = ownFirstChoice(first.form, std::string_view(first.text, first.length));
    // The candidate's own string replaces the local text, giving judge a lasting pointer;
    // ownFirstChoice then stays empty and one judgement is enough.
    if (const char* candidate = own.empty() ? nullptr : candidates_.candidateNamed(own)) {
      into.firstChoice = candidate;
    } else {
      into.ownFirstChoice = own;
    }
  }
  // A meaning holds the first range's form, not the text such a first choice is read from: it
  // is added at the end, with its length last, so that no two meanings meet.
  meaning += own;
  // For es_419 this adds a byte of value 6 after the text; without such a text it still adds a
  // zero byte.
  meaning += static_cast<char>(own.size());
  std::size_t count = 0;
  if (quorvel_negotiation_changes(negotiation, additions, changedIndexes_.data(),
                                  changedAnswers_.data(), changedIndexes_.size(),
                                  &count) != QUORVEL_ANSWERED) {
    throw std::runtime_error("internal check failed: the candidates' changes cannot be read");
  }
  if (into.ownFirstChoice.empty()) {
    judge(into.firstChoice, true, into.servedForm, count, into.met, into.changes);
  } else {
    // Both readings: which one counts is known only where the report names first choices.
    judge(into.ownFirstChoice.c_str(), false, into.servedForm, count, into.met, into.changes);
    judge(into.firstChoice, true, into.servedForm, count, into.unnamedMet, into.unnamedChanges);
  }
}

// Without a first choice, met and every changed value are 0, so no change is recorded. Otherwise,
// with met 0, a candidate that leads to 2 is kept and one that leads to 0 again is dropped.
void HeaderReading::judge(const char* firstChoice, bool stable, const char* servedForm,
                          std::size_t count, std::uint8_t& met,
                          std::vector<std::pair<std::uint32_t, std::uint8_t>>& changes) {
  met = metOf(firstChoice, servedForm, stable);
  for (std::size_t i = 0; i < count; ++i) {
    // Only what changes a figure: a tag that serves no first choice nor its language better or
    // worse than before gains nothing.
    const std::uint8_t changed = metOf(firstChoice, changedAnswers_[i].form, stable);
    if (changed != met)
      changes.emplace_back(static_cast<std::uint32_t>(changedIndexes_[i]), changed);
  }
}

std::uint8_t HeaderReading::metOf(const char* firstChoice, const char* servedForm, bool stable) {
  if (firstChoice == nullptr) return 0;
  const std::pair<const char*, const char*> pair(firstChoice, servedForm);
  std::pair<std::uint64_t, const char*> ownPair(0, servedForm);
  const std::size_t length = stable ? 0 : std::char_traits<char>::length(firstChoice);
  // At most 7 of the 8 bytes are filled and the rest stay zero, so texts of different lengths
  // cannot pack to the same number. A longer text is worked out anew each time.
  const bool packed = !stable && length < sizeof ownPair.first;
  if (stable) {
    const auto known = metByPair_.find(pair);
    if (known != metByPair_.end()) return known->second;
  } else if (packed) {
    std::memcpy(&ownPair.first, firstChoice, length);
    const auto known = ownMetByPair_.find(ownPair);
    if (known != ownMetByPair_.end()) return known->second;
  }
  const std::string first(firstChoice);
  const std::string served = servedForm == nullptr ? std::string() : std::string(servedForm);
  const auto met =
      static_cast<std::uint8_t>((servesFirstChoice(first, served) ? kFirstChoiceMet : 0) |
                                (servedInLanguage(first, served) ? kInLanguage : 0));
  if (stable) {
    metByPair_.emplace(pair, met);
  } else if (packed) {
    // Dropping all the answers costs only working them out again.
    if (ownMetByPair_.size() >= kOwnMetKept) ownMetByPair_.clear();
    ownMetByPair_.emplace(ownPair, met);
  }
  return met;
}

HeaderEvaluator::HeaderEvaluator(const Candidates& candidates) : candidates_(candidates) {}

std::uint32_t HeaderEvaluator::nameOf(const char* text) {
  if (text == nullptr) return OutcomeClass::kNone;
  const auto known = nameByPointer_.find(text);
  if (known != nameByPointer_.end()) return known->second;
  // The emplace keeps an id already given to this text. Only a new text gets the id names_.size(),
  // and only then does names_ grow, so ids stay indexes into it.
  const auto named =
      nameByText_.emplace(text, static_cast<std::uint32_t>(names_.size())).first->second;
  if (named == names_.size()) names_.emplace_back(text);
  nameByPointer_.emplace(text, named);
  return named;
}

// Looks up by text, never by pointer, since the string belongs to an Evaluation that is filled
// again. A text already named is returned even past the bound and uses up none of it.
std::uint32_t HeaderEvaluator::ownNameOf(const std::string& text) {
  if (text.empty()) return OutcomeClass::kNone;
  const auto known = nameByText_.find(text);
  if (known != nameByText_.end()) return known->second;
  // Headers are classified in the order of the log, on this thread alone: which first choices
  // are named past the bound does not depend on the threads that read them.
  if (ownNamed_ >= kOwnFirstChoices) return OutcomeClass::kNone;
  ++ownNamed_;
  const auto named = static_cast<std::uint32_t>(names_.size());
  nameByText_.emplace(text, named);
  names_.push_back(text);
  return named;
}

std::uint32_t HeaderEvaluator::classify(const Evaluation& evaluation) {
  OutcomeClass outcome;
  outcome.served = nameOf(evaluation.served);
  outcome.servedForm = nameOf(evaluation.servedForm);
  outcome.rule = evaluation.rule;
  // Asked first, because the name decides which of the two judgements counts.
  const std::uint32_t own = ownNameOf(evaluation.ownFirstChoice);
  if (own != OutcomeClass::kNone) {
    outcome.firstChoice = own;
    outcome.met = evaluation.met;
    outcome.changes = evaluation.changes;
  } else if (!evaluation.ownFirstChoice.empty()) {
    outcome.firstChoice = nameOf(evaluation.firstChoice);
    outcome.met = evaluation.unnamedMet;
    outcome.changes = evaluation.unnamedChanges;
  } else {
    outcome.firstChoice = nameOf(evaluation.firstChoice);
    outcome.met = evaluation.met;
    outcome.changes = evaluation.changes;
  }

  // The key is 12 bytes and 5 more for each change, 22 for two. It leaves out met, which metOf
  // derives from the first choice and the served form, and takes a served tag to have one form.
  classKey_.clear();
  appendNumber(classKey_, outcome.served);
  appendNumber(classKey_, static_cast<std::uint32_t>(outcome.rule));
  appendNumber(classKey_, outcome.firstChoice);
  for (const auto& change : outcome.changes) {
    appendNumber(classKey_, change.first);
    classKey_ += static_cast<char>(change.second);
  }
  const auto found = classByKey_.emplace(classKey_, static_cast<std::uint32_t>(classes_.size()));
  if (found.second) {
    // An estimate, added only for a new class; the changes are counted before the move below
    // empties them.
    classBytes_ += 2 * classKey_.size() + sizeof(OutcomeClass) + 96 +
                   outcome.changes.size() * sizeof(outcome.changes[0]);
    classes_.push_back(std::move(outcome));
  }
  return found.first->second;
}

// Ids handed out by classify no longer hold after this, as numbering starts again at 0. The swap
// also frees the map's buckets, which clear() may keep. The count against kOwnFirstChoices runs
// on.
void HeaderEvaluator::clearClasses() {
  classes_.clear();
  classes_.shrink_to_fit();
  std::unordered_map<std::string, std::uint32_t>().swap(classByKey_);
  classBytes_ = 0;
}

}  // namespace quorvel_tool
