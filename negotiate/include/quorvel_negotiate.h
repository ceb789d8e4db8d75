/* libquorvel-negotiate: which of an entity's locales serves an HTTP Accept-Language header or a
   request tag, and which rule decided, as a C99 interface.

   An entity is built once from the tags the site has (in the site's own spelling), its
   preferences and whether it has source content, and is immutable afterwards: any number of
   threads may negotiate on one entity at once. Strings are byte strings; tags handed out point
   into the entity (or into the library's own registry names) and stay valid until
   quorvel_entity_free. Nothing is allocated for an answer, and a negotiation allocates at most
   once (for a header of very many ranges). Every function checks its pointers: a misuse is
   answered with QUORVEL_MISUSE (or NULL, or 0), never with a crash. */
#ifndef QUORVEL_NEGOTIATE_H
#define QUORVEL_NEGOTIATE_H

#include <stddef.h>

/* QUORVEL_NEGOTIATE_BUILDING is defined privately while the library itself is compiled.
   QUORVEL_STATIC, the package's static form, is defined for a static library and everything
   compiled against it (its CMake target and pkg-config file say so). */
#if defined(QUORVEL_STATIC)
#define QUORVEL_NEGOTIATE_API
#elif defined(_WIN32) || defined(__CYGWIN__)
#if defined(QUORVEL_NEGOTIATE_BUILDING)
#define QUORVEL_NEGOTIATE_API __declspec(dllexport)
#else
#define QUORVEL_NEGOTIATE_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define QUORVEL_NEGOTIATE_API __attribute__((visibility("default")))
#else
#define QUORVEL_NEGOTIATE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes. */
#define QUORVEL_ANSWERED 0  /* a tag serves the request */
#define QUORVEL_NO_ANSWER 1 /* nothing serves it (or, strict, the header refuses every tag) */
#define QUORVEL_MALFORMED 2 /* the header breaks the Accept-Language grammar; see the message */
#define QUORVEL_MISUSE 3    /* a null pointer, an index out of range: nothing was done */
#define QUORVEL_NO_MEMORY 4 /* an allocation failed: nothing was done */

/* Flags of quorvel_negotiate_detailed. */
#define QUORVEL_STRICT 1u /* a header that refuses every tag gets no answer (HTTP 406) */

/* Whose choice decided an answer. */
typedef enum quorvel_rule {
  QUORVEL_RULE_NONE = 0,           /* "none": nothing serves */
  QUORVEL_RULE_EXACT = 1,          /* "exact": the visitor's range (or the request) names the tag */
  QUORVEL_RULE_LANGUAGE = 2,       /* "language": the visitor's range, through its language */
  QUORVEL_RULE_PREFERENCE = 3,     /* "preference": the site's preference */
  QUORVEL_RULE_WILDCARD = 4,       /* "wildcard": the visitor's "*", the site choosing */
  QUORVEL_RULE_SOURCE = 5,         /* "source": the entity's source content */
  QUORVEL_RULE_DOMINANCE = 6,      /* "dominance": the tag ranked first by the registry */
  QUORVEL_RULE_HEADER_IGNORED = 7, /* "header-ignored": the header refuses every tag */
  /* No rule: makes the type as wide as int in every compiler, so that any int a caller passes
     is a value of it. */
  QUORVEL_RULE_WIDTH_ = 0x7FFFFFFF
} quorvel_rule;

/* An entity: the tags some content is available in. Opaque. */
typedef struct quorvel_entity quorvel_entity;

/* The answer to one negotiation. Its strings point into the entity or the registry names. */
typedef struct quorvel_answer {
  /* The serving tag as the site spells it ("SOURCE" for the source content); NULL for none. */
  const char* tag;
  /* The tag's registry form ("de_DE" for "de-DE"), "SOURCE", or the tag itself when the
     registry does not hold it; NULL when tag is. */
  const char* form;
  /* Whose choice decided. */
  quorvel_rule rule;
  /* For WILDCARD and HEADER_IGNORED: the site's rule that chose among the tags left
     (PREFERENCE, SOURCE, DOMINANCE or NONE); NONE otherwise. */
  quorvel_rule within;
  /* EXACT, LANGUAGE: the visitor's range that decided, counted from 1 in the order the ranges
     are taken (heaviest first; see quorvel_negotiation_range); WILDCARD: the place of "*".
     1 for the request of quorvel_serve. 0 otherwise. */
  size_t range;
  /* The site's preference that decided (PREFERENCE, or a `within` of PREFERENCE), counted
     from 1 among the preferences in use; 0 otherwise. */
  size_t preference;
  /* The language (registry form) through which the tag was reached; NULL when it was taken as
     named. */
  const char* language;
} quorvel_answer;

