#include "report/header_evaluator.h"

#include <stdexcept>

#include "input/tag_input.h"
#include "report/registry_language.h"

namespace quorvel_tool {
namespace {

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
  std::size_t elements = 0;
  bool filled = false;
  for (const char c : header) {
    if (c == ',') {
      elements += filled ? 1 : 0;
      filled = false;
    } else if (c != ' ' && c != '\t') {
      filled = true;
    }
  }
  return elements + (filled ? 1 : 0);
}

void appendNumber(std::string& key, std::uint32_t value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

Candidates::Candidates(const quorvel::Entity& entity, std::vector<std::string> tags)
    : entity_(entity), tags_(std::move(tags)), additions_(additionsOf(entity, tags_)) {}

HeaderReading::HeaderReading(const Candidates& candidates)
    : candidates_(candidates),
      changedIndexes_(candidates.tags().size()),
      changedAnswers_(candidates.tags().size()) {}

void HeaderReading::read(std::string_view header, Evaluation& into) {
  into.refusal.clear();
  into.meaning.clear();
  into.changes.clear();
  if (elementsOf(header) > kMaxRanges) {
    into.refusal = "the header has more than " + std::to_string(kMaxRanges) + " ranges";
    return;
  }
  char message[1024] = "";
  quorvel_negotiation* negotiation = negotiation_.get();
  const int status =
      quorvel_negotiate_detailed(candidates_.entity().get(), header.data(), header.size(), 0,
                                 negotiation, message, sizeof message);
  if (status == QUORVEL_MALFORMED) {
    into.refusal = message;
    return;
  }
  if (status == QUORVEL_NO_MEMORY) throw std::bad_alloc();
  if (status != QUORVEL_ANSWERED && status != QUORVEL_NO_ANSWER) {
    throw std::runtime_error(std::string("internal check failed: ") + message);
  }
  std::string& meaning = into.meaning;
  meaning.resize(meaning.capacity() < 64 ? 64 : meaning.capacity());
  std::size_t length = quorvel_negotiation_meaning(negotiation, &meaning[0], meaning.size());
  if (length > meaning.size()) {
    meaning.resize(length);
    length = quorvel_negotiation_meaning(negotiation, &meaning[0], meaning.size());
  }
  meaning.resize(length);

  quorvel_answer answer;
  quorvel_negotiation_answer(negotiation, &answer);
  into.served = answer.tag;
  into.servedForm = answer.form;
  into.rule = static_cast<quorvel::Rule>(answer.rule);
  quorvel_range first;
  into.firstChoice =
      quorvel_negotiation_range(negotiation, 0, &first) == QUORVEL_ANSWERED ? first.form : nullptr;
  std::size_t count = 0;
  if (quorvel_negotiation_changes(negotiation, candidates_.additions().get(),
                                  changedIndexes_.data(), changedAnswers_.data(),
                                  changedIndexes_.size(), &count) != QUORVEL_ANSWERED) {
    throw std::runtime_error("internal check failed: the candidates' changes cannot be read");
  }
  for (std::size_t i = 0; i < count; ++i) {
    into.changes.emplace_back(static_cast<std::uint32_t>(changedIndexes_[i]),
                              changedAnswers_[i].form);
  }
}

HeaderEvaluator::HeaderEvaluator(const Candidates& candidates) : candidates_(candidates) {}

std::uint32_t HeaderEvaluator::nameOf(const char* text) {
  if (text == nullptr) return OutcomeClass::kNone;
  const auto known = nameByPointer_.find(text);
  if (known != nameByPointer_.end()) return known->second;
  const auto named =
      nameByText_.emplace(text, static_cast<std::uint32_t>(names_.size())).first->second;
  if (named == names_.size()) names_.emplace_back(text);
  nameByPointer_.emplace(text, named);
  return named;
}

std::uint8_t HeaderEvaluator::metOf(std::uint32_t firstChoice, std::uint32_t servedForm) {
  if (firstChoice == OutcomeClass::kNone) return 0;
  const std::uint64_t pair = (std::uint64_t{firstChoice} << 32) | servedForm;
  const auto known = metByPair_.find(pair);
  if (known != metByPair_.end()) return known->second;
  const std::string& first = names_[firstChoice];
  const std::string& served =
      servedForm == OutcomeClass::kNone ? std::string() : names_[servedForm];
  const auto met =
      static_cast<std::uint8_t>((servesFirstChoice(first, served) ? kFirstChoiceMet : 0) |
                                (servedInLanguage(first, served) ? kInLanguage : 0));
  metByPair_.emplace(pair, met);
  return met;
}

std::uint32_t HeaderEvaluator::classify(const Evaluation& evaluation) {
  OutcomeClass outcome;
  outcome.served = nameOf(evaluation.served);
  outcome.servedForm = nameOf(evaluation.servedForm);
  outcome.rule = evaluation.rule;
  outcome.firstChoice = nameOf(evaluation.firstChoice);
  outcome.met = metOf(outcome.firstChoice, outcome.servedForm);
  for (const auto& change : evaluation.changes) {
    // Only what changes a figure: a tag that serves no first choice nor its language better or
    // worse than before gains nothing.
    const std::uint8_t met = metOf(outcome.firstChoice, nameOf(change.second));
    if (met != outcome.met) outcome.changes.emplace_back(change.first, met);
  }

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
    classBytes_ += 2 * classKey_.size() + sizeof(OutcomeClass) + 96 +
                   outcome.changes.size() * sizeof(outcome.changes[0]);
    classes_.push_back(std::move(outcome));
  }
  return found.first->second;
}

void HeaderEvaluator::clearClasses() {
  classes_.clear();
  classes_.shrink_to_fit();
  std::unordered_map<std::string, std::uint32_t>().swap(classByKey_);
  classBytes_ = 0;
}

}  // namespace quorvel_tool
