// How the report negotiates a header: once, through the negotiation library, for the entity and
// for the entity with each candidate added (only the candidates the header's ranges can reach are
// decided again). Headers are known by their meaning, and their outcomes fall into few classes
// (a served tag, a rule, a first choice, and what each candidate would change), by which the
// report counts requests. Reading a header (HeaderReading) may run on any thread; its classes
// are made on one (HeaderEvaluator).
#ifndef QUORVEL_TOOLS_HEADER_EVALUATOR_H
#define QUORVEL_TOOLS_HEADER_EVALUATOR_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quorvel_negotiate.hpp"

namespace quorvel_tool {

// Headers with more ranges than this are refused: no browser sends more than a few dozen, and
// the bound keeps each header's negotiations short on a log written to be slow.
constexpr std::size_t kMaxRanges = 100;

// The bits of OutcomeClass::met.
constexpr std::uint8_t kFirstChoiceMet = 1;  // servesFirstChoice
constexpr std::uint8_t kInLanguage = 2;      // servedInLanguage

// What reading one header found. Its strings point into the entity, the candidates' additions
// and the library's registry names, which outlive it.
struct Evaluation {
  std::string refusal;               // why the header is refused; empty when it was read
  std::string meaning;               // quorvel_negotiation_meaning
  const char* served = nullptr;      // the tag as the site spells it; null for none
  const char* servedForm = nullptr;  // its form
  quorvel::Rule rule = quorvel::Rule::kNone;
  // The form of the first range taken; for a range the registry lacks, which it reads as a
  // language or not at all, its languageRegionForm when that is a candidate (es_419 for
  // es-419); null for none.
  const char* firstChoice = nullptr;
  std::uint8_t met = 0;  // kFirstChoiceMet, kInLanguage
  // Each candidate (by index) whose addition would change `met`, with `met` then.
  std::vector<std::pair<std::uint32_t, std::uint8_t>> changes;
  // The languageRegionForm of such a range when it is no candidate (es_419, fil), or empty.
  // `met` and `changes` are then for it as the first choice, and `firstChoice`, `unnamedMet`
  // and `unnamedChanges` for the range's form instead, which the header counts as once the
  // report names no more such first choices (kOwnFirstChoices).
  std::string ownFirstChoice;
  std::uint8_t unnamedMet = 0;
  std::vector<std::pair<std::uint32_t, std::uint8_t>> unnamedChanges;
};

// The candidates' additions to one entity, shared by the readings of every thread.
class Candidates {
 public:
  // Throws InputError for a candidate the library cannot add.
  Candidates(const quorvel::Entity& entity, std::vector<std::string> tags);
  const quorvel::Entity& entity() const { return entity_; }
  const std::vector<std::string>& tags() const { return tags_; }
  const quorvel::Additions& additions() const { return additions_; }
  // The candidate written `form` (a languageRegionForm), or null.
  const char* candidateNamed(const std::string& form) const;

 private:
  const quorvel::Entity& entity_;
  std::vector<std::string> tags_;
  quorvel::Additions additions_;
  std::unordered_map<std::string, const char*> byName_;
};

// First choices the registry lacks that a report names, at most, besides the candidates: they
// come from visitors. They are named in the order the log first asks for them, whatever the
// threads reading it; past the bound such a first choice counts as its range's form (es for
// es-419), as none for a range without form.
constexpr std::size_t kOwnFirstChoices = 1024;

// Reads headers for the candidates' entity, one thread at a time.
class HeaderReading {
 public:
  explicit HeaderReading(const Candidates& candidates);
  // Negotiates `header` for the entity and finds what each candidate would change.
  void read(std::string_view header, Evaluation& into);

 private:
  // Whether `servedForm` serves `firstChoice` or its language; `stable`: the pointer names that
  // text for as long as the reading lasts (the library's and the candidates'), so the answer is
  // kept by the pointers.
  std::uint8_t metOf(const char* firstChoice, const char* servedForm, bool stable);
  // The first choice a range the registry lacks and the registry reads as `form` (a language
  // alone, or null) stands for, read from its text (es_419, fil), or empty.
  static std::string ownFirstChoice(const char* form, std::string_view range);
  // What the answer read and the first `count` changes found mean for `firstChoice`.
  void judge(const char* firstChoice, bool stable, const char* servedForm, std::size_t count,
             std::uint8_t& met, std::vector<std::pair<std::uint32_t, std::uint8_t>>& changes);

