// The resolve cases of the quorvel tool's table (tests/tool/cases.txt), answered through the
// package: each case's requests or headers are put to the package, and the lines, JSON members
// and exit status the tool would print from the answers are compared with the case's, as the
// negotiation library's C++ test and the Python module's test of the same table do.
import assert from "node:assert/strict";
import { test } from "node:test";
import { optionValue, tagList, toolCases } from "./support/case_tables.mjs";
import { quorvel } from "./support/package.mjs";

const { negotiate, serveAnswer, requestForm, MalformedHeaderError } = quorvel;
const FLAGS = new Set(["--source", "--explain", "--json", "--strict", "--accept-language-lines"]);
const VALUES = new Set(["--available", "--prefer", "--accept-language", "--requests-from"]);

const jsonText = (value) => (value === null || value === undefined ? "null" : String(value));

// What `quorvel resolve` prints for a case, from the package's answers; null for a case this
// emulation cannot pose (another command, a usage error, an option it has no part in).
function posed(toolCase) {
  const args = toolCase.arguments;
  if (args.length === 0 || args[0] !== "resolve") return null;
  const options = {};
  const flags = new Set();
  const requests = [];
  for (let i = 1; i < args.length;) {
    const option = args[i].startsWith("--") ? args[i].split("=")[0] : "";
    if (VALUES.has(option)) {
      const [value, next] = optionValue(args, i);
      if (value === null) return null;
      options[option] = value;
      i = next;
    } else if (FLAGS.has(args[i])) {
      flags.add(args[i++]);
    } else if (args[i].startsWith("-")) {
      return null;
    } else {
      requests.push(args[i++]);
    }
  }
  const header = "--accept-language" in options;
  const lines = flags.has("--accept-language-lines");
  const stream = options["--requests-from"];
  if (toolCase.exit === 2 && !(header || lines)) return null; // a usage error, the tool's own
  if ((header || stream !== undefined) && requests.length > 0) return null;
  if ((flags.has("--strict") && !header) || (lines && stream === undefined)) return null;
  if (stream !== undefined && !(stream in toolCase.files)) return null;
  const available = tagList(options["--available"] ?? "", toolCase);
  if (available.length === 0) return null;
  // A site's tag holding a control byte is there for the tool's escaping of what it prints,
  // which is the tool's own: the package answers with the tags as written.
  if (available.some((tag) => /[\u0000-\u001f\u007f]/.test(tag))) return null;
  return { options, flags, requests };
}

function run(toolCase, { options, flags, requests }) {
  const site = {
    available: tagList(options["--available"], toolCase),
    prefer: tagList(options["--prefer"] ?? "", toolCase),
    source: flags.has("--source"),
    strict: flags.has("--strict"),
  };
  const printed = { exit: 0, lines: [], errors: [], json: {} };
  const explain = flags.has("--explain");

  const finish = (answer, at) => {
    if (answer === null) {
      printed.exit = Math.max(printed.exit, 1);
      printed.lines.push("");
      printed.json[`${at}answer`] = "null";
      return;
    }
    printed.lines.push(answer.tag + (explain ? `: ${answer.explanation}` : ""));
    printed.json[`${at}answer`] = answer.tag;
    if (!explain) return;
    printed.json[`${at}rule`] = answer.rule;
    printed.json[`${at}explanation`] = answer.explanation;
    if (answer.language !== null && answer.rule !== "wildcard" && answer.rule !== "header-ignored") {
      printed.json[`${at}language`] = answer.language;
    }
    if (answer.rule === "preference") {
      printed.json[`${at}preference`] = jsonText(answer.preference);
      printed.json[`${at}match`] = answer.language === null ? "exact" : "language";
    }
  };
  const request = (text, at) => {
    printed.json[`${at}request`] = text || "null";
    printed.json[`${at}registryForm`] = jsonText(requestForm(text, site));
    finish(serveAnswer(text, site), at);
  };
  const headerOf = (text, at, where = "") => {
    let answer;
    try {
      answer = negotiate(text, site);
    } catch (error) {
      if (!(error instanceof MalformedHeaderError)) throw error;
      printed.exit = 2;
      printed.errors.push(`quorvel: ${where}${error.message}`);
      printed.lines.push("");
      return;
    }
    if (answer !== null) {
      printed.json.acceptLanguage = `#${answer.ranges.length}`;
      answer.ranges.forEach(({ range, form }, i) => {
        printed.json[`acceptLanguage ${i} range`] = range;
        printed.json[`acceptLanguage ${i} registryForm`] = jsonText(form);
      });
      printed.json.refused = `#${answer.refused.length}`;
      answer.refused.forEach((tag, i) => { printed.json[`refused ${i}`] = tag; });
      printed.json.headerIgnored = String(answer.rule === "header-ignored");
      printed.json.results = "#1";
    }
    finish(answer, at);
  };

  const stream = options["--requests-from"];
  if (stream !== undefined) {
    let first = {};
    toolCase.files[stream].forEach((line, i) => {
      if (flags.has("--accept-language-lines")) headerOf(line, "", `${stream} line ${i + 1}: `);
      else request(line, "");
      if (i === 0) first = { ...printed.json };
    });
    printed.json = first;
  } else if ("--accept-language" in options) {
    headerOf(options["--accept-language"], "results 0 ");
  } else {
    const asked = requests.length > 0 ? requests : [""];
    asked.forEach((text, i) => request(text, `results ${i} `));
    printed.json.results = `#${asked.length}`;
  }
  // The tool lists the available tags with SOURCE among them when the site has source content.
  printed.json.available = `#${site.available.length +
    (site.source && !site.available.includes("SOURCE") ? 1 : 0)}`;
  return printed;
}

// CMake's regular expressions as far as the table uses them read as JavaScript's.
const pattern = (text) => new RegExp(text, "m");

function differences(toolCase, printed) {
  const found = [];
  const asJson = toolCase.arguments.includes("--json");
  if (printed.exit !== toolCase.exit) found.push(`exit ${printed.exit}, expected ${toolCase.exit}`);
  if (!asJson && toolCase.out.length > 0 &&
      JSON.stringify(printed.lines) !== JSON.stringify(toolCase.out)) {
    found.push(`output ${JSON.stringify(printed.lines)}, expected ${JSON.stringify(toolCase.out)}`);
  }
  const text = printed.lines.map((line) => `${line}\n`).join("");
  for (const match of toolCase.outMatch) {
    if (!asJson && !pattern(match).test(text)) found.push(`output ${text} does not match ${match}`);
  }
  for (const [path, value] of toolCase.json) {
    const got = printed.json[path];
    // A member the package has no part in (warnings, preferences, ...) is left to the tool.
    if (got !== undefined && got !== value) found.push(`JSON ${path} is "${got}", expected "${value}"`);
  }
  if (printed.exit === 2) {
    printed.errors.forEach((error, i) => {
      if (i < toolCase.err.length && !pattern(toolCase.err[i]).test(error)) {
        found.push(`error ${error} does not match ${toolCase.err[i]}`);
      }
    });
  }
  return found;
}

const POSED = toolCases().filter((c) => c.posable).map((c) => [c, posed(c)])
  .filter(([, how]) => how !== null);

test("the tool's resolve cases, answered by the package", async (t) => {
  // The README's own example is among them: the emulation still understands the table.
  assert.ok(POSED.some(([toolCase]) => toolCase.name === "overview_request_json"));
  for (const [toolCase, how] of POSED) {
    await t.test(toolCase.name, () => {
      assert.deepEqual(differences(toolCase, run(toolCase, how)), []);
    });
  }
});
