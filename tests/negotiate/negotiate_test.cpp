// libquorvel-negotiate through its C interface and its C++ wrapper: the shared case table
// (accept_language_cases.txt), the entity's reading of the site's tags, the account of a
// negotiation, misuse, agreement with the library's getFallbackForEntity on random entities
// and headers, and the tags an entity could add and the meaning of a header, against entities
// built with each tag added.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "case_file.h"
#include "quorvel400.h"
#include "quorvel_negotiate.h"
#include "quorvel_negotiate.hpp"

namespace {

using quorvel_test::CaseLine;
using quorvel_test::caseList;
using quorvel_test::hasFlag;
using quorvel_test::readCases;
using Tags = std::vector<std::string>;

// `fields` counts what follows the kind, so a "negotiate" case has 9 here where the C test counts
// 10. The case's name is then fields[0] and its data starts at fields[1].
std::vector<CaseLine> cases(const std::string& kind, std::size_t fields) {
  return readCases(QUORVEL_CASES_FILE, kind, fields);
}

// Goes into SCOPED_TRACE, so a failed check inside a loop over the table tells which line it
// belongs to.
std::string traceOf(const CaseLine& line) {
  return "accept_language_cases.txt line " + std::to_string(line.number) + ": " + line.fields[0];
}

// The table writes "-" where there is no text, so an absent value can be compared with it
// directly.
std::string textOf(const std::optional<std::string_view>& text) {
  return text ? std::string(*text) : std::string("-");
}

// The ranges a well-formed header's ranges are taken in: nonzero weight, heaviest first.
std::vector<std::string> takenOf(const std::string& list) {
  // `list` holds items such as "de=1000 en=500 fr=0", the weights in thousandths. Sorting these by
  // hand gives a second opinion on the order the library takes them in.
  std::vector<std::pair<std::string, int>> ranges;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t blank = list.find(' ', start);
    // The last item has no blank after it, so it runs to the end; `start` then becomes size + 1
    // and the loop stops.
    if (blank == std::string::npos) blank = list.size();
    const std::string item = list.substr(start, blank - start);
    // The weight follows the last '=', so "de=1000" splits into "de" and 1000.
    const std::size_t equals = item.rfind('=');
    ranges.emplace_back(item.substr(0, equals), std::stoi(item.substr(equals + 1)));
    start = blank + 1;
  }
  // The sort has to be stable, because ranges of equal weight keep the header's order: "de=500
  // en=1000 fr=500" becomes en, de, fr.
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> taken;
  for (const auto& range : ranges) {
    // A range of weight 0 refuses tags and is not one the header asks for, so the negotiation does
    // not list it either.
    if (range.second > 0) taken.push_back(range.first + "=" + std::to_string(range.second));
  }
  return taken;
}

// Writes the ranges in the same "text=weight" spelling as takenOf, so the two lists compare
// directly. The text is a view of the header, which must still be alive here.
std::vector<std::string> rangesOf(const quorvel::Negotiation& negotiation) {
  std::vector<std::string> ranges;
  for (const quorvel::Range& range : negotiation.ranges()) {
    ranges.push_back(std::string(range.text) + "=" + std::to_string(range.weight));
  }
  return ranges;
}

// Copies the views into strings of their own, so the result can outlive the entity or negotiation
// they point into.
Tags tagsOf(const std::vector<std::string_view>& views) { return Tags(views.begin(), views.end()); }

// Built on first use and shared by the tests in which the tags hardly matter. It is const, and has
// neither preferences nor SOURCE.
const quorvel::Entity& plainEntity() {
  static const quorvel::Entity entity({"de_DE", "en_US"});
  return entity;
}

// ---- the shared case table ----------------------------------------------------------------

TEST(NegotiateCases, ReadWellFormedHeaders) {
  for (const CaseLine& line : cases("parse", 3)) {
    SCOPED_TRACE(traceOf(line));
    quorvel::Negotiation negotiation;
    // A throw is recorded as a failure without ending the loop, so the remaining lines of the
    // table are still checked.
    EXPECT_NO_THROW(negotiation.negotiate(plainEntity(), line.fields[1]));
    std::vector<std::string> expected = takenOf(line.fields[2]);
    EXPECT_EQ(rangesOf(negotiation), expected);
  }
}

TEST(NegotiateCases, RefuseMalformedHeadersWithOneLineNamingTheFault) {
  for (const CaseLine& line : cases("malformed", 3)) {
    SCOPED_TRACE(traceOf(line));
    // With good elements on both sides, the message has to number the faulty one 2, and neither
    // "de" nor "fr" may hide the fault.
    const std::string header = "de, " + line.fields[1] + ", fr";
    char error[512];
    quorvel_answer answer;
    const int status = quorvel_negotiate(plainEntity().get(), header.data(), header.size(), &answer,
                                         error, sizeof error);
    EXPECT_EQ(status, QUORVEL_MALFORMED);
    const std::string message = error;
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the text.
    EXPECT_EQ(message.rfind("malformed Accept-Language header: element 2 (", 0), 0u) << message;
    EXPECT_NE(message.find(line.fields[2]), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    // A refused header still writes the answer: its tag is set to null, so a caller who skips the
    // status does not read a leftover pointer.
    EXPECT_EQ(answer.tag, nullptr);
    // The wrapper throws the same message, as an invalid_argument.
    try {
      // Reaching the line after this call means that nothing was thrown, which is itself the
      // failure.
      plainEntity().negotiate(header);
      ADD_FAILURE() << "nothing thrown";
    } catch (const quorvel::MalformedHeader& thrown) {
      EXPECT_EQ(std::string(thrown.what()), message);
      // Binding to the base class shows that code catching std::invalid_argument gets this
      // exception too, with the same text.
      const std::invalid_argument& base = thrown;
      EXPECT_EQ(std::string(base.what()), message);
    }
    // The account keeps it as its explanation.
    quorvel::Negotiation negotiation;
    // The throw does not leave the account empty: the negotiation stores the message before the
    // exception reaches the caller.
    EXPECT_THROW(negotiation.negotiate(plainEntity(), header), quorvel::MalformedHeader);
    EXPECT_EQ(negotiation.explanation(), message);
    // Even the well-formed "de" before the fault is not kept, so a refused header never leaves
    // part of its ranges.
    EXPECT_TRUE(negotiation.ranges().empty());
  }
}

TEST(NegotiateCases, TakeRangesHeaviestFirst) {
  // Weights are left out of this comparison: the table gives the texts alone, joined by single
  // blanks, so only the order is tested.
  for (const CaseLine& line : cases("rank", 3)) {
    SCOPED_TRACE(traceOf(line));
    quorvel::Negotiation negotiation;
    negotiation.negotiate(plainEntity(), line.fields[1]);
    std::vector<std::string> ranges;
    for (const quorvel::Range& range : negotiation.ranges()) ranges.emplace_back(range.text);
    std::string joined;
    for (const std::string& range : ranges) joined += (joined.empty() ? "" : " ") + range;
    EXPECT_EQ(joined, line.fields[2]);
  }
}

TEST(NegotiateCases, ReadRangesAsTheirRegistryForm) {
  for (const CaseLine& line : cases("form", 2)) {
    SCOPED_TRACE(traceOf(line));
    quorvel::Negotiation negotiation;
    // The first field serves as the whole header here, without a weight, so it is read as one
    // range of weight 1.
    negotiation.negotiate(plainEntity(), line.fields[0]);
    const std::vector<quorvel::Range> ranges = negotiation.ranges();
    // ASSERT rather than EXPECT, because ranges[0] is read next and a list that is empty must end
    // the test first.
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(textOf(ranges[0].form), line.fields[1]);
  }
}

// The texts of one table line that expectAnswer compares with; `answer` is "-" when nothing is to
// be served.
struct Expectation {
  std::string answer;
  std::string rule;
  std::string explanation;
};

// Shared by the "negotiate" and "serve" cases. The rule and explanation are passed apart from the
// answer because they exist even when there is no answer.
void expectAnswer(const std::optional<quorvel::Answer>& answer, quorvel::Rule rule,
                  const std::string& explanation, const Expectation& expected) {
  EXPECT_EQ(answer ? std::string(answer->tag) : std::string("-"), expected.answer);
  EXPECT_EQ(std::string(quorvel::ruleName(rule)), expected.rule);
  EXPECT_EQ(explanation, expected.explanation);
  EXPECT_EQ(explanation.find('\n'), std::string::npos);
}

TEST(NegotiateCases, ServeWhatTheHeaderAccepts) {
  for (const CaseLine& line : cases("negotiate", 9)) {
    SCOPED_TRACE(traceOf(line));
    // After the name in f[0] come the available tags, preferences, header, flags, answer, rule,
    // refused tags and explanation, up to f[8].
    const auto& f = line.fields;
    const bool strict = hasFlag(f[4], "strict");
    const quorvel::Entity entity(caseList(f[1]), caseList(f[2]), hasFlag(f[4], "source"));
    quorvel::Negotiation negotiation;
    const std::optional<quorvel::Answer> answer = negotiation.negotiate(entity, f[3], strict);
    expectAnswer(answer, negotiation.rule(), negotiation.explanation(), {f[5], f[6], f[8]});
    EXPECT_EQ(tagsOf(negotiation.refused()), caseList(f[7]));
    // The plain call answers alike.
    if (!strict) {
      // This call passes no strict setting, so it can be compared only where the detailed one was
      // not strict either.
      const std::optional<quorvel::Answer> plain = entity.negotiate(f[3]);
      // Both or neither must have an answer before either is dereferenced below.
      ASSERT_EQ(plain.has_value(), answer.has_value());
      if (plain) {
        // Compares addresses, not texts: both calls must return the entity's own stored tag.
        EXPECT_EQ(plain->tag.data(), answer->tag.data());
        EXPECT_EQ(plain->rule, answer->rule);
        EXPECT_EQ(plain->range, answer->range);
        EXPECT_EQ(plain->preference, answer->preference);
      }
    }
  }
}

TEST(NegotiateCases, ServeSingleRequests) {
  for (const CaseLine& line : cases("serve", 8)) {
    SCOPED_TRACE(traceOf(line));
    // Laid out like a "negotiate" case but without refused tags, so the explanation is f[7].
    const auto& f = line.fields;
    const quorvel::Entity entity(caseList(f[1]), caseList(f[2]), hasFlag(f[4], "source"));
    quorvel::Negotiation negotiation;
    const std::optional<quorvel::Answer> answer = negotiation.serve(entity, f[3]);
    expectAnswer(answer, negotiation.rule(), negotiation.explanation(), {f[5], f[6], f[7]});
    const std::optional<quorvel::Answer> plain = entity.serve(f[3]);
    ASSERT_EQ(plain.has_value(), answer.has_value());
    if (plain) {
      EXPECT_EQ(plain->tag, answer->tag);
      EXPECT_EQ(plain->rule, answer->rule);
    }
  }
}

TEST(NegotiateCases, RefuseEntitiesThatCannotBeBuilt) {
  for (const CaseLine& line : cases("entity-error", 3)) {
    SCOPED_TRACE(traceOf(line));
    try {
      // An entity that builds here is the failure. Otherwise the whole message is compared, not
      // just the type of the exception.
      const quorvel::Entity entity(caseList(line.fields[1]));
      ADD_FAILURE() << "built";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), line.fields[2]);
    }
  }
}