/* The library's version, such as "4.0.0". */
QUORVEL_NEGOTIATE_API const char* quorvel_negotiate_version(void);

/* Returns a rule's short name ("exact", "language", "preference", "wildcard", "source",
   "dominance", "header-ignored", "none"), or NULL for a value that is no rule. */
QUORVEL_NEGOTIATE_API const char* quorvel_rule_name(quorvel_rule rule);

/* ---- Entities ----------------------------------------------------------------------------- */

/* Returns a new entity, or NULL with a message in `error` (a tag that is empty or NULL, two
   tags that mean the same locale, no memory). Available tags are taken in the site's spelling:
   de-DE, de_DE, DE-de and de_DE.UTF-8 mean the locale de_DE, and answers name the tag as given;
   a tag the registry does not hold as written (es-419, tlh) is the site's own, served to a
   visitor's range or a preference that names it. "SOURCE", or a nonzero `has_source`, is the
   source content. Preferences are read as requests are and those without a form are skipped.
   `error` may be NULL when `error_size` is 0; the message is cut to fit. */
QUORVEL_NEGOTIATE_API quorvel_entity* quorvel_entity_new(const char* const* available,
                                                         size_t available_count,
                                                         const char* const* preferences,
                                                         size_t preference_count, int has_source,
                                                         char* error, size_t error_size);

/* Frees an entity (NULL is allowed). Every string taken from it dies with it. */
QUORVEL_NEGOTIATE_API void quorvel_entity_free(quorvel_entity* entity);

/* Returns the number of available tags, SOURCE included when the entity has source content. */
QUORVEL_NEGOTIATE_API size_t quorvel_entity_available_count(const quorvel_entity* entity);

/* Returns available tag `index` (from 0, in byte order of the site's spelling) as the site
   spells it, or NULL when out of range. */
QUORVEL_NEGOTIATE_API const char* quorvel_entity_available(const quorvel_entity* entity,
                                                           size_t index);

/* Returns the form available tag `index` is matched on: its registry form, "SOURCE", or the
   tag itself when the registry does not hold it; NULL when out of range. */
QUORVEL_NEGOTIATE_API const char* quorvel_entity_available_form(const quorvel_entity* entity,
                                                                size_t index);

/* Returns the number of preferences in use (those given with a form). */
QUORVEL_NEGOTIATE_API size_t quorvel_entity_preference_count(const quorvel_entity* entity);

/* Returns preference `index` (from 0) in the form it is used in, or NULL when out of range. */
QUORVEL_NEGOTIATE_API const char* quorvel_entity_preference(const quorvel_entity* entity,
                                                            size_t index);

/* Returns whether the entity has source content (1) or not (0). */
QUORVEL_NEGOTIATE_API int quorvel_entity_has_source(const quorvel_entity* entity);

/* Writes, as snprintf does, the form the entity takes `tag` in as a request or preference (its
   registry form, "SOURCE", or the site's own tag it names) and returns that form's length;
   returns 0 when the tag has none. */
QUORVEL_NEGOTIATE_API size_t quorvel_request_form(const quorvel_entity* entity, const char* tag,
                                                  size_t length, char* buffer, size_t size);

/* ---- Negotiation -------------------------------------------------------------------------- */

/* Negotiates an Accept-Language header value of `length` bytes (NUL bytes are ordinary bytes)
   for the entity and returns the status: ANSWERED with the answer, NO_ANSWER (answer.tag NULL),
   MALFORMED with a message in `error` naming the first element that breaks the grammar,
   MISUSE or NO_MEMORY. A header that refuses every tag is ignored (rule HEADER_IGNORED). */
QUORVEL_NEGOTIATE_API int quorvel_negotiate(const quorvel_entity* entity, const char* header,
                                            size_t length, quorvel_answer* answer, char* error,
                                            size_t error_size);

