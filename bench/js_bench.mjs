// The npm package's benchmark: negotiate() beside negotiator on 100 000 distinct browser-style
// headers against one 12-locale site, in one run, every header once a pass, the best of three
// passes; and what each answers to regional and script requests. The headers are made as
// bench/python_bench.py makes them (the same mix of browsers' and handwritten forms), from a
// fixed seed of this program's own generator.
// Usage: node bench/js_bench.mjs [--smoke] [--check] [--headers N] [--passes N]
//   QUORVEL_JS_PACKAGE: the package directory (default <build root>/js/package);
//   NODE_PATH should name where negotiator is (Debian: /usr/share/nodejs).
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const root = path.resolve(fileURLToPath(import.meta.url), "../..");
const packageDir = process.env.QUORVEL_JS_PACKAGE ??
  path.join(process.env.QUORVEL_BUILD_ROOT ?? path.join(root, "build"), "js", "package");
const { negotiate, version } = await import(pathToFileURL(path.join(packageDir, "index.js")).href);
const require = createRequire(import.meta.url);
const Negotiator = require("negotiator");

const ENTITY = ["de-DE", "en-US", "en-GB", "fr-FR", "es-ES", "it-IT", "ja-JP", "pt-BR", "zh-CN",
  "zh-TW", "nl-NL", "ru-RU"];
const SITE = { available: ENTITY, prefer: ["en-US"] };
const GOAL = 0.5; // negotiate's time at most half negotiator's

const LANGUAGES = {
  de: ["DE", "AT", "CH", "LU"], en: ["US", "GB", "AU", "CA", "IN", "NZ", "IE", "ZA"],
  fr: ["FR", "CA", "BE", "CH"], es: ["ES", "MX", "AR", "419", "CO", "US"],
  it: ["IT", "CH"], pt: ["BR", "PT"], nl: ["NL", "BE"], sv: ["SE", "FI"],
  da: ["DK"], fi: ["FI"], nb: ["NO"], pl: ["PL"], cs: ["CZ"], ru: ["RU", "UA"],
  uk: ["UA"], tr: ["TR"], ar: ["SA", "EG", "AE"], he: ["IL"], ja: ["JP"],
  ko: ["KR"], zh: ["CN", "TW", "HK", "SG"], hi: ["IN"], th: ["TH"], vi: ["VN"],
  id: ["ID"], el: ["GR"], hu: ["HU"], ro: ["RO"],
};
const UNKNOWN = ["ga", "eo", "yo", "ha", "ig", "ku", "lo", "my", "ne", "si", "so", "am", "km", "mi",
  "haw", "tlh", "qaa", "bo", "ps", "ug"];
const SCRIPTS = ["Latn", "Cyrl", "Hant", "Hans", "Arab"];
const CODES = Object.keys(LANGUAGES).sort();

class HeaderMaker {
  constructor(seed) {
    this.state = seed >>> 0;
  }

  random() { // mulberry32
    let t = (this.state = (this.state + 0x6d2b79f5) >>> 0);
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  }

  int(low, high) { return low + Math.floor(this.random() * (high - low + 1)); }
  choice(list) { return list[Math.floor(this.random() * list.length)]; }
  language() { return this.choice(CODES); }
  locale(language) { return `${language}-${this.choice(LANGUAGES[language])}`; }
  weight(thousandths) {
    return thousandths >= 1000 ? "" : `;q=${(thousandths / 1000).toFixed(3).replace(/0+$/, "")}`;
  }

  chrome() { // de-DE,de;q=0.9,en-US;q=0.8,en;q=0.7
    const parts = [];
    let q = 1000;
    const pick = this.random() * 100;
    const count = pick < 35 ? 1 : pick < 75 ? 2 : pick < 92 ? 3 : 4;
    for (let i = 0; i < count; ++i) {
      const language = this.language();
      parts.push(this.locale(language) + this.weight(q), language + this.weight(q - 100));
      q -= 200;
    }
    if (this.random() < 0.3) parts.push("*;q=0.1");
    return parts.join(",");
  }

  firefox() { // fr-CH, fr;q=0.8, en-US;q=0.5, en;q=0.3
    const language = this.language();
    const parts = [this.locale(language), language + this.weight(this.choice([800, 900]))];
    for (let i = this.int(0, 2); i > 0; --i) {
      parts.push(this.locale(this.language()) + this.weight(this.int(3, 7) * 100));
    }
    parts.push("en-US;q=0.3", "en;q=0.2");
    return parts.join(",");
  }

  safari() { // en-GB,en;q=0.9 or de-de
    const language = this.language();
    if (this.random() < 0.3) return this.locale(language).toLowerCase();
    return `${this.locale(language)},${language};q=0.9`;
  }