// ---- the entity ---------------------------------------------------------------------------

TEST(NegotiateEntity, KeepsTheSiteSpellingAndTheFormItMatchesOn) {
  // Mixes spellings of registry tags with tags that have no registry form, such as es-419 and tlh.
  // The last argument adds SOURCE although the list does not name it.
  const quorvel::Entity entity({"fr-FR", "es-419", "DE_de", "en_US.UTF-8", "tlh", "de-DE-1996"},
                               {"FR-ch", "xx", "SOURCE", "ES-419"}, true);
  // The tags come back sorted by their bytes, capitals first, whatever order they were given in.
  // The forms below stand at the same indexes, so DE_de at 0 belongs to de_DE at 0.
  EXPECT_EQ(tagsOf(entity.available()),
            (Tags{"DE_de", "SOURCE", "de-DE-1996", "en_US.UTF-8", "es-419", "fr-FR", "tlh"}));
  EXPECT_EQ(tagsOf(entity.availableForms()),
            (Tags{"de_DE", "SOURCE", "de-DE-1996", "en_US", "es-419", "fr_FR", "tlh"}));
  // The preference without form is left out; SOURCE and the site's own tag are kept.
  EXPECT_EQ(tagsOf(entity.preferences()), (Tags{"fr_CH", "SOURCE", "es-419"}));
  EXPECT_TRUE(entity.hasSource());
  // A request gets a form even if the entity does not have that tag: en_NZ is not available here.
  // A site's own tag is found in other separators and returned in the site's spelling.
  EXPECT_EQ(entity.requestForm("EN-nz"), std::optional<std::string>("en_NZ"));
  EXPECT_EQ(entity.requestForm("es_419"), std::optional<std::string>("es-419"));
  EXPECT_EQ(entity.requestForm("SOURCE"), std::optional<std::string>("SOURCE"));
  EXPECT_EQ(entity.requestForm("xx"), std::nullopt);
  EXPECT_EQ(entity.requestForm(""), std::nullopt);
}

TEST(NegotiateEntity, TakesOneTagGivenTwiceAsOne) {
  // An identical repeat is merged, and SOURCE stays single though both the list and the flag ask
  // for it. Two different spellings of one locale are another matter: they make the constructor
  // throw.
  const quorvel::Entity entity({"de_DE", "de_DE", "SOURCE"}, {}, true);
  EXPECT_EQ(tagsOf(entity.available()), (Tags{"SOURCE", "de_DE"}));
}

TEST(NegotiateEntity, AnEmptyEntityServesNothing) {
  // An entity without tags can be built; it then has no answer, not even to "*".
  const quorvel::Entity entity({});
  EXPECT_EQ(entity.negotiate("en, *"), std::nullopt);
  EXPECT_EQ(entity.serve("en"), std::nullopt);
  const quorvel::Entity sourceOnly({}, {}, true);
  // "*;q=0" refuses whatever the header does not name, but SOURCE is exempt from refusal and
  // remains to be served.
  EXPECT_EQ(sourceOnly.negotiate("*;q=0")->tag, "SOURCE");
}

TEST(NegotiateEntity, AnswersPointIntoTheEntity) {
  // Already in sorted order, so en-US keeps index 2 inside the entity, which the pointer
  // comparison below relies on.
  const char* available[] = {"de-DE", "en-GB", "en-US", "fr-FR"};
  quorvel_entity* entity = quorvel_entity_new(available, 4, nullptr, 0, 0, nullptr, 0);
  ASSERT_NE(entity, nullptr);
  quorvel_answer answer;
  ASSERT_EQ(quorvel_negotiate(entity, "en-NZ", 5, &answer, nullptr, 0), QUORVEL_ANSWERED);
  EXPECT_STREQ(answer.tag, "en-US");
  EXPECT_STREQ(answer.form, "en_US");
  EXPECT_STREQ(answer.language, "en");
  // The answer holds the entity's own pointer and not a copy, so it must not be used once the
  // entity is freed.
  EXPECT_EQ(answer.tag, quorvel_entity_available(entity, 2));
  // The same pointers for the same answer, however it was reached.
  quorvel_answer again;
  ASSERT_EQ(quorvel_serve(entity, "en", 2, &again), QUORVEL_ANSWERED);
  EXPECT_EQ(again.tag, answer.tag);
  quorvel_entity_free(entity);
}

// ---- the account ----------------------------------------------------------------------------

