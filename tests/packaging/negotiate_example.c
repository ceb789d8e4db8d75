/* The example of libquorvel-negotiate's documentation, as a user would build it: it must print
   "en_US language" (the tag and the rule) and exit 0. */
#include <quorvel_negotiate.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  const char *available[] = {"de_DE", "en_GB", "en_US", "fr_FR"};
  const char *prefer[] = {"fr_FR"};
  char error[256];
  quorvel_entity *entity = quorvel_entity_new(available, 4, prefer, 1, 0, error, sizeof error);
  if (!entity) { fprintf(stderr, "%s\n", error); return 2; }
  const char *header = "de;q=0.5, ja, en-NZ;q=0.7";
  quorvel_answer answer;
  int status = quorvel_negotiate(entity, header, strlen(header), &answer, error, sizeof error);
  if (status == QUORVEL_ANSWERED) printf("%s %s\n", answer.tag, quorvel_rule_name(answer.rule));
  else if (status == QUORVEL_MALFORMED) fprintf(stderr, "%s\n", error);
  quorvel_entity_free(entity);
  return status;
}