/* Serves one request tag of `length` bytes, written as a visitor or a program would (EN-nz,
   en_US.UTF-8, "SOURCE"), by the entity's rules: the request, then the preferences, then
   SOURCE, then dominance. A tag without form is answered as if there were no request. Returns
   ANSWERED, NO_ANSWER, MISUSE or NO_MEMORY. */
QUORVEL_NEGOTIATE_API int quorvel_serve(const quorvel_entity* entity, const char* request,
                                        size_t length, quorvel_answer* answer);

/* ---- The account of a negotiation --------------------------------------------------------- */

/* What one negotiation took and decided: the ranges with their forms, the refused tags, the
   preferences used and the explanation. Reusable: after the first few negotiations into it, a
   negotiation allocates nothing more. One thread at a time; it points into the entity (and to
   the header's bytes), so it is read only while both live. Opaque. */
typedef struct quorvel_negotiation quorvel_negotiation;

/* One range of the header, as taken. */
typedef struct quorvel_range {
  const char* text; /* the range as written, in the caller's header (not NUL-terminated) */
  size_t length;    /* its length in bytes */
  int weight;       /* its q-value in thousandths: q=0.8 is 800, no q-value 1000 */
  /* The form it is taken in (registry form, or the site's own tag it names); NULL for "*" and
     for a range without one, which is skipped. */
  const char* form;
} quorvel_range;

/* Returns a new, empty account, or NULL when there is no memory. */
QUORVEL_NEGOTIATE_API quorvel_negotiation* quorvel_negotiation_new(void);

/* Frees an account (NULL is allowed). */
QUORVEL_NEGOTIATE_API void quorvel_negotiation_free(quorvel_negotiation* negotiation);

/* Negotiates as quorvel_negotiate does, with `flags` (QUORVEL_STRICT or 0), and keeps the
   account in `negotiation`. Returns the status. */
QUORVEL_NEGOTIATE_API int quorvel_negotiate_detailed(const quorvel_entity* entity,
                                                     const char* header, size_t length,
                                                     unsigned flags,
                                                     quorvel_negotiation* negotiation, char* error,
                                                     size_t error_size);

/* Serves a request as quorvel_serve does and keeps the account in `negotiation`, the request
   as its one range (none for an empty request). Returns the status. */
QUORVEL_NEGOTIATE_API int quorvel_serve_detailed(const quorvel_entity* entity, const char* request,
                                                 size_t length, quorvel_negotiation* negotiation);

/* Fills `answer` with the last answer kept and returns its status (MISUSE before the first). */
QUORVEL_NEGOTIATE_API int quorvel_negotiation_answer(const quorvel_negotiation* negotiation,
                                                     quorvel_answer* answer);

/* Writes, as snprintf does, one line of prose on why the answer was chosen (or, after a
   MALFORMED status, the message) and returns its length. */
QUORVEL_NEGOTIATE_API size_t quorvel_negotiation_explain(const quorvel_negotiation* negotiation,
                                                         char* buffer, size_t size);

/* Returns the number of ranges taken: those of nonzero weight, heaviest first, ranges of equal
   weight in header order. */
QUORVEL_NEGOTIATE_API size_t
quorvel_negotiation_range_count(const quorvel_negotiation* negotiation);

/* Fills `range` with range `index` (from 0) and returns QUORVEL_ANSWERED, or QUORVEL_MISUSE
   when out of range. */
QUORVEL_NEGOTIATE_API int quorvel_negotiation_range(const quorvel_negotiation* negotiation,
                                                    size_t index, quorvel_range* range);

/* Returns the place of the request among the ranges (from 1): the first range with a form;
   0 when there is none. */
QUORVEL_NEGOTIATE_API size_t quorvel_negotiation_request(const quorvel_negotiation* negotiation);

/* Returns the number of available tags the header refuses (ranges of weight 0). */
QUORVEL_NEGOTIATE_API size_t
quorvel_negotiation_refused_count(const quorvel_negotiation* negotiation);

/* Returns refused tag `index` (from 0, in the entity's order) as the site spells it, or NULL. */
QUORVEL_NEGOTIATE_API const char* quorvel_negotiation_refused(
    const quorvel_negotiation* negotiation, size_t index);

/* Returns the number of preferences the decision was made with: the forms of the ranges after
   the request, then the site's preferences. */