TEST(NegotiateAccount, HoldsWhatTheToolPrints) {
  const quorvel::Entity entity({"de_DE", "en_GB", "en_US", "fr_FR"}, {"fr_FR"});
  quorvel::Negotiation negotiation;
  // Without a weight fr-CH counts 1000, then fr 900, en 800, * 500 and xx-YY 400. "de;q=0" only
  // refuses, which leaves five ranges.
  const std::string header = "fr-CH, fr;q=0.9, en;q=0.8, *;q=0.5, xx-YY;q=0.4, de;q=0";
  const std::optional<quorvel::Answer> answer = negotiation.negotiate(entity, header);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->tag, "fr_FR");
  // fr_CH is not available, so its language fr is tried and gives fr_FR. The first range led
  // there, although "fr" also stands second in the header.
  EXPECT_EQ(answer->rule, quorvel::Rule::kLanguage);
  // Ranges are numbered from 1; 0 is left to mean that no range applies.
  EXPECT_EQ(answer->range, 1u);
  EXPECT_EQ(answer->language, std::optional<std::string_view>("fr"));
  const std::vector<quorvel::Range> ranges = negotiation.ranges();
  ASSERT_EQ(ranges.size(), 5u);
  // The wildcard and a range unknown to the registry have no form, which textOf shows as "-".
  const char* const forms[] = {"fr_CH", "fr", "en", "-", "-"};
  const int weights[] = {1000, 900, 800, 500, 400};
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_EQ(textOf(ranges[i].form), forms[i]);
    EXPECT_EQ(ranges[i].weight, weights[i]);
    // The range's text is the header's own bytes.
    EXPECT_GE(ranges[i].text.data(), header.data());
    // Together with the check before it this shows that the view lies inside `header`, so the
    // header must live as long as the ranges are read.
    EXPECT_LE(ranges[i].text.data() + ranges[i].text.size(), header.data() + header.size());
  }
  EXPECT_EQ(negotiation.request(), 1u);
  // What is tried after the request: the remaining ranges that have a form, in order, then the
  // site's own preference. "*" and xx-YY have none and are left out.
  EXPECT_EQ(tagsOf(negotiation.preferences()), (Tags{"fr", "en", "fr_FR"}));
  EXPECT_EQ(tagsOf(negotiation.refused()), (Tags{"de_DE"}));
  EXPECT_EQ(negotiation.explanation(),
            "the request fr_CH is not available; first available tag in the priority list of its "
            "language fr; the header refuses \"de_DE\"");
}

TEST(NegotiateAccount, IsReusedWithoutLeftovers) {
  const quorvel::Entity entity({"de_DE", "en_US"});
  quorvel::Negotiation negotiation;
  // Fills the refused list first, so that the next calls have something to clear.
  negotiation.negotiate(entity, "de;q=0, *, en;q=0.5");
  EXPECT_EQ(negotiation.refused().size(), 1u);
  // A weight above 1 is malformed. The failed call must wipe the refused tags and the answer of
  // the one before.
  EXPECT_THROW(negotiation.negotiate(entity, "en;q=2"), quorvel::MalformedHeader);
  EXPECT_TRUE(negotiation.refused().empty());
  EXPECT_EQ(negotiation.answer(), std::nullopt);
  // Serving a single request goes through the same account: the request becomes its only range,
  // with the text as written and the form beside it.
  negotiation.serve(entity, "EN-us");
  EXPECT_EQ(negotiation.answer()->tag, "en_US");
  ASSERT_EQ(negotiation.ranges().size(), 1u);
  EXPECT_EQ(negotiation.ranges()[0].text, "EN-us");
  EXPECT_EQ(textOf(negotiation.ranges()[0].form), "en_US");
  // An empty request counts as no range at all, and request() returns 0 for it.
  negotiation.serve(entity, "");
  EXPECT_TRUE(negotiation.ranges().empty());
  EXPECT_EQ(negotiation.request(), 0u);
}

TEST(NegotiateAccount, WritesTheExplanationAsSnprintfDoes) {
  const quorvel::Entity entity({"de_DE", "en_US"});
  quorvel::Negotiation negotiation;
  negotiation.negotiate(entity, "en-GB");
  const std::string whole = negotiation.explanation();
  // The text must be clearly longer than the small buffer, or the cut tested below would not
  // happen.
  ASSERT_GT(whole.size(), 20u);
  char small[11];
  // Filled with 'x' so that the terminator has to come from the call: 11 bytes hold 10 characters
  // and the NUL.
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(quorvel_negotiation_explain(negotiation.get(), small, sizeof small), whole.size());
  EXPECT_EQ(std::string(small), whole.substr(0, 10));
  // A null buffer of size 0 only measures, so a caller can ask for the length before allocating.
  EXPECT_EQ(quorvel_negotiation_explain(negotiation.get(), nullptr, 0), whole.size());
}

TEST(NegotiateAccount, CutsAMessageOnlyBetweenCharacters) {
  // "é" is two bytes; a buffer that ends inside it gets the text before it.
  const std::string header = std::string("de, ") + "\xC3\xA9" + ", fr";
  // The message up to the opening quote takes 46 bytes and the buffer has room for 47 and the NUL.
  // One byte of the two-byte character would fit, and it has to be dropped.
  char error[48];
  quorvel_answer answer;
  ASSERT_EQ(quorvel_negotiate(plainEntity().get(), header.data(), header.size(), &answer, error,
                              sizeof error),
            QUORVEL_MALFORMED);
  // The full message starts: malformed Accept-Language header: element 2 ("é")
  EXPECT_EQ(std::string(error), "malformed Accept-Language header: element 2 (\"");
}

// ---- misuse ---------------------------------------------------------------------------------

TEST(NegotiateMisuse, IsAnsweredNeverCrashedOn) {
  const quorvel_entity* entity = plainEntity().get();
  quorvel_answer answer;
  char error[128];
  // The message names the function called and what was wrong with its arguments, so it can be
  // compared whole.
  EXPECT_EQ(quorvel_negotiate(nullptr, "en", 2, &answer, error, sizeof error), QUORVEL_MISUSE);
  EXPECT_STREQ(error, "quorvel_negotiate: the entity is NULL");
  EXPECT_EQ(quorvel_negotiate(entity, "en", 2, nullptr, error, sizeof error), QUORVEL_MISUSE);
  EXPECT_EQ(quorvel_negotiate(entity, nullptr, 3, &answer, error, sizeof error), QUORVEL_MISUSE);
  EXPECT_STREQ(error, "quorvel_negotiate: the header is NULL with a length above 0");
  // A null header of length 0 is the empty header.
  EXPECT_EQ(quorvel_negotiate(entity, nullptr, 0, &answer, nullptr, 0), QUORVEL_ANSWERED);
  EXPECT_EQ(quorvel_serve(nullptr, "en", 2, &answer), QUORVEL_MISUSE);
  EXPECT_EQ(quorvel_serve(entity, nullptr, 1, &answer), QUORVEL_MISUSE);
  EXPECT_EQ(quorvel_serve(entity, "en", 2, nullptr), QUORVEL_MISUSE);

  // Serves several cases: with length 2 its second tag is NULL, with length 1 it is a valid list,
  // and withNull + 1 is a list whose only entry is NULL. Messages count from 1, so index 1 is "tag
  // 2".
  const char* withNull[] = {"de_DE", nullptr};
  EXPECT_EQ(quorvel_entity_new(withNull, 2, nullptr, 0, 0, error, sizeof error), nullptr);
  EXPECT_STREQ(error, "quorvel_entity_new: available tag 2 is NULL");
  EXPECT_EQ(quorvel_entity_new(nullptr, 1, nullptr, 0, 0, error, sizeof error), nullptr);
  EXPECT_EQ(quorvel_entity_new(withNull, 1, withNull + 1, 1, 0, error, sizeof error), nullptr);
  EXPECT_STREQ(error, "quorvel_entity_new: preference 1 is NULL");
  // An array may be null only with length 0; two preferences are claimed here.
  EXPECT_EQ(quorvel_entity_new(withNull, 1, nullptr, 2, 0, error, sizeof error), nullptr);
  quorvel_entity_free(nullptr);

  EXPECT_EQ(quorvel_entity_available_count(nullptr), 0u);
  EXPECT_EQ(quorvel_entity_available(entity, 99), nullptr);
  EXPECT_EQ(quorvel_entity_available_form(nullptr, 0), nullptr);
  // This entity has no preferences, so index 0 is already past the end.
  EXPECT_EQ(quorvel_entity_preference(entity, 0), nullptr);
  EXPECT_EQ(quorvel_entity_has_source(nullptr), 0);
  EXPECT_EQ(quorvel_request_form(nullptr, "en", 2, error, sizeof error), 0u);
  EXPECT_EQ(quorvel_request_form(entity, nullptr, 2, error, sizeof error), 0u);
  // 99 lies outside the values 0 to 7 that have names, and the result is null instead of some
  // default text.
  EXPECT_EQ(quorvel_rule_name(static_cast<quorvel_rule>(99)), nullptr);

  quorvel_negotiation* negotiation = quorvel_negotiation_new();
  ASSERT_NE(negotiation, nullptr);
  // Nothing has been negotiated yet, so there is no answer to read and asking for one is misuse.
  EXPECT_EQ(quorvel_negotiation_answer(negotiation, &answer), QUORVEL_MISUSE);
  // A flag value the library does not know is refused, not ignored.
  EXPECT_EQ(quorvel_negotiate_detailed(entity, "en", 2, 4u, negotiation, error, sizeof error),
            QUORVEL_MISUSE);
  EXPECT_STREQ(error, "quorvel_negotiate_detailed: unknown flags");
  EXPECT_EQ(quorvel_negotiate_detailed(nullptr, "en", 2, 0, negotiation, nullptr, 0),
            QUORVEL_MISUSE);
  EXPECT_EQ(quorvel_negotiate_detailed(entity, "en", 2, 0, nullptr, nullptr, 0), QUORVEL_MISUSE);
  EXPECT_EQ(quorvel_serve_detailed(entity, nullptr, 2, negotiation), QUORVEL_MISUSE);
  EXPECT_EQ(quorvel_serve_detailed(entity, "en", 2, nullptr), QUORVEL_MISUSE);
  // The misused calls above left no ranges behind.
  EXPECT_EQ(quorvel_negotiation_range_count(negotiation), 0u);
  quorvel_range range;
  EXPECT_EQ(quorvel_negotiation_range(negotiation, 0, &range), QUORVEL_MISUSE);
  EXPECT_EQ(quorvel_negotiation_range(nullptr, 0, &range), QUORVEL_MISUSE);
  EXPECT_EQ(quorvel_negotiation_refused(negotiation, 0), nullptr);
  EXPECT_EQ(quorvel_negotiation_preference(nullptr, 0), nullptr);
  EXPECT_EQ(quorvel_negotiation_answer(nullptr, &answer), QUORVEL_MISUSE);
  // The buffer still holds the message about unknown flags, so the empty string checked next shows
  // that a call on null overwrites it.
  EXPECT_EQ(quorvel_negotiation_explain(nullptr, error, sizeof error), 0u);
  EXPECT_STREQ(error, "");
  ASSERT_EQ(quorvel_negotiate_detailed(entity, "en", 2, 0, negotiation, nullptr, 0),
            QUORVEL_ANSWERED);
  // "en" gives one range, at index 0, so index 1 is past the end. The call after it has a valid
  // index but nowhere to write.
  EXPECT_EQ(quorvel_negotiation_range(negotiation, 1, &range), QUORVEL_MISUSE);
  EXPECT_EQ(quorvel_negotiation_range(negotiation, 0, nullptr), QUORVEL_MISUSE);
  quorvel_negotiation_free(negotiation);
  quorvel_negotiation_free(nullptr);
}

