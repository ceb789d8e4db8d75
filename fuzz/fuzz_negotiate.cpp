// Negotiating any header through libquorvel-negotiate never crashes, and: a malformed header is
// refused with one line that is safe for a terminal, the same on every entity; an answer is one
// of the entity's tags and not one the header refuses; the same header gives the same answer, by
// either call; and the answer is getFallbackForEntity's over the tags the header leaves, or a
// site's own tag of the language the answer was reached through, which that language's priority
// list could not serve from those tags.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "quorvel400.h"
#include "quorvel_negotiate.h"
#include "tool_fuzz_support.h"

namespace {

namespace q = quorvel400;

struct Subject {
  std::vector<const char*> available;
  std::vector<const char*> preferences;
  bool source;
  quorvel_entity* entity;
};

quorvel_entity* build(const Subject& subject) {
  quorvel_entity* entity = quorvel_entity_new(
      subject.available.data(), subject.available.size(), subject.preferences.data(),
      subject.preferences.size(), subject.source ? 1 : 0, nullptr, 0);
  FUZZ_CHECK(entity != nullptr);
  return entity;
}

// Registry tags in registry form only: the library and the tool read them alike.
Subject& registered() {
  static Subject subject = [] {
    Subject made{{"de_DE", "en_GB", "en_US", "fr_FR", "zh_CN", "zh_TW", "sr_BA", "es"},
                 {"fr_FR"},
                 false,
                 nullptr};
    made.entity = build(made);
    return made;
  }();
  return subject;
}

// The site's own spellings and tags, and source content.
Subject& spelled() {
  static Subject subject = [] {
    Subject made{{"de-DE", "en_us", "EN-gb", "es-419", "tlh", "zh-Hant-TW", "pt_BR.UTF-8"},
                 {"es-419", "xx", "de"},
                 true,
                 nullptr};
    made.entity = build(made);
    return made;
  }();
  return subject;
}

std::vector<std::string> stringsOf(std::size_t count,
                                   const char* (*at)(const quorvel_negotiation*, std::size_t),
                                   const quorvel_negotiation* negotiation) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) texts.emplace_back(at(negotiation, i));
  return texts;
}

// Checks one negotiation's account against the library's own rules; returns its answer.
std::string checkAccount(const Subject& subject, const std::string& header, bool strict,
                         quorvel_negotiation* negotiation) {
  const int status =
      quorvel_negotiate_detailed(subject.entity, header.data(), header.size(),
                                 strict ? QUORVEL_STRICT : 0u, negotiation, nullptr, 0);
  FUZZ_CHECK(status == QUORVEL_ANSWERED || status == QUORVEL_NO_ANSWER);
  quorvel_answer answer;
  FUZZ_CHECK(quorvel_negotiation_answer(negotiation, &answer) == status);
  FUZZ_CHECK((answer.tag != nullptr) == (status == QUORVEL_ANSWERED));

  std::vector<std::string> spellings;
  std::vector<std::string> forms;
  for (std::size_t i = 0; i < quorvel_entity_available_count(subject.entity); ++i) {
    spellings.emplace_back(quorvel_entity_available(subject.entity, i));
    forms.emplace_back(quorvel_entity_available_form(subject.entity, i));
  }
  const std::vector<std::string> refused = stringsOf(quorvel_negotiation_refused_count(negotiation),
                                                     quorvel_negotiation_refused, negotiation);
  q::LocaleSet left;
  for (std::size_t i = 0; i < spellings.size(); ++i) {
    bool isRefused = false;
    for (const std::string& tag : refused) isRefused = isRefused || tag == spellings[i];
    if (!isRefused) left.insert(forms[i]);
  }
  if (answer.tag != nullptr) {
    bool isAvailable = false;
    for (const std::string& tag : spellings) isAvailable = isAvailable || tag == answer.tag;
    FUZZ_CHECK(isAvailable);
  }

  const std::string answered = answer.form == nullptr ? std::string() : answer.form;
  if (answer.rule == QUORVEL_RULE_HEADER_IGNORED) {
    FUZZ_CHECK(left.empty());
    FUZZ_CHECK(!refused.empty());
  } else {
    FUZZ_CHECK(answered.empty() || left.count(answered) != 0);
  }
  // A site's own tag reached through a language: the registry's rules found nothing of it.
  const bool ownThroughLanguage =
      !answered.empty() && answer.language != nullptr && q::canonicalize(answered) != answered;
  if (ownThroughLanguage) {
    std::string code = answered.substr(0, answered.find_first_of("-_"));
    for (char& c : code) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::string registered = q::localeToLanguage(q::canonicalize(code));
    FUZZ_CHECK((registered.empty() ? code : registered) == answer.language);
    FUZZ_CHECK(registered.empty() || q::getFallbackByLocale(answer.language, left).empty());
  } else if (answer.rule != QUORVEL_RULE_WILDCARD && answer.rule != QUORVEL_RULE_HEADER_IGNORED) {
    std::string request;
    const std::size_t place = quorvel_negotiation_request(negotiation);
    if (place != 0) {
      quorvel_range range;
      FUZZ_CHECK(quorvel_negotiation_range(negotiation, place - 1, &range) == QUORVEL_ANSWERED);
      FUZZ_CHECK(range.form != nullptr);
      request = range.form;
    }
    const std::vector<std::string> used =
        stringsOf(quorvel_negotiation_preference_count(negotiation), quorvel_negotiation_preference,
                  negotiation);
    const q::LocaleList preferences(used.begin(), used.end());
    FUZZ_CHECK(q::getFallbackForEntity(request, preferences, left, left) == answered);
  }
  char explanation[4096];
  const std::size_t length =
      quorvel_negotiation_explain(negotiation, explanation, sizeof explanation);
  FUZZ_CHECK(length < sizeof explanation ? fuzz::isSafeLine(explanation) : true);
  return answer.tag == nullptr ? std::string() : answer.tag;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string header(reinterpret_cast<const char*>(data), size);

  // Malformed on one entity, malformed on every entity, with the same message.
  char message[1024];
  quorvel_answer answer;
  const int status = quorvel_negotiate(registered().entity, header.data(), header.size(), &answer,
                                       message, sizeof message);
  if (status == QUORVEL_MALFORMED) {
    FUZZ_CHECK(fuzz::isSafeLine(message));
    char again[1024];
    FUZZ_CHECK(quorvel_negotiate(spelled().entity, header.data(), header.size(), &answer, again,
                                 sizeof again) == QUORVEL_MALFORMED);
    FUZZ_CHECK(std::string(message) == again);
    return 0;
  }
  FUZZ_CHECK(status == QUORVEL_ANSWERED || status == QUORVEL_NO_ANSWER);

  quorvel_negotiation* negotiation = quorvel_negotiation_new();
  FUZZ_CHECK(negotiation != nullptr);
  for (Subject* subject : {&registered(), &spelled()}) {
    for (const bool strict : {false, true}) {
      const std::string detailed = checkAccount(*subject, header, strict, negotiation);
      if (strict) continue;
      quorvel_answer plain;
      quorvel_negotiate(subject->entity, header.data(), header.size(), &plain, nullptr, 0);
      FUZZ_CHECK(detailed == (plain.tag == nullptr ? std::string() : plain.tag));
    }
  }

  quorvel_negotiation_free(negotiation);
  return 0;
}