QUORVEL_NEGOTIATE_API size_t
quorvel_negotiation_preference_count(const quorvel_negotiation* negotiation);

/* Returns preference `index` (from 0) of that list, or NULL when out of range. */
QUORVEL_NEGOTIATE_API const char* quorvel_negotiation_preference(
    const quorvel_negotiation* negotiation, size_t index);

/* ---- Adding tags ------------------------------------------------------------------------- */

/* Writes what the header last negotiated into `negotiation` (by quorvel_negotiate_detailed)
   means to its entity, and returns its length: a byte string (not text; it may hold NUL bytes,
   and none ends it) of which at most `size` bytes are written. Two headers with the same meaning
   get the same answers from the entity and from it with any tags of quorvel_additions_new added,
   and have the same first range form; they may differ in letter case, q-values that keep the
   ranges' order, extensions, ranges without a form (but for the first range's form), repeated
   ranges, and the places of ranges in an answer. A log counted by meaning rather than by text keeps
   every figure. Returns 0 after anything but a header negotiated with an answer or none. Of the
   additions, this holds for the registry's tags; for tags the registry lacks, see
   quorvel_negotiation_meaning_with. */
QUORVEL_NEGOTIATE_API size_t quorvel_negotiation_meaning(quorvel_negotiation* negotiation,
                                                         char* buffer, size_t size);

/* Tags an entity could add, one at a time, for asking which of them would change the answer to a
   header. Built once and immutable; any number of threads may use it at once. Opaque. */
typedef struct quorvel_additions quorvel_additions;

/* Returns the additions of `tags` to `entity`, which must outlive them, or NULL with a message
   in `error`: a tag that is no language tag, one the entity has, one given twice, a NULL
   pointer, no memory. Each tag is read as an available tag is: a registry tag in any spelling
   (ja-JP, ja_JP), else one of the site's own (en_IN, es-419, fil_PH), added as written. */
QUORVEL_NEGOTIATE_API quorvel_additions* quorvel_additions_new(const quorvel_entity* entity,
                                                               const char* const* tags,
                                                               size_t count, char* error,
                                                               size_t error_size);

/* The same as quorvel_negotiation_meaning, holding for every tag of `additions` (made for the
   negotiation's entity), those the registry lacks included: where one of those could be named,
   served through its language or refused by a range, the range counts as written (but for case
   and extensions), so that en-IN and en-ZA, or fil and xx, then differ. Returns 0 as
   quorvel_negotiation_meaning does, and for NULL additions or another entity's. */
QUORVEL_NEGOTIATE_API size_t quorvel_negotiation_meaning_with(quorvel_negotiation* negotiation,
                                                              const quorvel_additions* additions,
                                                              char* buffer, size_t size);

/* Frees the additions (NULL is allowed). Answers of quorvel_negotiation_changes die with them. */
QUORVEL_NEGOTIATE_API void quorvel_additions_free(quorvel_additions* additions);

/* Returns the number of tags to add. */
QUORVEL_NEGOTIATE_API size_t quorvel_additions_count(const quorvel_additions* additions);

/* Returns tag `index` (from 0, in the order given) in its registry form (as written, for a tag
   the registry lacks), or NULL when out of range. */
QUORVEL_NEGOTIATE_API const char* quorvel_additions_tag(const quorvel_additions* additions,
                                                        size_t index);

/* For the header last negotiated into `negotiation` (by quorvel_negotiate_detailed, on the
   additions' entity), finds the tags whose addition alone would give it another answer (another
   tag, or none), and sets `*count` to how many; writes the first `capacity` of them, in index
   order, as their index and the answer of the entity with that tag added (its strings live as
   long as the additions). Tags that change nothing cost next to nothing: most headers are decided
   again only for the few tags their ranges can reach. Returns QUORVEL_ANSWERED, QUORVEL_MISUSE
   (another entity, no header negotiated, a NULL pointer) or QUORVEL_NO_MEMORY. */
QUORVEL_NEGOTIATE_API int quorvel_negotiation_changes(quorvel_negotiation* negotiation,
                                                      const quorvel_additions* additions,
                                                      size_t* indexes, quorvel_answer* answers,
                                                      size_t capacity, size_t* count);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_NEGOTIATE_H */