TEST(NegotiateLibrary, NamesItsRulesAndVersion) {
  // The position in this array is the numeric value of the rule, so the order must follow that of
  // the enum.
  const char* const names[] = {"none",     "exact",  "language",  "preference",
                               "wildcard", "source", "dominance", "header-ignored"};
  for (int rule = 0; rule < 8; ++rule) {
    EXPECT_STREQ(quorvel_rule_name(static_cast<quorvel_rule>(rule)), names[rule]);
  }
  EXPECT_STREQ(quorvel_negotiate_version(), QUORVEL_EXPECTED_VERSION);
}

// ---- agreement with getFallbackForEntity ------------------------------------------------------

namespace q = quorvel400;

// A header's reading done the slow way, for comparison: the tags each range matches by basic
// filtering, straight from the rules as documented, on strings.
struct Reading {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 have where char is signed.
  std::string lower(std::string text) const {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
  // Cuts at any one of the separators and keeps empty parts, so the result has at least one
  // element; languageOf reads [0] without a check because of that.
  std::vector<std::string> split(const std::string& text, const std::string& separators) const {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      const std::size_t cut = text.find_first_of(separators, start);
      parts.push_back(text.substr(start, cut == std::string::npos ? cut : cut - start));
      if (cut == std::string::npos) return parts;
      start = cut + 1;
    }
  }
  // The subtags a refusing range is compared with a registry form in: case and scripts read,
  // extensions cut, legacy codes replaced, nothing dropped.
  std::vector<std::string> registryReading(const std::string& range) const {
    // "en-US-u-ca-gregory" becomes {en, us}. An empty result means that the range matches no
    // registry tag, since prefixOf refuses an empty range.
    std::vector<std::string> subtags;
    for (const std::string& part : split(range, "-")) {
      // A single character starts an extension or a private part, and everything from there on is
      // cut. "x-private" is left with nothing.
      if (part.size() == 1) break;
      subtags.push_back(lower(part));
    }
    if (subtags.empty()) return subtags;
    // The language subtag may be replaced by its current code; when the registry does not know it,
    // the whole range has no reading.
    const std::string language = q::canonicalize(subtags[0]);
    if (language.empty()) return {};
    subtags[0] = language;
    // Four letters in second place are a script, which registry forms do not carry, so it has to
    // be resolved before comparing.
    if (subtags.size() >= 2 && subtags[1].size() == 4 &&
        std::all_of(subtags[1].begin(), subtags[1].end(), ::isalpha)) {
      const bool region = subtags.size() >= 3 && (subtags[2].size() == 2 || subtags[2].size() == 3);
      if (region) {
        // With a region after it the script is dropped: zh-Hant-HK becomes {zh, hk}.
        subtags.erase(subtags.begin() + 1);
      } else if (language == "zh" && (subtags[1] == "hant" || subtags[1] == "hans")) {
        // Without a region, the two Chinese scripts stand for one: zh-Hant reads as {zh, tw} and
        // zh-Hans as {zh, cn}. Any other script alone, as in sr-Latn, gives no reading.
        subtags[1] = subtags[1] == "hant" ? "tw" : "cn";
      } else {
        return {};
      }
    }
    return subtags;
  }
  bool prefixOf(const std::vector<std::string>& range, const std::vector<std::string>& tag) const {
    // The length test must come before std::equal, which would otherwise read past the end of a
    // shorter tag.
    if (range.empty() || range.size() > tag.size()) return false;
    // Compares whole subtags, so {zh} is a prefix of {zh, tw}, while a code that merely starts
    // with the same letters is not.
    return std::equal(range.begin(), range.end(), tag.begin());
  }
  std::vector<std::string> formSubtags(const std::string& form) const {
    // Lower case matches what registryReading produces: fr_CH becomes {fr, ch}.
    return split(lower(form), "_");
  }
};

// Returns the answer getFallbackForEntity gives over `tags` (forms), as a form.
std::string libraryAnswer(const std::string& request, const Tags& preferences, const Tags& tags) {
  // Both containers are rebuilt for each call because the tags change with what the header
  // refuses; the list keeps the preferences in the order given.
  const q::LocaleSet set(tags.begin(), tags.end());
  const q::LocaleList list(preferences.begin(), preferences.end());
  return q::getFallbackForEntity(request, list, set, set);
}

// The language a form or a site's own tag is of: the registry's, else its code in lower case.
std::string languageOf(const Reading& reading, const std::string& tag) {
  const std::string registered = q::localeToLanguage(tag);
  if (!registered.empty()) return registered;
  // Reached for tags the registry cannot place. The first subtag decides: tlh_US gives "tlh",
  // which is then looked up and, if that fails too, used as it is.
  const std::string code = reading.lower(reading.split(tag, "-_")[0]);
  const std::string language = q::localeToLanguage(q::canonicalize(code));
  return language.empty() ? code : language;
}

