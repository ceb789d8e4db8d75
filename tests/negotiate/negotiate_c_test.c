/* The negotiation library from C99: the example, then every "negotiate", "serve" and
   "malformed" case of the shared case file (its path the first argument, or the one it was built
   with) through the C interface alone. Prints each failure and exits 1 when there is one. */
#include <quorvel_negotiate.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The longest case handled below has 10 fields. A line with more than 12 keeps its first 12,
   matches no expected count in main and is skipped. */
#define MAX_FIELDS 12
/* split_list gets no array length, so the arrays handed to it must have this size. */
#define MAX_TAGS 32
#define LINE_ROOM 4096

/* Raised by fail and by main, and read once at the end to choose the exit status. */
static int failures = 0;

static void fail(unsigned line, const char* what, const char* got, const char* expected) {
  printf("line %u: %s: got \"%s\", expected \"%s\"\n", line, what, got ? got : "(null)", expected);
  ++failures;
}

static void expect_text(unsigned line, const char* what, const char* got, const char* expected) {
  /* The case file writes "-" for no text, so a NULL passes only against "-". */
  if (got == NULL ? strcmp(expected, "-") != 0 : strcmp(got, expected) != 0) {
    fail(line, what, got, expected);
  }
}

/* Undoes the file's escapes (\t, \n, \\, \xHH) in place. */
static void unescape(char* field) {
  /* Writing in place works because an escape is longer than the byte it becomes: `out` never
     passes `in`. */
  char* out = field;
  const char* in = field;
  while (*in != '\0') {
    if (in[0] == '\\' && in[1] == 't') {
      *out++ = '\t';
      in += 2;
    } else if (in[0] == '\\' && in[1] == 'n') {
      *out++ = '\n';
      in += 2;
    } else if (in[0] == '\\' && in[1] == 'x' && in[2] != '\0' && in[3] != '\0') {
      /* The two digits are copied out so that strtol stops after them; read in place, a hex digit
         that follows would be taken into the number. */
      char hex[3];
      hex[0] = in[2];
      hex[1] = in[3];
      hex[2] = '\0';
      *out++ = (char)strtol(hex, NULL, 16);
      in += 4;
    } else if (in[0] == '\\' && in[1] != '\0') {
      *out++ = in[1];
      in += 2;
    } else {
      *out++ = *in++;
    }
  }
  *out = '\0';
}

/* Splits a list ("a,b", "-" for none) in place into `items`; returns how many. */
static size_t split_list(char* list, const char** items) {
  /* The items point into `list`, whose commas become terminators: "a,b" gives "a" and "b" and
     returns 2. An empty list gives one empty item. */
  size_t count = 0;
  char* start = list;
  if (strcmp(list, "-") == 0) return 0;
  for (;;) {
    char* comma = strchr(start, ',');
    /* Items past MAX_TAGS are dropped, and the count returned stays within the array. */
    if (count < MAX_TAGS) items[count++] = start;
    if (comma == NULL) return count;
    *comma = '\0';
    start = comma + 1;
  }
}

static int has_flag(const char* flags, const char* flag) {
  const char* found = strstr(flags, flag);
  /* Comparing with `flags` first keeps found[-1] from reading before the string. */
  return found != NULL && (found == flags || found[-1] == ',');
}

/* Cuts both fields in place, so neither can be read as a whole list afterwards. A failure to build
   is reported here, and callers just return on NULL. */
static quorvel_entity* entity_of(unsigned line, char* available, char* prefer, int source) {
  const char* tags[MAX_TAGS];
  const char* preferred[MAX_TAGS];
  char error[256];
  size_t count = split_list(available, tags);
  size_t preferences = split_list(prefer, preferred);
  quorvel_entity* entity =
      quorvel_entity_new(tags, count, preferred, preferences, source, error, sizeof error);
  if (entity == NULL) fail(line, "entity", error, "built");
  return entity;
}

static void check_account(unsigned line, quorvel_negotiation* negotiation, const char* answer,
                          const char* rule, const char* explanation) {
  quorvel_answer got;
  char why[1024];
  quorvel_negotiation_answer(negotiation, &got);
  expect_text(line, "answer", got.tag, answer);
  expect_text(line, "rule", quorvel_rule_name(got.rule), rule);
  /* The call returns the length of the whole text, so 1023 characters still fit with their
     terminator and 1024 do not. */
  if (quorvel_negotiation_explain(negotiation, why, sizeof why) >= sizeof why) {
    fail(line, "explanation", "(too long)", explanation);
  }
  expect_text(line, "explanation", why, explanation);
}

/* negotiate NAME AVAILABLE PREFER HEADER FLAGS ANSWER RULE REFUSED EXPLANATION */
static void run_negotiation(unsigned line, char** f) {
  /* Starts as an empty string because strcat needs a terminator to find. The refused tags are
     joined by commas, the form the case file lists them in. */
  char refused_text[LINE_ROOM] = "";
  size_t i;
  quorvel_negotiation* negotiation = quorvel_negotiation_new();
  quorvel_entity* entity = entity_of(line, f[2], f[3], has_flag(f[5], "source"));
  unsigned flags = has_flag(f[5], "strict") ? QUORVEL_STRICT : 0u;
  if (entity == NULL || negotiation == NULL) return;
  /* No error buffer is passed: the account's explanation is compared instead. The call must come
     before check_account, which reads what it left in `negotiation`. */
  quorvel_negotiate_detailed(entity, f[4], strlen(f[4]), flags, negotiation, NULL, 0);
  check_account(line, negotiation, f[6], f[7], f[9]);
  for (i = 0; i < quorvel_negotiation_refused_count(negotiation); ++i) {
    if (i != 0) strcat(refused_text, ",");
    strcat(refused_text, quorvel_negotiation_refused(negotiation, i));
  }
  expect_text(line, "refused", refused_text[0] == '\0' ? "-" : refused_text, f[8]);
  /* Both are freed after the last comparison, since an answer's tag points into the entity. */
  quorvel_negotiation_free(negotiation);
  quorvel_entity_free(entity);
}

