// Bad input of every JavaScript type gets a TypeError naming it; odd strings (lone surrogates,
// NUL, a 1 MiB header) get an answer, null or a MalformedHeaderError, never a crash; and the
// cache of sites gives the answers a fresh entity gives.
import assert from "node:assert/strict";
import { test } from "node:test";
import { quorvel } from "./support/package.mjs";

const { canonicalize, negotiate, serve, serveAnswer, requestForm, registry, MalformedHeaderError } =
  quorvel;
const SITE = { available: ["de_DE", "en_US", "fr_FR"], prefer: ["en_US"] };

const TEXT_TAKERS = {
  canonicalize,
  "registry.isKnownLocale": registry.isKnownLocale,
  "registry.isKnownLanguage": registry.isKnownLanguage,
  "registry.languageOfLocale": registry.languageOfLocale,
  "registry.languageOf": registry.languageOf,
  "registry.priorityList": registry.priorityList,
  "registry.priorityOrdinal": registry.priorityOrdinal,
  serve: (value) => serve(value, SITE),
  serveAnswer: (value) => serveAnswer(value, SITE),
  requestForm: (value) => requestForm(value, SITE),
  negotiate: (value) => negotiate(value, SITE),
};
const NOT_TEXT = [
  [undefined, "undefined"], [1, "a number"], [NaN, "a number"], [10n, "a bigint"],
  [true, "a boolean"], [Symbol("en"), "a symbol"], [["en"], "an array"], [{ en: 1 }, "an object"],
  [new String("en"), "an object"], [() => "en", "a function"], [new Uint8Array([0x65]), "an object"],
];

test("a text argument of another type is a TypeError naming the type", () => {
  for (const [name, take] of Object.entries(TEXT_TAKERS)) {
    // A header may be null or undefined, as a request's headers hold one not sent.
    const values = name === "negotiate" ? NOT_TEXT.filter(([value]) => value !== undefined)
      : [...NOT_TEXT, [null, "null"]];
    for (const [value, type] of values) {
      assert.throws(() => take(value), { name: "TypeError", message: new RegExp(
        `must be a string(, not | or null, not )?.*${type}$`) }, `${name}(${String(type)})`);
    }
  }
  for (const none of [null, undefined]) {
    const answer = negotiate(none, SITE);
    assert.deepEqual([answer.tag, answer.rule], ["en_US", "preference"], String(none));
  }
});

test("a site that is no site is a TypeError naming what is wrong", () => {
  const cases = [
    [undefined, /^site must be an object .*, not undefined$/],
    [null, /not null$/],
    [["de_DE"], /not an array$/],
    ["de_DE", /not a string$/],
    [{}, /^site\.available must be an array of strings, not undefined$/],
    [{ available: "de_DE" }, /^site\.available must be an array of strings, not a string$/],
    [{ available: new Set(["de_DE"]) }, /not an object$/],
    [{ available: ["de_DE", 5] }, /^site\.available\[1\] must be a string, not a number$/],
    [{ available: ["de_DE", undefined] }, /^site\.available\[1\] must be a string, not undefined$/],
    [{ available: ["de_DE"], prefer: "de_DE" }, /^site\.prefer must be an array/],
    [{ available: ["de_DE"], prefer: [null] }, /^site\.prefer\[0\] must be a string, not null$/],
    [{ available: ["de_DE"], source: 1 }, /^site\.source must be a boolean, not a number$/],
    [{ available: ["de_DE"], strict: "yes" }, /^site\.strict must be a boolean, not a string$/],
    [{ available: ["de_DE"], preferred: [] }, /^site has no option "preferred"/],
  ];
  for (const [site, message] of cases) {
    for (const call of [() => negotiate("de", site), () => serve("de", site)]) {
      assert.throws(call, { name: "TypeError", message }, String(message));
    }
  }
});

test("a site's tag that could not come back as written is an Error", () => {
  const cases = [
    [{ available: ["de_DE", "en_US\0de_DE"] }, "site.available[1] holds a NUL character"],
    [{ available: ["de_DE"], prefer: ["de\0"] }, "site.prefer[0] holds a NUL character"],
    [{ available: ["de_DE", "x\uD800"] }, /^site\.available\[1\] holds a lone surrogate/],
    [{ available: ["\uDC00x"] }, /^site\.available\[0\] holds a lone surrogate/],
    [{ available: ["de_DE", ""] }, "available tag 2 is empty"],
  ];
  for (const [site, message] of cases) {
    assert.throws(() => serve("de", site), (error) => error.constructor === Error &&
      (typeof message === "string" ? error.message === message : message.test(error.message)));
  }
  // A surrogate pair is well formed and crosses as its UTF-8 bytes, coming back as given.
  assert.equal(serve("x\u{1F600}", { available: ["x\u{1F600}", "de_DE"] }), "x\u{1F600}");
});