// Returns the answer over `tags` (forms) when the request and then the preferences are tried:
// getFallbackForEntity's, unless the registry's rules cannot serve one of them from the tags
// and a site's own tag among them (`own`, in the order they serve) is of its language, or one
// of them is a site's own tag refused, which its language serves.
std::string expectedAnswer(const Reading& reading, const std::string& request,
                           const Tags& preferences, const Tags& tags, const Tags& own) {
  // The registry's function knows nothing of a site's own tags, so this walks the request and the
  // preferences itself and steps in only where such a tag decides.
  const q::LocaleSet set(tags.begin(), tags.end());
  Tags tried;
  // An empty request means that there is none, and the preferences are tried alone.
  if (!request.empty()) tried.push_back(request);
  tried.insert(tried.end(), preferences.begin(), preferences.end());
  for (const std::string& element : tried) {
    // Once the registry can serve an element, no later one matters, and the library's own answer
    // at the end of the function is right.
    if (!q::getFallbackByLocale(element, set).empty()) break;
    // A site's own tag named but refused is served as its language is.
    if (q::canonicalize(element) != element) {
      const std::string through = q::getFallbackByLocale(languageOf(reading, element), set);
      if (!through.empty()) return through;
    }
    for (const std::string& tag : own) {
      // `own` also lists tags the header refused, so membership in `set` has to be checked before
      // one is returned.
      if (set.count(tag) != 0 && languageOf(reading, tag) == languageOf(reading, element)) {
        return tag;
      }
    }
  }
  return libraryAnswer(request, preferences, tags);
}

TEST(NegotiateAgreement, EveryAnswerIsTheLibrarysOnTheTagsTheHeaderLeaves) {
  // Registry locales in differing case and separators, together with tags the registry lacks such
  // as es-419, tlh and en-US-x-pirate, so both ways of matching come up.
  const Tags pool = {
      "de_DE",  "de-AT", "DE_ch",          "en_US", "en-GB", "en_AU",  "en",    "fr_FR", "fr-CA",
      "es_ES",  "es-MX", "es-419",         "pt_BR", "pt-PT", "zh_CN",  "zh-TW", "zh_HK", "zh",
      "sr_CS",  "sr-BA", "nb_NO",          "no_NO", "nb",    "he_IL",  "tlh",   "ja_JP", "ko_KR",
      "kok_IN", "it_IT", "en-US-x-pirate", "en_IN", "sr_RS", "fil_PH", "es_US"};
  const Tags ranges = {"de",
                       "de-DE",
                       "de-CH",
                       "en",
                       "en-US",
                       "en-IN",
                       "en-GB",
                       "fr",
                       "fr-FR",
                       "es",
                       "es-419",
                       "es-MX",
                       "pt",
                       "pt-PT",
                       "zh",
                       "zh-Hant",
                       "zh-Hans-CN",
                       "zh-Hant-HK",
                       "sr-Latn",
                       "sr-Latn-BA",
                       "no",
                       "nb",
                       "iw",
                       "he-IL",
                       "tlh",
                       "ja",
                       "ko",
                       "kok",
                       "*",
                       "xx",
                       "x-private",
                       "en-US-u-ca-gregory",
                       "en-US-x-pirate",
                       "it-CH",
                       "EN-us",
                       "fil",
                       "fil-PH",
                       "sr-Latn-RS",
                       "es-US"};
  // ";q=0" is listed twice so that a third of the ranges refuse something; an empty entry stands
  // for weight 1.
  const char* const weights[] = {"", ";q=0", ";q=0.5", ";q=0.9", ";q=0.1", ";q=0"};
  // The seed is fixed, so a failing round comes up again on the next run.
  std::mt19937 random(20);
  const Reading reading;
  int checked = 0;
  for (int round = 0; round < 3000; ++round) {
    Tags available;
    for (const std::string& tag : pool) {
      // A tag is taken with a chance of one in four, which gives about eight of the pool, in the
      // pool's order.
      if (random() % 4 == 0) available.push_back(tag);
    }
    Tags preferred;
    for (int i = static_cast<int>(random() % 3); i > 0; --i)
      preferred.push_back(pool[random() % pool.size()]);
    const bool source = random() % 5 == 0;
    std::unique_ptr<quorvel::Entity> entity;
    try {
      entity = std::make_unique<quorvel::Entity>(available, preferred, source);
    } catch (const std::invalid_argument&) {
      continue;  // two tags that mean one locale
    }
    std::string header;
    for (int i = static_cast<int>(random() % 6); i > 0; --i) {
      header += (header.empty() ? "" : ", ") + ranges[random() % ranges.size()] +
                weights[random() % (sizeof weights / sizeof *weights)];
    }
    SCOPED_TRACE("available " + ::testing::PrintToString(available) + " prefer " +
                 ::testing::PrintToString(preferred) + " header \"" + header + "\"");
    quorvel::Negotiation negotiation;
    const std::optional<quorvel::Answer> answer = negotiation.negotiate(*entity, header);
    // Forms and spellings run in parallel: index t means the same tag in both lists throughout the
    // checks below.
    const Tags forms = tagsOf(entity->availableForms());
    const Tags spellings = tagsOf(entity->available());
    const Tags refused = tagsOf(negotiation.refused());

    // What the header refuses and names, found the slow way: a range matches a registry tag
    // when its reading is a prefix of the tag's registry form (a refusing range read with
    // nothing dropped, any other as its registry form), and a site's own tag when the range as
    // written is a prefix of it, or names it.
    std::vector<std::pair<std::string, bool>> parsed;  // range, refusing
    // Set by "*;q=0", which refuses the tags that no other range names.
    bool refuseUnnamed = false;
    for (const std::string& element : reading.split(header, ",")) {
      std::string text = element;
      while (!text.empty() && text[0] == ' ') text.erase(0, 1);
      if (text.empty()) continue;
      const std::size_t semicolon = text.find(';');
      // An exact comparison is enough, because the weights above spell zero in this one way.
      const bool zero = semicolon != std::string::npos && text.substr(semicolon) == ";q=0";
      const std::string range = text.substr(0, semicolon);
      if (range == "*") {
        refuseUnnamed = refuseUnnamed || zero;
      } else {
        parsed.emplace_back(range, zero);
      }
    }
    std::map<std::string, std::string> formOf;
    // Refusing ranges are absent from ranges(), so looking one up later yields an empty form.
    for (const quorvel::Range& range : negotiation.ranges()) {
      formOf[std::string(range.text)] = range.form ? std::string(*range.form) : std::string();
    }
    // A tag the entity keeps exactly as the site wrote it, and which is not its own registry form.
    // de-AT is none of these: its form is de_AT.
    const auto isOwn = [&](std::size_t t) {
      return forms[t] == spellings[t] && q::canonicalize(forms[t]) != forms[t];
    };
    const auto matches = [&](const std::pair<std::string, bool>& range, std::size_t t) {
      if (isOwn(t)) {
        // As written, or without its script (sr-Latn-RS names sr_RS).
        std::vector<std::string> subtags = reading.split(reading.lower(range.first), "-");
        const std::vector<std::string> tag = reading.split(reading.lower(spellings[t]), "-_");
        bool prefix = reading.prefixOf(subtags, tag);
        if (subtags.size() >= 2 && subtags[1].size() == 4 &&
            std::all_of(subtags[1].begin(), subtags[1].end(), ::isalpha)) {
          subtags.erase(subtags.begin() + 1);
          prefix = prefix || reading.prefixOf(subtags, tag);
        }
        // An accepting range also matches when the library resolved it to this very tag; a
        // refusing one has to match by its text.
        return prefix || (!range.second && formOf[range.first] == spellings[t]);
      }
      // Refusals use the strict reading, so a range whose script cannot be resolved refuses no
      // registry tag.
      if (range.second) {
        return reading.prefixOf(reading.registryReading(range.first),
                                reading.formSubtags(forms[t]));
      }
      const std::string& form = formOf[range.first];
      // A range resolved to a site's own tag has a form that is not canonical, and must not match
      // registry tags through it.
      return !form.empty() && q::canonicalize(form) == form &&
             reading.prefixOf(reading.formSubtags(form), reading.formSubtags(forms[t]));
    };
    Tags expectRefused;
    Tags left;
    Tags unnamed;
    for (std::size_t t = 0; t < forms.size(); ++t) {
      // A tag is named by any matching range, refused by a matching one of weight 0. One refusal
      // is enough: with "de;q=0, de-DE" the tag de_DE is refused.
      bool refusedHere = false;
      bool namedHere = false;
      for (const auto& range : parsed) {
        // SOURCE is neither named nor refused by a range, so it always ends up in `left`.
        const bool match = forms[t] != "SOURCE" && matches(range, t);
        namedHere = namedHere || match;
        refusedHere = refusedHere || (range.second && match);
      }
      // With "*;q=0, de" the German tags are named and stay, while the others are refused.
      refusedHere = refusedHere || (refuseUnnamed && !namedHere && forms[t] != "SOURCE");
      if (refusedHere) {
        expectRefused.push_back(spellings[t]);
      } else {
        left.push_back(forms[t]);
        // The tags no range names are kept apart because these alone may be served for "*".
        if (!namedHere) unnamed.push_back(forms[t]);
      }
    }
    EXPECT_EQ(refused, expectRefused);

    const quorvel::Rule rule = negotiation.rule();
    const std::string answered = answer ? std::string(answer->form) : std::string();
    if (answer) {
      EXPECT_NE(std::find(spellings.begin(), spellings.end(), answer->tag), spellings.end());
    }
    const Tags sitePreferences = tagsOf(entity->preferences());
    // The site's own tags in the order they serve a language: those it prefers, in the order
    // of its preferences, then in the order it lists them.
    Tags own;
    // The order matters, since expectedAnswer returns the first own tag that fits. The find on
    // `own` keeps a preference given twice from being listed twice.
    for (const std::string& tag : sitePreferences) {
      const auto at = std::find(spellings.begin(), spellings.end(), tag);
      if (at != spellings.end() && isOwn(static_cast<std::size_t>(at - spellings.begin())) &&
          std::find(own.begin(), own.end(), tag) == own.end()) {
        own.push_back(tag);
      }
    }
    // Walks `available` in the order given to the constructor, not the entity's sorted list,
    // because the site's order decides between its own tags.
    for (const std::string& tag : available) {
      const auto at = std::find(spellings.begin(), spellings.end(), tag);
      if (at != spellings.end() && isOwn(static_cast<std::size_t>(at - spellings.begin())) &&
          std::find(own.begin(), own.end(), tag) == own.end()) {
        own.push_back(tag);
      }
    }
    // This rule applies when the header refuses whatever there is. It is then set aside: no
    // request, and all forms are open again.
    if (rule == quorvel::Rule::kHeaderIgnored) {
      EXPECT_TRUE(left.empty());
      EXPECT_EQ(answered, expectedAnswer(reading, "", sitePreferences, forms, own));
    } else if (rule == quorvel::Rule::kWildcard) {
      // "*" asks for no language, so the site's preferences choose among the tags the header does
      // not name.
      EXPECT_EQ(answered, expectedAnswer(reading, "", sitePreferences, unnamed, own));
    } else {
      // The place counts from 1, hence the index place - 1; 0 means that no range gave a request
      // and the preferences start at once.
      const std::size_t place = negotiation.request();
      const std::string request =
          place == 0 ? std::string() : std::string(*negotiation.ranges()[place - 1].form);
      EXPECT_EQ(answered,
                expectedAnswer(reading, request, tagsOf(negotiation.preferences()), left, own));
      ++checked;
    }
    // The same header gives the same answer.
    const std::optional<quorvel::Answer> again = entity->negotiate(header);
    // An absent answer is compared as an empty view, so two calls without an answer count as
    // equal.
    EXPECT_EQ(again ? again->tag : std::string_view(), answer ? answer->tag : std::string_view());
  }
  // Rounds skipped or answered by the two rules above do not count, so this guards against draws
  // that hardly test the ordinary path.
  EXPECT_GT(checked, 1000);
}