  const Candidates& candidates_;
  quorvel::Negotiation negotiation_;
  std::vector<std::size_t> changedIndexes_;
  std::vector<quorvel_answer> changedAnswers_;
  // By the library's pointers to a first choice and a served form, which stay the same for each
  // tag.
  struct PairHash {
    std::size_t operator()(const std::pair<const char*, const char*>& pair) const {
      return std::hash<const char*>()(pair.first) * 31 + std::hash<const char*>()(pair.second);
    }
  };
  std::unordered_map<std::pair<const char*, const char*>, std::uint8_t, PairHash> metByPair_;
  // The same for first choices the registry lacks, by their text packed into a number (their
  // forms have at most 7 bytes); cleared when it holds kOwnMetKept, since visitors choose them.
  struct OwnPairHash {
    std::size_t operator()(const std::pair<std::uint64_t, const char*>& pair) const {
      return std::hash<std::uint64_t>()(pair.first) * 31 + std::hash<const char*>()(pair.second);
    }
  };
  static constexpr std::size_t kOwnMetKept = 1 << 16;
  std::unordered_map<std::pair<std::uint64_t, const char*>, std::uint8_t, OwnPairHash>
      ownMetByPair_;
};

// One class of outcomes: every header of it is served alike, and changes alike with each
// candidate added.
struct OutcomeClass {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::uint32_t served = kNone;      // the served tag as the site spells it (a name); kNone
  std::uint32_t servedForm = kNone;  // the form it is matched on (a name)
  quorvel::Rule rule = quorvel::Rule::kNone;
  std::uint32_t firstChoice = kNone;  // Evaluation::firstChoice (a name); kNone
  std::uint8_t met = 0;               // kFirstChoiceMet, kInLanguage
  // Each candidate (by its index) whose addition would change `met`, with `met` then.
  std::vector<std::pair<std::uint32_t, std::uint8_t>> changes;
  std::uint64_t requests = 0;  // counted so far by the tally
};

// The classes of outcomes, and the names they use, made on one thread.
class HeaderEvaluator {
 public:
  explicit HeaderEvaluator(const Candidates& candidates);
  HeaderEvaluator(const HeaderEvaluator&) = delete;
  HeaderEvaluator& operator=(const HeaderEvaluator&) = delete;

  // Returns the class of a header read (without refusal).
  std::uint32_t classify(const Evaluation& evaluation);

  std::vector<OutcomeClass>& classes() { return classes_; }
  const std::vector<OutcomeClass>& classes() const { return classes_; }
  // Forgets the classes (their requests counted elsewhere first); names stay.
  void clearClasses();
  // The memory the classes hold.
  std::size_t bytes() const { return classBytes_; }

  // The text of a name (a tag as spelled or a form).
  const std::string& name(std::uint32_t id) const { return names_[id]; }
  const std::vector<std::string>& candidates() const { return candidates_.tags(); }

 private:
  std::uint32_t nameOf(const char* text);
  // The name of a first choice the registry lacks, named while fewer than kOwnFirstChoices are;
  // kNone past the bound or for an empty text.
  std::uint32_t ownNameOf(const std::string& text);

  const Candidates& candidates_;
  // Names by the library's pointers, which stay the same for each tag, then by their text.
  std::unordered_map<const char*, std::uint32_t> nameByPointer_;
  std::unordered_map<std::string, std::uint32_t> nameByText_;
  std::vector<std::string> names_;
  // How many first choices the registry lacks (Evaluation::ownFirstChoice) are named.
  std::size_t ownNamed_ = 0;

  std::unordered_map<std::string, std::uint32_t> classByKey_;
  std::vector<OutcomeClass> classes_;
  std::string classKey_;
  std::size_t classBytes_ = 0;
};

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_HEADER_EVALUATOR_H