  handwritten() { // scripts, refusals, "*", blanks and odd weights
    const first = this.language();
    const refused = this.language();
    const w = (q) => this.weight(q);
    const forms = [
      () => `${first}-${this.choice(SCRIPTS)}-${this.choice(LANGUAGES[first])}, ${first}${w(800)}, ` +
        `*${w(500)}, ${refused};q=0`,
      () => `*, ${this.locale(refused)};q=0, ${refused}${w(this.int(100, 500))}, zh-Hant${w(700)}`,
      () => `${this.locale(first)}${w(this.int(900, 1000))} , sr-Latn-RS${w(500)}, *;q=0, ` +
        `${this.locale(refused)}${w(this.int(1, 300))}`,
      () => `zh-Hans-CN, ${this.locale(first)}${w(this.int(600, 900))}, ${refused};q=0, ` +
        `*${w(this.int(10, 100))}`,
    ];
    return this.choice(forms)();
  }

  unknown() { // only languages the registry lacks
    const one = () => {
      const code = this.choice(UNKNOWN);
      return this.random() < 0.5 ? code : `${code}-${String.fromCharCode(65 + this.int(0, 25))}Q`;
    };
    const parts = [one()];
    for (let i = this.int(1, 5); i > 0; --i) parts.push(one() + this.weight(200 * i));
    return parts.join(",");
  }

  header() {
    const pick = this.random();
    if (pick < 0.4) return this.chrome();
    if (pick < 0.65) return this.firefox();
    if (pick < 0.75) return this.safari();
    if (pick < 0.9) return this.handwritten();
    return this.unknown();
  }
}

function distinctHeaders(count) {
  const maker = new HeaderMaker(22);
  const seen = new Set();
  while (seen.size < count) seen.add(maker.header());
  return [...seen];
}

function bestPass(run, passes) {
  run(); // warm-up: the JIT, the site's entity, negotiator's regular expressions
  let best = Infinity;
  for (let i = 0; i < passes; ++i) {
    const start = process.hrtime.bigint();
    run();
    best = Math.min(best, Number(process.hrtime.bigint() - start));
  }
  return best;
}

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const at = argv.indexOf(name);
  return at === -1 ? fallback : Number(argv[at + 1]);
};
const smoke = argv.includes("--smoke");
const count = option("--headers", smoke ? 2000 : 100000);
const passes = option("--passes", smoke ? 1 : 3);
const headers = distinctHeaders(count);
const bytes = headers.reduce((sum, header) => sum + header.length, 0);

let sink = 0; // every answer is used, so that no call is left out
const contestants = [
  ["quorvel: negotiate(header, site).tag", () => {
    for (const header of headers) sink += negotiate(header, SITE)?.tag.length ?? 0;
  }],
  ["negotiator: new Negotiator(request).language(available)", () => {
    for (const header of headers) {
      sink += new Negotiator({ headers: { "accept-language": header } }).language(ENTITY)?.length ?? 0;
    }
  }],
];
const times = contestants.map(([name, run]) => [name, bestPass(run, passes) / headers.length]);
const ours = times[0][1];
console.log(`js_bench: quorvel ${version}, node ${process.version}, ${headers.length} distinct ` +
  `headers of ${(bytes / headers.length).toFixed(0)} bytes on average, best of ${passes}` +
  `${smoke ? " (smoke run: no goal judged)" : ""}`);
console.log("\n| contestant | per header | quorvel's time, relative |\n|---|---:|---:|");
for (const [name, perHeader] of times) {
  console.log(`| ${name} | ${(perHeader / 1000).toFixed(2)} µs | ${(ours / perHeader).toFixed(3)} |`);
}

const REQUESTS = ["de-AT", "de-CH", "en-NZ", "en-IN", "fr-CA", "fr-BE", "es-MX", "es-419", "pt-PT",
  "it-CH", "nl-BE", "zh-Hant", "zh-Hant-HK", "zh-Hans-SG", "de,en-US;q=0.7,en;q=0.3"];
console.log("\n| request | negotiator | quorvel |\n|---|---|---|");
for (const request of REQUESTS) {
  const theirs = new Negotiator({ headers: { "accept-language": request } }).language(ENTITY);
  const answer = negotiate(request, SITE);
  console.log(`| ${request} | ${theirs ?? "-"} | ${answer ? `${answer.tag} (${answer.rule})` : "-"} |`);
}

const ratio = ours / times[1][1];
if (!smoke) {
  console.log(`\ngoal: negotiate at most ${GOAL} times negotiator's time: ${ratio.toFixed(3)}, ` +
    `${ratio <= GOAL ? "met" : "missed"}`);
  if (argv.includes("--check") && ratio > GOAL) process.exitCode = 1;
}
if (sink < 0) console.log(sink);