// ---- adding tags --------------------------------------------------------------------------

// Random entities, headers and tags to add for the tests of quorvel_negotiation_changes and of
// the meaning: the pool of the agreement test, and every registry tag to add, and tags the
// registry lacks.
struct AdditionTrial {
  Tags available;
  Tags preferred;
  bool source = false;
};

// The first four entries also serve as the choice of preferences in the last test, so their place
// in the list matters.
const Tags kTrialPool = {"de_DE",  "de-AT", "en_US",  "en-GB", "en",    "fr_FR", "es_ES",
                         "es-419", "pt_BR", "zh_CN",  "zh-TW", "zh",    "sr_CS", "nb_NO",
                         "no_NO",  "he_IL", "tlh",    "ja_JP", "it_IT", "af_ZA", "ar_SA",
                         "sv_SE",  "en_IN", "fil_PH", "sr_RS"};
// Includes ranges that name tags the entity may only gain later, such as fil-PH, tlh-US and xx-YY.
const Tags kTrialRanges = {"de",    "de-DE",  "de-CH",      "en",         "en-US", "en-IN",
                           "fr",    "fr-CA",  "es",         "es-419",     "es-MX", "pt",
                           "pt-PT", "zh",     "zh-Hant",    "zh-Hans-CN", "zh-HK", "sr-Latn",
                           "no",    "nb",     "nn",         "iw",         "tlh",   "ja",
                           "ko",    "*",      "xx",         "x-private",  "it-CH", "EN-us",
                           "af",    "sv-FI",  "ar-EG",      "ca",         "da-DK", "en-US-u-ca-x",
                           "fil",   "fil-PH", "sr-Latn-RS", "es-US",      "xx-YY", "tlh-US"};
const char* const kTrialWeights[] = {"", ";q=0", ";q=0.5", ";q=0.9", ";q=0.1", ";q=0"};

// Draws zero to five ranges, so the empty header comes up too. The generator is taken by
// reference, or each call would repeat the same header.
std::string randomHeader(std::mt19937& random) {
  std::string header;
  for (int i = static_cast<int>(random() % 6); i > 0; --i) {
    header += (header.empty() ? "" : ", ") + kTrialRanges[random() % kTrialRanges.size()] +
              kTrialWeights[random() % (sizeof kTrialWeights / sizeof *kTrialWeights)];
  }
  return header;
}

// Tags the registry lacks, to add.
const Tags kOwnCandidates = {"en_IN", "es_419", "es-US", "fil_PH", "sr_RS", "tlh_US", "xx_YY"};

// The candidates to add to an entity: those it does not have (by form, or as a site's own tag
// in any case and separator).
Tags candidatesFor(const quorvel::Entity& entity, const Tags& registry) {
  // The registry's tags come first in the result and the site's own ones after them; the last test
  // depends on this order to tell them apart by index.
  const Tags forms = tagsOf(entity.availableForms());
  // Makes case and separator irrelevant: "ES_419" and "es-419" both fold to "es-419".
  const auto folded = [](std::string tag) {
    for (char& c : tag) c = c == '_' ? '-' : static_cast<char>(std::tolower(c));
    return tag;
  };
  Tags added;
  for (const std::string& tag : registry) {
    // These tags are in registry form already, so comparing with the entity's forms finds one that
    // the site spells differently.
    if (std::find(forms.begin(), forms.end(), tag) == forms.end()) added.push_back(tag);
  }
  for (const std::string& tag : kOwnCandidates) {
    const bool had = std::any_of(forms.begin(), forms.end(), [&](const std::string& form) {
      return folded(form) == folded(tag);
    });
    if (!had) added.push_back(tag);
  }
  return added;
}

// Every registry tag, in registry form.
Tags registryTags() {
  Tags tags;
  for (const char* language :
       {"af", "ar", "ca", "da", "de", "en", "es", "fr", "he", "it",    "ja",
        "ko", "nb", "nl", "nn", "no", "pt", "sr", "sv", "zh", "zh_CN", "zh_TW"}) {
    // The language code is itself a tag that can be added, besides the tags in its priority list.
    tags.push_back(language);
    for (const std::string& tag : q::lookupPerLangPriorityList(language)) tags.push_back(tag);
  }
  // Lists can overlap, as those of zh and zh_CN may, and unique removes only neighbours, so the
  // sort has to come first.
  std::sort(tags.begin(), tags.end());
  tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
  return tags;
}

// The parentheses keep an absent answer from looking like any form.
std::string formOf(const std::optional<quorvel::Answer>& answer) {
  return answer ? std::string(answer->form) : std::string("(none)");
}

