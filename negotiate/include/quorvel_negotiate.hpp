// libquorvel-negotiate for C++17: a header-only wrapper over the C interface of
// quorvel_negotiate.h. An Entity owns its handle; answers are std::optional and their strings
// std::string_view into the entity (valid while it lives); a malformed header throws
// MalformedHeader, an std::invalid_argument.
#ifndef QUORVEL_NEGOTIATE_HPP
#define QUORVEL_NEGOTIATE_HPP

#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvel_negotiate.h"

namespace quorvel {

// Whose choice decided an answer; the values of quorvel_rule.
enum class Rule {
  kNone = QUORVEL_RULE_NONE,
  kExact = QUORVEL_RULE_EXACT,
  kLanguage = QUORVEL_RULE_LANGUAGE,
  kPreference = QUORVEL_RULE_PREFERENCE,
  kWildcard = QUORVEL_RULE_WILDCARD,
  kSource = QUORVEL_RULE_SOURCE,
  kDominance = QUORVEL_RULE_DOMINANCE,
  kHeaderIgnored = QUORVEL_RULE_HEADER_IGNORED,
};

// Returns a rule's short name ("exact", "language", ..., "header-ignored", "none").
inline std::string_view ruleName(Rule rule) {
  const char* name = quorvel_rule_name(static_cast<quorvel_rule>(rule));
  return name == nullptr ? std::string_view() : std::string_view(name);
}

// The library's version, such as "4.0.0".
inline std::string_view version() { return quorvel_negotiate_version(); }

// A header that breaks the Accept-Language grammar; what() names the element.
class MalformedHeader : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// An answer: the fields of quorvel_answer (see there), its strings as views.
struct Answer {
  std::string_view tag;   // as the site spells it
  std::string_view form;  // its registry form, "SOURCE", or the tag itself
  Rule rule = Rule::kNone;
  Rule within = Rule::kNone;
  std::size_t range = 0;
  std::size_t preference = 0;
  std::optional<std::string_view> language;
};

// One range of a header as taken: its text in the header, its weight in thousandths, its form.
struct Range {
  std::string_view text;
  int weight = 1000;
  std::optional<std::string_view> form;
};

namespace detail {

inline std::optional<std::string_view> viewOf(const char* text) {
  return text == nullptr ? std::nullopt : std::optional<std::string_view>(text);
}

inline Answer answerOf(const quorvel_answer& answer) {
  Answer result;
  result.tag = answer.tag == nullptr ? std::string_view() : answer.tag;
  result.form = answer.form == nullptr ? std::string_view() : answer.form;
  result.rule = static_cast<Rule>(answer.rule);
  result.within = static_cast<Rule>(answer.within);
  result.range = answer.range;
  result.preference = answer.preference;
  result.language = viewOf(answer.language);
  return result;
}

// Turns a status into the answer, or the exception it stands for.
inline std::optional<Answer> answerOrThrow(int status, const quorvel_answer& answer,
                                           const char* message) {
  switch (status) {
    case QUORVEL_ANSWERED:
      return answerOf(answer);
    case QUORVEL_NO_ANSWER:
      return std::nullopt;
    case QUORVEL_MALFORMED:
      throw MalformedHeader(message);
    case QUORVEL_NO_MEMORY:
      throw std::bad_alloc();
    default:
      throw std::invalid_argument(message[0] != '\0' ? message : "quorvel: misuse");
  }
}

// Keeps strings NUL-terminated for the C interface.
inline std::vector<const char*> pointersOf(const std::vector<std::string>& texts) {
  std::vector<const char*> pointers;
  pointers.reserve(texts.size());
  for (const std::string& text : texts) pointers.push_back(text.c_str());
  return pointers;
}

}  // namespace detail

// What a negotiation took and decided, kept for reading (quorvel_negotiation). Reusable, one
// thread at a time; its views point into the entity and the header negotiated.
class Negotiation;

// An entity: the tags some content is available in, in the site's spelling, its preferences
// and whether it has source content. Immutable; any number of threads may use one at once.
class Entity {
 public:
  // Throws std::invalid_argument naming the fault (two tags that mean the same locale, an
  // empty tag), std::bad_alloc.
  Entity(const std::vector<std::string>& available,
         const std::vector<std::string>& preferences = {}, bool hasSource = false) {
    const std::vector<const char*> tags = detail::pointersOf(available);
    const std::vector<const char*> preferred = detail::pointersOf(preferences);
    char message[512] = "";
    entity_.reset(quorvel_entity_new(tags.data(), tags.size(), preferred.data(), preferred.size(),
                                     hasSource ? 1 : 0, message, sizeof message));
    if (!entity_) {
      if (std::string_view(message) == "out of memory") throw std::bad_alloc();
      throw std::invalid_argument(message);
    }
  }

  // Returns the answer to an Accept-Language header value, or nullopt when nothing serves it.
  // Throws MalformedHeader.
  std::optional<Answer> negotiate(std::string_view header) const {
    quorvel_answer answer;
    char message[512] = "";
    const int status = quorvel_negotiate(entity_.get(), header.data(), header.size(), &answer,
                                         message, sizeof message);
    return detail::answerOrThrow(status, answer, message);
  }

