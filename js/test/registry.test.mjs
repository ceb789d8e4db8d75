// The registry's questions: the answers the README gives for the Python module and the case
// table's explanations name, and the walk of every language held to the single queries.
import assert from "node:assert/strict";
import { test } from "node:test";
import { quorvel } from "./support/package.mjs";

const { canonicalize, registry, SOURCE, DEFAULT, version } = quorvel;

test("single questions answer as the other bindings do, null for no answer", () => {
  const cases = [
    [canonicalize, "EN-nz", "en_NZ"], [canonicalize, "xx_US", null], [canonicalize, "iw-IL", "he_IL"],
    [registry.isKnownLocale, "en_US", true], [registry.isKnownLocale, "en-US", false],
    [registry.isKnownLocale, "en", false], [registry.isKnownLanguage, "zh_CN", true],
    [registry.isKnownLanguage, "EN", false], [registry.languageOfLocale, "de_AT", "de"],
    [registry.languageOfLocale, "de", null], [registry.languageOf, "de", "de"],
    [registry.languageOf, "de_AT", "de"], [registry.languageOf, "xx", null],
    [registry.priorityOrdinal, "en_US", 46], [registry.priorityOrdinal, "de_DE", 38],
    [registry.priorityOrdinal, "es", 59], [registry.priorityOrdinal, "xx", null],
    [registry.priorityList, "pt", ["pt_BR", "pt_PT"]], [registry.priorityList, "pt_BR", null],
  ];
  for (const [ask, tag, expected] of cases) {
    assert.deepEqual(ask(tag), expected, `${ask.name}(${tag})`);
  }
  assert.deepEqual([SOURCE, DEFAULT, version], ["SOURCE", "DEFAULT", "4.0.0"]);
});

test("every language the walk finds answers the single queries as the walk says", () => {
  const languages = registry.languages();
  assert.deepEqual(languages.get("pt"), { ordinal: 163, priorityList: ["pt_BR", "pt_PT"] });
  const names = [...languages.keys()];
  assert.deepEqual(names, [...names].sort(), "key order");
  for (const [name, { ordinal, priorityList }] of languages) {
    assert.ok(registry.isKnownLanguage(name), name);
    assert.equal(registry.priorityOrdinal(name), ordinal, name);
    assert.deepEqual(registry.priorityList(name), priorityList, name);
    for (const tag of priorityList) {
      const language = registry.languageOf(tag);
      assert.ok(languages.has(language), `${tag} of ${name}: ${language}`);
    }
  }
  // A new Map each call: what a caller changes stays its own.
  languages.get("pt").priorityList.push("xx");
  languages.delete("en");
  assert.deepEqual(registry.languages().get("pt").priorityList, ["pt_BR", "pt_PT"]);
  assert.ok(registry.languages().has("en"));
});