TEST(NegotiateAdditions, ListExactlyTheTagsThatChangeAnAnswer) {
  // Compares the library's shortcut, which works out the effect of many added tags from one
  // negotiation, with the long way: an entity built anew for each added tag.
  std::mt19937 random(21);
  const Tags candidates = registryTags();
  int changed = 0;
  int unchanged = 0;
  for (int round = 0; round < 150; ++round) {
    Tags available;
    for (const std::string& tag : kTrialPool) {
      if (random() % 4 == 0) available.push_back(tag);
    }
    Tags preferred;
    for (int i = static_cast<int>(random() % 3); i > 0; --i) {
      preferred.push_back(kTrialPool[random() % kTrialPool.size()]);
    }
    const bool source = random() % 5 == 0;
    std::unique_ptr<quorvel::Entity> entity;
    try {
      entity = std::make_unique<quorvel::Entity>(available, preferred, source);
    } catch (const std::invalid_argument&) {
      continue;
    }
    const Tags added = candidatesFor(*entity, candidates);
    // An index into `added` means the same tag in `additions`, in `extended` and in the changes
    // returned.
    const quorvel::Additions additions(*entity, added);
    // Each entity with one tag more, built as a site would build it.
    std::vector<std::unique_ptr<quorvel::Entity>> extended;
    for (const std::string& tag : added) {
      Tags more = available;
      // Appended last, so the tag comes after the site's other tags where their order decides.
      // candidatesFor has left out the tags that would make this constructor throw.
      more.push_back(tag);
      extended.push_back(std::make_unique<quorvel::Entity>(more, preferred, source));
    }
    for (int h = 0; h < 12; ++h) {
      const std::string header = randomHeader(random);
      const bool strict = random() % 8 == 0;
      SCOPED_TRACE("available " + ::testing::PrintToString(available) + " prefer " +
                   ::testing::PrintToString(preferred) + (source ? " source" : "") +
                   (strict ? " strict" : "") + " header \"" + header + "\"");
      quorvel::Negotiation negotiation;
      const std::optional<quorvel::Answer> answer = negotiation.negotiate(*entity, header, strict);
      std::map<std::size_t, std::optional<quorvel::Answer>> changes;
      // Keyed by the index of the added tag, because the list leaves out the tags that change
      // nothing.
      for (auto& change : negotiation.changes(additions)) changes.emplace(change);
      for (std::size_t a = 0; a < added.size(); ++a) {
        quorvel::Negotiation alone;
        const std::optional<quorvel::Answer> expected =
            alone.negotiate(*extended[a], header, strict);
        const auto change = changes.find(a);
        // A tag missing from the changes makes a claim too: the entity built with it must give the
        // same form by the same rule.
        if (change == changes.end()) {
          EXPECT_EQ(formOf(expected), formOf(answer)) << "adding " << added[a];
          EXPECT_EQ(alone.rule(), negotiation.rule()) << "adding " << added[a];
          ++unchanged;
        } else {
          EXPECT_EQ(formOf(change->second), formOf(expected)) << "adding " << added[a];
          // A listed change must really differ from the present answer, or the list would be
          // longer than the truth.
          EXPECT_NE(formOf(change->second), formOf(answer)) << "adding " << added[a];
          // Rule and `within` exist only where both sides have an answer; the form check above
          // already covers an absent one.
          if (change->second && expected) {
            EXPECT_EQ(change->second->rule, expected->rule) << "adding " << added[a];
            EXPECT_EQ(change->second->within, expected->within) << "adding " << added[a];
          }
          ++changed;
        }
      }
    }
  }
  // Both outcomes must come up often, so that neither branch above passes for lack of cases.
  EXPECT_GT(changed, 1000);
  EXPECT_GT(unchanged, 10000);
}

TEST(NegotiateAdditions, AreRefusedWhenTheyCannotBeAdded) {
  const quorvel::Entity entity({"de-DE", "en_US"});
  // Two tags are the same when their forms are, whatever the spelling: JA-jp repeats ja_JP. The
  // message shows a registry form bare and a site's own tag in quotes.
  const std::vector<std::pair<Tags, std::string>> rows = {
      {{"x y"}, "the tag to add \"x y\" is no language tag"},
      {{"1x-IN"}, "the tag to add \"1x-IN\" is no language tag"},
      {{"es-419", "ES_419"}, "the tag to add \"ES_419\" is given twice (as \"es-419\")"},
      {{"de_DE"}, "the tag to add \"de_DE\" is available already (as de_DE)"},
      {{"ja_JP", "JA-jp"}, "the tag to add \"JA-jp\" is given twice (as ja_JP)"},
  };
  for (const auto& row : rows) {
    try {
      quorvel::Additions additions(entity, row.first);
      ADD_FAILURE() << "nothing thrown for " << ::testing::PrintToString(row.first);
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), row.second);
    }
  }
  const quorvel::Additions additions(entity, {"ja-JP", "fr", "en_IN"});
  EXPECT_EQ(additions.size(), 3u);
  // The tags come back in registry form where they have one, in the order given; an index past the
  // end gives an empty text.
  EXPECT_EQ(additions.tag(0), "ja_JP");
  EXPECT_EQ(additions.tag(1), "fr");
  EXPECT_EQ(additions.tag(2), "en_IN");
  EXPECT_EQ(additions.tag(3), "");
  const quorvel::Entity own({"de-DE", "es-419"});
  try {
    quorvel::Additions again(own, {"ES_419"});
    ADD_FAILURE() << "nothing thrown for a site's own tag it has";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()),
              "the tag to add \"ES_419\" is available already (as \"es-419\")");
  }

  // Misuse: another entity's negotiation, or none.
  quorvel::Negotiation negotiation;
  // Starts at 7, so the 0 checked after the misused call must have been written by it.
  std::size_t count = 7;
  std::size_t index = 0;
  quorvel_answer answer;
  EXPECT_EQ(
      quorvel_negotiation_changes(negotiation.get(), additions.get(), &index, &answer, 1, &count),
      QUORVEL_MISUSE);
  EXPECT_EQ(count, 0u);
  // This account belongs to another entity than the additions, so its indexes and tags would not
  // fit.
  negotiation.negotiate(plainEntity(), "ja");
  EXPECT_EQ(
      quorvel_negotiation_changes(negotiation.get(), additions.get(), &index, &answer, 1, &count),
      QUORVEL_MISUSE);
  // The entity is the right one now, but a single request was served and no header negotiated, and
  // changes are defined only for a header.
  negotiation.serve(entity, "ja");
  EXPECT_EQ(
      quorvel_negotiation_changes(negotiation.get(), additions.get(), &index, &answer, 1, &count),
      QUORVEL_MISUSE);
  EXPECT_EQ(quorvel_negotiation_changes(nullptr, additions.get(), &index, &answer, 1, &count),
            QUORVEL_MISUSE);
  EXPECT_EQ(quorvel_additions_new(nullptr, nullptr, 0, nullptr, 0), nullptr);
  EXPECT_EQ(quorvel_additions_count(nullptr), 0u);
  // The account still holds the served request, and such an account has no meaning text.
  EXPECT_EQ(negotiation.meaning(), "");

  // A capacity smaller than the changes: the count says how many there are.
  negotiation.negotiate(entity, "ja, fr");
  EXPECT_EQ(
      quorvel_negotiation_changes(negotiation.get(), additions.get(), &index, &answer, 1, &count),
      QUORVEL_ANSWERED);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(index, 0u);
  EXPECT_STREQ(answer.tag, "ja_JP");
  // A tag the registry lacks changes what it is named by, or its language when nothing else
  // serves it.
  negotiation.negotiate(entity, "en-IN, de;q=0.5");
  EXPECT_EQ(
      quorvel_negotiation_changes(negotiation.get(), additions.get(), &index, &answer, 1, &count),
      QUORVEL_ANSWERED);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(index, 2u);
  EXPECT_STREQ(answer.tag, "en_IN");
}