  // Returns the answer to one request tag, or nullopt when nothing serves it.
  std::optional<Answer> serve(std::string_view request) const {
    quorvel_answer answer;
    const int status = quorvel_serve(entity_.get(), request.data(), request.size(), &answer);
    return detail::answerOrThrow(status, answer, "");
  }

  // Returns the form a request or preference is taken in, or nullopt when it has none.
  std::optional<std::string> requestForm(std::string_view tag) const {
    char form[64];
    const std::size_t length =
        quorvel_request_form(entity_.get(), tag.data(), tag.size(), form, sizeof form);
    if (length == 0) return std::nullopt;
    if (length < sizeof form) return std::string(form, length);
    std::string longer(length + 1, '\0');
    quorvel_request_form(entity_.get(), tag.data(), tag.size(), &longer[0], longer.size());
    longer.resize(length);
    return longer;
  }

  // The available tags as the site spells them (SOURCE among them for source content), and the
  // form each is matched on, in the entity's order.
  std::vector<std::string_view> available() const {
    std::vector<std::string_view> tags;
    for (std::size_t i = 0; i < quorvel_entity_available_count(entity_.get()); ++i) {
      tags.emplace_back(quorvel_entity_available(entity_.get(), i));
    }
    return tags;
  }
  std::vector<std::string_view> availableForms() const {
    std::vector<std::string_view> forms;
    for (std::size_t i = 0; i < quorvel_entity_available_count(entity_.get()); ++i) {
      forms.emplace_back(quorvel_entity_available_form(entity_.get(), i));
    }
    return forms;
  }
  // The preferences in use, in the form they are used in.
  std::vector<std::string_view> preferences() const {
    std::vector<std::string_view> tags;
    for (std::size_t i = 0; i < quorvel_entity_preference_count(entity_.get()); ++i) {
      tags.emplace_back(quorvel_entity_preference(entity_.get(), i));
    }
    return tags;
  }
  bool hasSource() const { return quorvel_entity_has_source(entity_.get()) != 0; }

  const quorvel_entity* get() const { return entity_.get(); }

 private:
  struct Free {
    void operator()(quorvel_entity* entity) const { quorvel_entity_free(entity); }
  };
  std::unique_ptr<quorvel_entity, Free> entity_;
};

// Tags an entity could add, one at a time (quorvel_additions): which of them would change the
// answer to a header. Immutable; any number of threads may use one at once. The entity must
// outlive it.
class Additions {
 public:
  // Throws std::invalid_argument naming the fault (a tag that is no language tag, one the entity
  // has, one given twice), std::bad_alloc.
  Additions(const Entity& entity, const std::vector<std::string>& tags) {
    const std::vector<const char*> pointers = detail::pointersOf(tags);
    char message[512] = "";
    additions_.reset(quorvel_additions_new(entity.get(), pointers.data(), pointers.size(), message,
                                           sizeof message));
    if (!additions_) {
      if (std::string_view(message) == "out of memory") throw std::bad_alloc();
      throw std::invalid_argument(message);
    }
  }

  std::size_t size() const { return quorvel_additions_count(additions_.get()); }
  // Tag `index` in its registry form, or as written when the registry lacks it.
  std::string_view tag(std::size_t index) const {
    const char* tag = quorvel_additions_tag(additions_.get(), index);
    return tag == nullptr ? std::string_view() : std::string_view(tag);
  }
  const quorvel_additions* get() const { return additions_.get(); }

 private:
  struct Free {
    void operator()(quorvel_additions* additions) const { quorvel_additions_free(additions); }
  };
  std::unique_ptr<quorvel_additions, Free> additions_;
};

class Negotiation {
 public:
  Negotiation() : negotiation_(quorvel_negotiation_new()) {
    if (!negotiation_) throw std::bad_alloc();
  }

  // Negotiates `header` for `entity` and returns the answer; `strict` gives no answer to a header
  // that refuses every tag. Throws MalformedHeader. `header` must outlive the reading of ranges.
  std::optional<Answer> negotiate(const Entity& entity, std::string_view header,
                                  bool strict = false) {
    char message[1024] = "";
    const int status = quorvel_negotiate_detailed(entity.get(), header.data(), header.size(),
                                                  strict ? QUORVEL_STRICT : 0u, negotiation_.get(),
                                                  message, sizeof message);
    return current(status, message);
  }

  // Serves one request tag and keeps the account, the request as its one range.
  std::optional<Answer> serve(const Entity& entity, std::string_view request) {
    const int status =
        quorvel_serve_detailed(entity.get(), request.data(), request.size(), negotiation_.get());
    return current(status, "");
  }

  // The last answer, or nullopt when nothing served.
  std::optional<Answer> answer() const {
    quorvel_answer answer;
    const int status = quorvel_negotiation_answer(negotiation_.get(), &answer);
    return status == QUORVEL_ANSWERED ? std::optional<Answer>(detail::answerOf(answer))
                                      : std::nullopt;
  }