test("lone surrogates in visitors' text become U+FFFD: malformed, or no form", () => {
  for (const header of ["en\uD800", "\uDC00", "de, fr-\uDBFF\uDBFF;q=0.5"]) {
    assert.throws(() => negotiate(header, SITE), (error) => error instanceof MalformedHeaderError &&
      error.message.includes("\uFFFD") && !error.message.includes("\n"));
  }
  // Each answers as the same text with U+FFFD in place of the surrogate does.
  const replaced = (text) => text.replace(/[\uD800-\uDFFF]/g, "\uFFFD");
  for (const text of ["en\uD800", "\uDFFF", "\uD800en_US", "en-\uDC00US"]) {
    assert.equal(canonicalize(text), canonicalize(replaced(text)));
    assert.equal(registry.isKnownLocale(text), false);
    assert.equal(registry.languageOf(text), registry.languageOf(replaced(text)));
    assert.equal(requestForm(text, SITE), requestForm(replaced(text), SITE));
    assert.equal(serve(text, SITE), serve(replaced(text), SITE));
  }
});

test("odd strings are answered, and a NUL never cuts a tag short", () => {
  for (const text of ["", "\0", "en\0US", "\uFFFF", "\u{10FFFF}", "de-DE\r\nSet-Cookie: x",
    "x".repeat(100000)]) {
    canonicalize(text);
    registry.priorityList(text);
    assert.ok(["de_DE", "en_US", "fr_FR"].includes(serve(text, SITE)));
    try {
      negotiate(text, SITE);
    } catch (error) {
      assert.ok(error instanceof MalformedHeaderError, String(error));
    }
  }
  assert.equal(canonicalize("en\0US"), "en_US"); // the NUL is a separator, not an end
  assert.equal(registry.isKnownLocale("en_US\0"), false);
});

test("a 1 MiB header is read whole and its memory given back", () => {
  const ranges = "de;q=0.1, ".repeat(104858);
  const big = `${ranges}fr`;
  assert.ok(big.length >= 1 << 20);
  const answer = negotiate(big, SITE);
  assert.equal(answer.tag, "fr_FR");
  assert.equal(answer.ranges.length, 104859);
  assert.throws(() => negotiate(`${ranges}en;q=2`, SITE), (error) =>
    error instanceof MalformedHeaderError && error.message.length < 600 &&
    error.message.includes("element 104859"));
  // Non-ASCII, so through the encoder: a MiB of it, malformed at once.
  assert.throws(() => negotiate("é".repeat(1 << 20), SITE), MalformedHeaderError);
  // Again and again, the heap does not keep what each call needed.
  for (let i = 0; i < 20; ++i) assert.equal(negotiate(big, SITE).tag, "fr_FR");
  assert.equal(negotiate("de", SITE).tag, "de_DE");
});

test("sites are kept by what they hold, and an evicted site answers as a fresh one", () => {
  const header = "de-AT, en;q=0.5";
  const first = negotiate(header, { available: ["de-DE", "en-US"] });
  // Seventy other sites push the first out of the cache of 64.
  for (let i = 0; i < 70; ++i) negotiate(header, { available: [`de_DE`, `x${i}`] });
  assert.deepEqual(first.toJSON(), negotiate(header, { available: ["de-DE", "en-US"] }).toJSON());
  assert.equal(first.explanation,
    "the request de_AT is not available; first available tag in the priority list of its language de");
  // A site object changed in place is read again, not answered from what it held before.
  const site = { available: ["de_DE", "fr_FR"], prefer: ["fr_FR"] };
  assert.equal(serve("ja", site), "fr_FR");
  site.prefer[0] = "de_DE";
  assert.equal(serve("ja", site), "de_DE");
  site.available = ["it_IT"];
  assert.equal(serve("ja", site), "it_IT");
  site.strict = true;
  assert.equal(negotiate("it;q=0", site), null);
  site.strict = false;
  assert.equal(negotiate("it;q=0", site).rule, "header-ignored");
});