TEST(NegotiateMeaning, IsSharedByHeadersThatMeanTheSame) {
  const quorvel::Entity entity({"de_DE", "en_US", "es-419", "fr_FR"}, {"en_US"});
  // Weights count only through the order they give, so 0.9 and 0.8 mean the same as 0.8 and 0.7.
  // Case, blanks, extensions and later repeats of a range make no difference either.
  const std::vector<std::pair<std::string, std::string>> same = {
      {"de-DE,de;q=0.9,en;q=0.8", "DE-de , de;q=0.8, EN;q=0.7"},
      {"de-DE,de;q=0.9", "de-DE-u-co-phonebk,de;q=0.9"},
      {"de-DE,de;q=0.9", "de-DE,de;q=0.9,de-DE;q=0.5,de;q=0.1"},
      {"fr;q=0, de", "de, FR;q=0, fr;q=0"},
      {"", " "},
      {"en-IN,en;q=0.9", "EN-in-u-nu-latn, en;q=0.5"},
      {"sr-Latn-RS", "sr-latn-rs, SR-Latn-RS;q=0.3"},
  };
  // The order of ranges, a refusal and the place of "*" each change the meaning, even where
  // today's answer might be the same.
  const std::vector<std::pair<std::string, std::string>> different = {
      {"de,en", "en,de"},   {"xx, de", "de"},  // the first choice is gone
      {"de, fr;q=0", "de"}, {"de, *;q=0", "de"}, {"*, de", "de, *"},
      {"es-419", "es"},     {"es", "es-ES"},
  };
  // With tags the registry lacks to add, the ranges that could be served one of them count as
  // written; the others still do not.
  const quorvel::Additions additions(entity, {"en_IN", "fil_PH", "xx_unknown", "sr_RS", "ja"});
  const std::vector<std::pair<std::string, std::string>> differentWithOwn = {
      {"ja,de", "ja,xx-unknown;q=0.9,de;q=0.8"},
      {"en-IN", "en-NP"},
      {"en-IN;q=0, en", "en"},
      {"fil", "yo"},
      {"sr-Latn-RS", "sr-ME"},
  };
  const std::vector<std::pair<std::string, std::string>> sameWithOwn = {
      {"de, yo-NG;q=0.1", "de, ha-NG;q=0.1"},
      {"en-IN", "EN-in-u-nu-latn"},
      {"de", "de, yo;q=0"},
  };
  // Both are reused throughout, as each negotiation replaces the one before; a meaning must be
  // read before the next call.
  quorvel::Negotiation a;
  quorvel::Negotiation b;
  for (const auto& pair : same) {
    SCOPED_TRACE(pair.first + " | " + pair.second);
    a.negotiate(entity, pair.first);
    b.negotiate(entity, pair.second);
    EXPECT_EQ(a.meaning(), b.meaning());
  }
  for (const auto& pair : different) {
    SCOPED_TRACE(pair.first + " | " + pair.second);
    a.negotiate(entity, pair.first);
    b.negotiate(entity, pair.second);
    EXPECT_NE(a.meaning(), b.meaning());
  }
  for (const auto& pair : differentWithOwn) {
    SCOPED_TRACE(pair.first + " | " + pair.second + " with the additions");
    a.negotiate(entity, pair.first);
    b.negotiate(entity, pair.second);
    // The plain meanings are equal, so the difference checked next comes from the additions alone.
    EXPECT_EQ(a.meaning(), b.meaning());
    EXPECT_NE(a.meaning(additions), b.meaning(additions));
  }
  for (const auto& pair : sameWithOwn) {
    SCOPED_TRACE(pair.first + " | " + pair.second + " with the additions");
    a.negotiate(entity, pair.first);
    b.negotiate(entity, pair.second);
    EXPECT_EQ(a.meaning(additions), b.meaning(additions));
  }
  // A refusal by a script-free name counts as the name would.
  const quorvel::Entity serbian({"sr_RS", "de_DE"});
  a.negotiate(serbian, "sr-Latn-RS;q=0, sr");
  b.negotiate(serbian, "sr");
  // The script-written refusal reaches the site's own sr_RS, so it must not be lost from the
  // meaning.
  EXPECT_NE(a.meaning(), b.meaning());
  a.negotiate(serbian, "sr-Latn-RS;q=0, sr");
  b.negotiate(serbian, "sr-RS;q=0, sr");
  EXPECT_EQ(a.answer() ? a.answer()->tag : "", b.answer() ? b.answer()->tag : "");
  // Another entity's additions, or none, give nothing.
  const quorvel::Additions others(plainEntity(), {"en_IN"});
  // The additions were built for another entity than the one negotiated with, and the empty text
  // says that no meaning exists for the pair.
  EXPECT_EQ(a.meaning(others), "");
  EXPECT_EQ(quorvel_negotiation_meaning_with(a.get(), nullptr, nullptr, 0), 0u);
}

TEST(NegotiateMeaning, AnswersEveryHeaderOfOneMeaningAlikeWithTagsAdded) {
  // Tests the promise that makes a meaning usable as a key: two headers with one meaning get the
  // same answer, and the same changes when tags are added.
  std::mt19937 random(22);
  const Tags candidates = registryTags();
  int pairs = 0;
  for (int round = 0; round < 60; ++round) {
    Tags available;
    for (const std::string& tag : kTrialPool) {
      if (random() % 4 == 0) available.push_back(tag);
    }
    std::unique_ptr<quorvel::Entity> entity;
    try {
      entity = std::make_unique<quorvel::Entity>(available, Tags{kTrialPool[random() % 4]});
    } catch (const std::invalid_argument&) {
      continue;
    }
    const Tags added = candidatesFor(*entity, candidates);
    const quorvel::Additions additions(*entity, added);
    // The plain meaning holds for the registry's tags added, the meaning with the additions for
    // every one of them.
    std::size_t registryAdded = 0;
    // Counts the leading run of registry tags in `added`. It relies on candidatesFor listing these
    // before the site's own tags, so an index below the count is a registry tag.
    while (registryAdded < added.size() && !q::canonicalize(added[registryAdded]).empty() &&
           std::find(kOwnCandidates.begin(), kOwnCandidates.end(), added[registryAdded]) ==
               kOwnCandidates.end()) {
      ++registryAdded;
    }
    // Headers by meaning; each further header of a meaning is checked against the first.
    std::map<std::string, std::string> byMeaning[2];
    quorvel::Negotiation negotiation;
    for (int h = 0; h < 800; ++h) {
      const std::string header = randomHeader(random);
      // Even rounds use the plain meaning and odd ones the meaning with additions. The two kinds
      // go into separate maps, because their texts promise different things.
      const bool withOwn = h % 2 == 1;
      const std::optional<quorvel::Answer> answer = negotiation.negotiate(*entity, header);
      const std::string meaning = withOwn ? negotiation.meaning(additions) : negotiation.meaning();
      // emplace leaves an existing entry alone, so the map keeps the first header of each meaning,
      // and a new meaning has nothing to be compared with yet.
      const auto first = byMeaning[withOwn].emplace(meaning, header);
      if (first.second) continue;
      SCOPED_TRACE("\"" + first.first->second + "\" and \"" + header + "\"" +
                   (withOwn ? " with the additions" : ""));
      quorvel::Negotiation other;
      // The first header is negotiated again in an account of its own, since `negotiation` holds
      // the present one.
      const std::optional<quorvel::Answer> expected = other.negotiate(*entity, first.first->second);
      EXPECT_EQ(formOf(answer), formOf(expected));
      EXPECT_EQ(negotiation.rule(), other.rule());
      // The form of the heaviest range, empty when there is no range or it has no form. A meaning
      // has to preserve this first choice as well as the answer.
      const auto firstForm = [](const quorvel::Negotiation& n) {
        const std::vector<quorvel::Range> ranges = n.ranges();
        return ranges.empty() || !ranges[0].form ? std::string() : std::string(*ranges[0].form);
      };
      EXPECT_EQ(firstForm(negotiation), firstForm(other));
      std::vector<std::pair<std::size_t, std::string>> changes;
      for (const auto& change : negotiation.changes(additions)) {
        // Under the plain meaning the site's own tags are left out on both sides, since two
        // headers alike in it may still differ on those.
        if (withOwn || change.first < registryAdded) {
          changes.emplace_back(change.first, formOf(change.second));
        }
      }
      std::vector<std::pair<std::size_t, std::string>> expectedChanges;
      for (const auto& change : other.changes(additions)) {
        if (withOwn || change.first < registryAdded) {
          expectedChanges.emplace_back(change.first, formOf(change.second));
        }
      }
      EXPECT_EQ(changes, expectedChanges);
      ++pairs;
    }
  }
  // Many headers must have shared a meaning, otherwise hardly any comparison was made.
  EXPECT_GT(pairs, 1000);
}

}  // namespace
