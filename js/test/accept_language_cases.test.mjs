// The Accept-Language cases that the negotiation library's C and C++ tests, the tool's tests and
// the Python module's read (tests/support/accept_language_cases.txt), answered by the package.
import assert from "node:assert/strict";
import { test } from "node:test";
import { acceptLanguageCases } from "./support/case_tables.mjs";
import { quorvel } from "./support/package.mjs";

const { negotiate, serve, serveAnswer, MalformedHeaderError } = quorvel;

// Runs check(line) for each line of a kind, as a subtest named after its line; a line whose
// bytes a JavaScript string cannot carry is skipped, saying so.
function eachCase(kind, check) {
  test(`${kind} cases`, async (t) => {
    for (const line of acceptLanguageCases(kind)) {
      await t.test(line.name, { skip: line.posable ? false : "its bytes are no UTF-8" },
        () => check(line));
    }
  });
}

const siteOf = (line, flags) => ({
  available: line.tags(1), prefer: line.tags(2), source: flags.includes("source"),
  strict: flags.includes("strict"),
});

eachCase("negotiate", (line) => {
  const flags = line.tags(4);
  const answer = negotiate(line.text(3), siteOf(line, flags));
  if (line.text(5) === "-") {
    assert.equal(answer, null);
    return;
  }
  assert.deepEqual([answer.tag, answer.rule, answer.explanation],
    [line.text(5), line.text(6), line.text(8)]);
  assert.deepEqual(answer.refused, line.tags(7));
});

eachCase("serve", (line) => {
  const site = siteOf(line, line.tags(4));
  const expected = line.text(5) === "-" ? null : line.text(5);
  assert.equal(serve(line.text(3), site), expected);
  const answer = serveAnswer(line.text(3), site);
  if (expected === null) {
    assert.equal(answer, null);
    return;
  }
  assert.deepEqual([answer.tag, answer.rule, answer.explanation],
    [expected, line.text(6), line.text(7)]);
});

eachCase("malformed", (line) => {
  assert.throws(() => negotiate(`de, ${line.text(1)}, fr`, { available: ["de_DE", "fr_FR"] }),
    (error) => {
      assert.ok(error instanceof MalformedHeaderError && error instanceof Error);
      assert.ok(error.message.startsWith("malformed Accept-Language header: element 2 ("),
        error.message);
      assert.ok(error.message.includes(line.text(2)), error.message);
      assert.ok(!error.message.includes("\n"));
      return true;
    });
});

// An entity with a dominant tag answers every header, so every header's ranges can be read.
const anyHeader = { available: ["en_US"] };

eachCase("parse", (line) => {
  // The ranges taken are those of nonzero weight, heaviest first, equal weights in header order.
  const written = line.text(2).split(" ").filter(Boolean).map((range) => {
    const at = range.lastIndexOf("=");
    return { range: range.slice(0, at), weight: Number(range.slice(at + 1)) };
  });
  const taken = written.filter((range) => range.weight > 0)
    .sort((a, b) => b.weight - a.weight);
  const answer = negotiate(line.text(1), anyHeader);
  assert.deepEqual(answer.ranges.map(({ range, weight }) => ({ range, weight })), taken);
});

eachCase("rank", (line) => {
  const answer = negotiate(line.text(1), anyHeader);
  assert.deepEqual(answer.ranges.map(({ range }) => range), line.text(2).split(" ").filter(Boolean));
});

eachCase("form", (line) => {
  const answer = negotiate(line.text(0), anyHeader);
  assert.deepEqual(answer.ranges.map(({ form }) => form),
    [line.text(1) === "-" ? null : line.text(1)]);
});

eachCase("entity-error", (line) => {
  assert.throws(() => serve("", { available: line.text(1).split(",") }),
    (error) => error.constructor === Error && error.message === line.text(2));
});
