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
