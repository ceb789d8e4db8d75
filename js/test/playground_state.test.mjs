// What the playground keeps apart from its page: the header it makes of a browser's languages
// and the fragment that holds a case.

import assert from "node:assert/strict";
import { test } from "node:test";
import { DEFAULT_STATE, fragmentOf, headerFromLanguages, splitTags, stateOf } from "../playground/state.mjs";

test("a browser's languages weigh a tenth less each, down to 0.1", () => {
  const twelve = ["de-AT", "de", "en-US", "en", "fr", "it", "es", "pt", "nl", "sv", "da", "fi"];
  const cases = [
    { languages: [], header: "" },
    { languages: undefined, header: "" },
    { languages: ["en-GB"], header: "en-GB" },
    { languages: twelve, header: "de-AT,de;q=0.9,en-US;q=0.8,en;q=0.7,fr;q=0.6,it;q=0.5,es;q=0.4,pt;q=0.3,nl;q=0.2,sv;q=0.1,da;q=0.1,fi;q=0.1" },
  ];
  for (const { languages, header } of cases) assert.equal(headerFromLanguages(languages), header);
});

test("a fragment gives back the state it was made of, whatever was typed", () => {
  const states = [
    { available: "de_DE, en_US", prefer: "", source: false, header: "en;q=0.5, de" },
    { available: "a&b=c #d %41 +", prefer: "x\ty", source: true, header: "<b>\"é\"</b> 😀 &amp;" },
    { available: "", prefer: "", source: false, header: "" },
  ];
  for (const state of states) {
    const fragment = fragmentOf(state);
    assert.doesNotMatch(fragment, /[#\s<>"]/, fragment);
    assert.deepEqual(stateOf(`#${fragment}`), state);
  }
});

test("a fragment that names no field holds no state; a missing field keeps its default", () => {
  assert.equal(stateOf(""), null);
  assert.equal(stateOf("#section-2"), null);
  assert.deepEqual(stateOf("#header=ja"), { ...DEFAULT_STATE, header: "ja" });
  // No header in the link: the page takes the browser's own.
  assert.equal(stateOf("#available=en_US").header, null);
  assert.deepEqual(splitTags(" de_DE,en-GB  fr_FR,,\n"), ["de_DE", "en-GB", "fr_FR"]);
});