/* serve NAME AVAILABLE PREFER REQUEST FLAGS ANSWER RULE EXPLANATION */
static void run_request(unsigned line, char** f) {
  quorvel_negotiation* negotiation = quorvel_negotiation_new();
  quorvel_entity* entity = entity_of(line, f[2], f[3], has_flag(f[5], "source"));
  if (entity == NULL || negotiation == NULL) return;
  quorvel_serve_detailed(entity, f[4], strlen(f[4]), negotiation);
  /* A "serve" case has no REFUSED field, so its explanation is f[8], not f[9]. */
  check_account(line, negotiation, f[6], f[7], f[8]);
  quorvel_negotiation_free(negotiation);
  quorvel_entity_free(entity);
}

/* malformed NAME ELEMENT REASON */
static void run_malformed(unsigned line, char** f) {
  static const char prefix[] = "malformed Accept-Language header: element 2 (";
  char header[LINE_ROOM];
  char error[512];
  const char* available[] = {"en_US"};
  quorvel_answer answer;
  quorvel_entity* entity = quorvel_entity_new(available, 1, NULL, 0, 0, NULL, 0);
  /* The element stands between two well-formed ones, so the message has to number it 2, counting
     from 1. */
  sprintf(header, "de, %s, fr", f[2]);
  if (quorvel_negotiate(entity, header, strlen(header), &answer, error, sizeof error) !=
      QUORVEL_MALFORMED) {
    fail(line, "status", "not MALFORMED", "MALFORMED");
  } else if (strncmp(error, prefix, sizeof prefix - 1) != 0 || strstr(error, f[3]) == NULL) {
    fail(line, "message", error, f[3]);
  }
  quorvel_entity_free(entity);
}

static int example(void) {
  const char* available[] = {"de_DE", "en_GB", "en_US", "fr_FR"};
  const char* prefer[] = {"fr_FR"};
  char error[256];
  /* "ja" has the default weight 1 and comes first, but no tag here is of its language. Next is
     en-NZ at 0.7, which en_US serves, ahead of "de" at 0.5 and the site's own preference. */
  const char* header = "de;q=0.5, ja, en-NZ;q=0.7";
  quorvel_answer answer;
  int status;
  quorvel_entity* entity = quorvel_entity_new(available, 4, prefer, 1, 0, error, sizeof error);
  if (!entity) {
    fprintf(stderr, "%s\n", error);
    return 2;
  }
  status = quorvel_negotiate(entity, header, strlen(header), &answer, error, sizeof error);
  if (status == QUORVEL_ANSWERED) printf("%s %s\n", answer.tag, quorvel_rule_name(answer.rule));
  expect_text(0, "example", answer.tag, "en_US");
  quorvel_entity_free(entity);
  return status;
}

int main(int argc, char** argv) {
  char text[LINE_ROOM];
  unsigned line = 0;
  unsigned ran = 0;
  FILE* file;
  const char* path = argc > 1 ? argv[1] : QUORVEL_CASES_FILE;
  if (example() != QUORVEL_ANSWERED) ++failures;
  file = fopen(path, "rb");
  if (file == NULL) {
    fprintf(stderr, "cannot read %s\n", path);
    return 2;
  }
  while (fgets(text, sizeof text, file) != NULL) {
    char* fields[MAX_FIELDS];
    size_t count = 0;
    char* start = text;
    /* Counted before blank lines and comments are skipped, so the numbers printed match the
       file's. */
    ++line;
    text[strcspn(text, "\r\n")] = '\0';
    if (text[0] == '\0' || text[0] == '#') continue;
    for (;;) {
      char* tab = strchr(start, '\t');
      /* The fields point into `text`, which the next fgets overwrites, so a case has to finish
         within its round. */
      if (count < MAX_FIELDS) fields[count++] = start;
      if (tab == NULL) break;
      *tab = '\0';
      start = tab + 1;
    }
    {
      size_t i;
      /* Unescaping waits until the line is split: a \t escape then becomes a tab inside its field
         instead of a separator. */
      for (i = 0; i < count; ++i) unescape(fields[i]);
    }
    /* The counts here include the kind itself: 10 is "negotiate" and its nine fields. */
    if (strcmp(fields[0], "negotiate") == 0 && count == 10) {
      run_negotiation(line, fields);
    } else if (strcmp(fields[0], "serve") == 0 && count == 9) {
      run_request(line, fields);
    } else if (strcmp(fields[0], "malformed") == 0 && count == 4) {
      run_malformed(line, fields);
    } else {
      /* Other kinds of line are passed over without being counted in `ran`. */
      continue;
    }
    ++ran;
  }
  fclose(file);
  printf("%u cases, %d failures\n", ran, failures);
  /* At least 51 cases must have run, so a file that is empty or no longer matches the expected
     field counts cannot pass. */
  return failures == 0 && ran > 50 ? 0 : 1;
}
