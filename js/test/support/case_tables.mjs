// Readers of the case tables the C++, tool and Python tests read, so that these tests read the
// same files: tests/support/accept_language_cases.txt and tests/tool/cases.txt.
import fs from "node:fs";
import path from "node:path";
import { sourceDir } from "./package.mjs";

export const ACCEPT_LANGUAGE_CASES = path.join(sourceDir, "tests/support/accept_language_cases.txt");
export const TOOL_CASES = path.join(sourceDir, "tests/tool/cases.txt");

// The number of fields after the kind, for every kind the file's header describes.
const FIELDS = { parse: 3, malformed: 3, rank: 3, form: 2, negotiate: 9, serve: 8, "entity-error": 3 };

const strictUtf8 = new TextDecoder("utf-8", { fatal: true });

// A field as bytes: \t, \n, \\ and \xHH unescaped.
function unescaped(text) {
  const raw = Buffer.from(text, "utf8");
  const out = [];
  for (let i = 0; i < raw.length; ++i) {
    if (raw[i] !== 0x5c || i + 1 === raw.length) {
      out.push(raw[i]);
      continue;
    }
    const code = String.fromCharCode(raw[i + 1]);
    if (code === "t") out.push(9);
    else if (code === "n") out.push(10);
    else if (code === "x" && i + 3 < raw.length) {
      out.push(parseInt(raw.subarray(i + 2, i + 4).toString(), 16));
      i += 2;
    } else out.push(raw[i + 1]);
    ++i;
  }
  return Uint8Array.from(out);
}

export class CaseLine {
  constructor(number, kind, fields) {
    this.number = number;
    this.kind = kind;
    this.fields = fields; // bytes
  }

  get name() {
    return `line ${this.number}: ${this.kind} ${this.text(0)}`;
  }

  // The field as a JavaScript string, or null when its bytes are no UTF-8 (a string cannot
  // hold them, so the case cannot be put through this package).
  text(index) {
    try {
      return strictUtf8.decode(this.fields[index]);
    } catch {
      return null;
    }
  }

  // Whether every field is UTF-8, which a JavaScript string can carry.
  get posable() {
    return this.fields.every((_, i) => this.text(i) !== null);
  }

  tags(index) {
    const value = this.text(index);
    return value === "-" ? [] : value.split(",");
  }
}

let lines;
function allLines() {
  if (lines) return lines;
  lines = [];
  fs.readFileSync(ACCEPT_LANGUAGE_CASES, "utf8").split("\n").forEach((text, i) => {
    if (text === "" || text.startsWith("#")) return;
    const [kind, ...parts] = text.split("\t");
    if (!(kind in FIELDS)) {
      throw new Error(`${ACCEPT_LANGUAGE_CASES} line ${i + 1}: unknown kind "${kind}"`);
    }
    if (parts.length !== FIELDS[kind]) {
      throw new Error(`${ACCEPT_LANGUAGE_CASES} line ${i + 1}: ${parts.length} fields after ` +
        `"${kind}", expected ${FIELDS[kind]}`);
    }
    lines.push(new CaseLine(i + 1, kind, parts.map(unescaped)));
  });
  return lines;
}

// The lines of one kind; a kind without a line is an error, as in the other readers.
export function acceptLanguageCases(kind) {
  const found = allLines().filter((line) => line.kind === kind);
  if (found.length === 0) throw new Error(`${ACCEPT_LANGUAGE_CASES} has no "${kind}" case`);
  return found;
}

// Splits a command line as a POSIX shell does, without expansions: blanks separate words,
// quotes and backslashes quote.
export function shellWords(line) {
  const words = [];
  let word = null;
  for (let i = 0; i < line.length; ++i) {
    const c = line[i];
    if (c === " " || c === "\t") {
      if (word !== null) words.push(word);
      word = null;
    } else if (c === "'") {
      const end = line.indexOf("'", i + 1);
      if (end < 0) throw new Error(`unclosed quote in ${line}`);
      word = (word ?? "") + line.slice(i + 1, end);
      i = end;
    } else if (c === '"') {
      word ??= "";
      for (++i; i < line.length && line[i] !== '"'; ++i) {
        if (line[i] === "\\" && '"\\$`'.includes(line[i + 1])) ++i;
        word += line[i];
      }
      if (i >= line.length) throw new Error(`unclosed quote in ${line}`);
    } else if (c === "\\") {
      word = (word ?? "") + (line[++i] ?? "");
    } else {
      word = (word ?? "") + c;
    }
  }
  if (word !== null) words.push(word);
  return words;
}

// The cases of the tool's table (its format is described at the top of the file). A case that
// uses a line this reader has no part in (big files, huge arguments, output sent elsewhere) is
// not posable.
export function toolCases() {
  const cases = [];
  for (let line of fs.readFileSync(TOOL_CASES, "utf8").split("\n")) {
    line = line.replace(/\r$/, "");
    // Bytes that are no UTF-8 cannot cross as a JavaScript string.
    if (line.includes("\uFFFD") && cases.length > 0) cases[cases.length - 1].posable = false;
    if (line.startsWith("case ")) {
      cases.push({ name: shellWords(line.slice(5))[0], arguments: [], exit: 0, out: [],
        outMatch: [], json: [], err: [], files: {}, posable: true });
      continue;
    }
    if (cases.length === 0 || line.length < 3 || !line.startsWith("  ")) continue;
    const current = cases[cases.length - 1];
    const body = line.slice(2);
    const space = body.indexOf(" ");
    const key = space < 0 ? body : body.slice(0, space);
    const rest = space < 0 ? "" : body.slice(space + 1);
    if (key === "run") current.arguments = shellWords(rest);
    else if (key === "empty-arg") current.arguments.push("");
    else if (key === "exit") current.exit = Number(rest);
    else if (key === "out") current.out.push(rest);
    else if (key === "out-match") current.outMatch.push(rest);
    else if (key === "json") {
      const at = rest.indexOf(" = ");
      current.json.push([rest.slice(0, at), rest.slice(at + 3)]);
    } else if (key === "err") current.err.push(rest);
    else if (key === "file") {
      const at = rest.indexOf(" ");
      (current.files[rest.slice(0, at)] ??= []).push(rest.slice(at + 1));
    } else current.posable = false;
  }
  return cases;
}

// A TAGS value of the tool: a list separated by commas or blanks, or @FILE.
export function tagList(value, toolCase) {
  if (value.startsWith("@")) value = (toolCase.files[value.slice(1)] ?? []).join("\n");
  return value.split(/[ ,\t\n\r]+/).filter(Boolean);
}

// The value of the option at `index` (--name=value or --name value) and the next index; null
// for a value option followed by another option, a usage error.
export function optionValue(args, index) {
  const option = args[index];
  if (option.startsWith("--") && option.includes("=")) {
    return [option.slice(option.indexOf("=") + 1), index + 1];
  }
  if (index + 1 >= args.length) return ["", index + 1];
  if (args[index + 1].startsWith("--")) return [null, index + 1];
  return [args[index + 1], index + 2];
}
