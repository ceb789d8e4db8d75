// The TypeScript declarations (index.d.ts) describe the package: a program written against them
// compiles under --strict, and what they forbid does not.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { packageDir } from "./support/package.mjs";

const tsc = spawnSync("tsc", ["--version"]).status === 0;

const USES = `
import { canonicalize, negotiate, serve, serveAnswer, requestForm, registry, version, SOURCE,
  MalformedHeaderError, type Answer, type Site } from "quorvel";
const site: Site = { available: ["de_DE", "en_US"], prefer: ["en_US"], strict: false };
const tag: string | null = canonicalize("EN-nz");
const answer: Answer | null = negotiate(null, site);
declare const notSent: string | undefined; // as a request's headers hold one not sent
negotiate(notSent, site);
if (answer !== null) {
  const rule: "exact" | "language" | "preference" | "wildcard" | "source" | "dominance" |
    "header-ignored" = answer.rule;
  const weights: number[] = answer.ranges.map((range) => range.weight);
  const refused: readonly string[] = answer.refused;
  console.log(rule, weights, refused, answer.explanation, answer.range ?? 0, answer.language);
}
try { negotiate("en;q=2", site); } catch (error) { if (error instanceof MalformedHeaderError) {} }
const served: string | null = serve("de", site) ?? serveAnswer("de", site)?.tag ?? null;
const languages: Map<string, { ordinal: number | null; priorityList: string[] }> =
  registry.languages();
const known: boolean = registry.isKnownLocale("en_US") && registry.isKnownLanguage("en");
console.log(tag, served, languages, known, version, SOURCE, requestForm("de", site),
  registry.priorityList("en")?.[0], registry.priorityOrdinal("en"), registry.languageOf("en"),
  registry.languageOfLocale("en_US"));
`;
const MISUSES = [
  'negotiate(42, { available: [] });',
  'negotiate("de", { available: [1] });',
  'negotiate("de", { available: [], preferred: [] });',
  'serve("de", { available: [] }).length;',
  'const notNull: string = canonicalize("en");',
];

function compile(dir, source) {
  fs.writeFileSync(path.join(dir, "main.ts"), source);
  return spawnSync("tsc", ["--strict", "--noEmit", "--module", "es2022", "--target", "es2022",
    "--moduleResolution", "node", "main.ts"], { cwd: dir, encoding: "utf8" });
}

test("a program written against the declarations compiles, and misuses do not", {
  skip: tsc ? false : "tsc is not installed (Debian: node-typescript)",
}, (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-types-"));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  // The package as installed: node_modules/quorvel with its package.json and declarations.
  fs.mkdirSync(path.join(dir, "node_modules"));
  fs.symlinkSync(packageDir, path.join(dir, "node_modules", "quorvel"));
  // Each misuse must be an error: an unused @ts-expect-error is one itself.
  const misuses = MISUSES.map((misuse) => `// @ts-expect-error\n${misuse}`).join("\n");
  const result = compile(dir, `${USES}\n${misuses}\n`);
  assert.equal(result.status, 0, result.stdout + result.stderr);
});