  // The rule that decided, also when nothing served.
  Rule rule() const {
    quorvel_answer answer;
    quorvel_negotiation_answer(negotiation_.get(), &answer);
    return static_cast<Rule>(answer.rule);
  }

  // One line of prose on why the answer was chosen.
  std::string explanation() const {
    char text[256];
    const std::size_t length = quorvel_negotiation_explain(negotiation_.get(), text, sizeof text);
    if (length < sizeof text) return std::string(text, length);
    std::string longer(length + 1, '\0');
    quorvel_negotiation_explain(negotiation_.get(), &longer[0], longer.size());
    longer.resize(length);
    return longer;
  }

  // The ranges taken, heaviest first; the request's place among them (from 1, 0 for none).
  std::vector<Range> ranges() const {
    std::vector<Range> taken;
    quorvel_range range;
    for (std::size_t i = 0;
         quorvel_negotiation_range(negotiation_.get(), i, &range) == QUORVEL_ANSWERED; ++i) {
      taken.push_back(
          {std::string_view(range.text, range.length), range.weight, detail::viewOf(range.form)});
    }
    return taken;
  }
  std::size_t request() const { return quorvel_negotiation_request(negotiation_.get()); }

  // The tags the header refuses, as the site spells them, in the entity's order.
  std::vector<std::string_view> refused() const {
    std::vector<std::string_view> tags;
    for (std::size_t i = 0; i < quorvel_negotiation_refused_count(negotiation_.get()); ++i) {
      tags.emplace_back(quorvel_negotiation_refused(negotiation_.get(), i));
    }
    return tags;
  }

  // The preferences the decision was made with: the ranges after the request, then the site's.
  std::vector<std::string_view> preferences() const {
    std::vector<std::string_view> tags;
    for (std::size_t i = 0; i < quorvel_negotiation_preference_count(negotiation_.get()); ++i) {
      tags.emplace_back(quorvel_negotiation_preference(negotiation_.get(), i));
    }
    return tags;
  }

  // What the header last negotiated means (quorvel_negotiation_meaning), as bytes; two headers
  // with one meaning are answered alike. Empty after anything but a header read.
  std::string meaning() {
    std::string bytes(64, '\0');
    std::size_t length = quorvel_negotiation_meaning(negotiation_.get(), &bytes[0], bytes.size());
    if (length > bytes.size()) {
      bytes.resize(length);
      length = quorvel_negotiation_meaning(negotiation_.get(), &bytes[0], bytes.size());
    }
    bytes.resize(length);
    return bytes;
  }
  // The same for the entity with any tag of `additions` (quorvel_negotiation_meaning_with).
  std::string meaning(const Additions& additions) {
    std::string bytes(64, '\0');
    std::size_t length = quorvel_negotiation_meaning_with(negotiation_.get(), additions.get(),
                                                          &bytes[0], bytes.size());
    if (length > bytes.size()) {
      bytes.resize(length);
      length = quorvel_negotiation_meaning_with(negotiation_.get(), additions.get(), &bytes[0],
                                                bytes.size());
    }
    bytes.resize(length);
    return bytes;
  }

  // The tags of `additions` whose addition alone would answer the header last negotiated
  // otherwise, by index, with that answer (nullopt: nothing would serve it). Throws
  // std::invalid_argument when no header of the additions' entity was negotiated.
  std::vector<std::pair<std::size_t, std::optional<Answer>>> changes(const Additions& additions);

  const quorvel_negotiation* get() const { return negotiation_.get(); }
  quorvel_negotiation* get() { return negotiation_.get(); }

 private:
  std::optional<Answer> current(int status, const char* message) {
    quorvel_answer answer;
    quorvel_negotiation_answer(negotiation_.get(), &answer);
    return detail::answerOrThrow(status, answer, message);
  }

  struct Free {
    void operator()(quorvel_negotiation* negotiation) const {
      quorvel_negotiation_free(negotiation);
    }
  };
  std::unique_ptr<quorvel_negotiation, Free> negotiation_;
};

inline std::vector<std::pair<std::size_t, std::optional<Answer>>> Negotiation::changes(
    const Additions& additions) {
  std::vector<std::size_t> indexes(additions.size());
  std::vector<quorvel_answer> answers(additions.size());
  std::size_t count = 0;
  const int status = quorvel_negotiation_changes(
      negotiation_.get(), additions.get(), indexes.data(), answers.data(), indexes.size(), &count);
  if (status == QUORVEL_NO_MEMORY) throw std::bad_alloc();
  if (status != QUORVEL_ANSWERED) {
    throw std::invalid_argument("quorvel: no header of the additions' entity was negotiated");
  }
  std::vector<std::pair<std::size_t, std::optional<Answer>>> changed;
  for (std::size_t i = 0; i < count; ++i) {
    changed.emplace_back(indexes[i], answers[i].tag == nullptr
                                         ? std::nullopt
                                         : std::optional<Answer>(detail::answerOf(answers[i])));
  }
  return changed;
}

}  // namespace quorvel

#endif  // QUORVEL_NEGOTIATE_HPP
