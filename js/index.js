// quorvel: locale and language tags from the quorvel registry, and HTTP Accept-Language
// negotiation, answered by the C++ libraries built to WebAssembly (libquorvel-4-0 and
// libquorvel-negotiate), so that Node and a browser give the answers the quorvel tool gives.
//
// The module is instantiated by the top-level await below: every function is ready when the
// import resolves. Strings cross as UTF-8 (a lone surrogate becomes U+FFFD, as TextEncoder
// writes it); a site's entity is built once and kept in a small cache of recently used sites.
import { wasmBase64 } from "./quorvel-wasm.js";

// ---- The WebAssembly instance ----------------------------------------------------------------

function decodeBase64(text) {
  if (typeof Buffer === "function") return Buffer.from(text, "base64");
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

let heap8; // views of the instance's memory, made again whenever it grows
let heap32;
function viewMemory(memory) {
  heap8 = new Uint8Array(memory.buffer);
  heap32 = new Int32Array(memory.buffer);
}

const { instance } = await WebAssembly.instantiate(decodeBase64(wasmBase64), {
  env: {
    emscripten_notify_memory_growth() {
      viewMemory(instance.exports.memory);
    },
  },
  wasi_snapshot_preview1: {
    // Only an allocation that the heap cannot grow for ends here (the C++ is built without
    // exception catching); the instance's state is then unknown, so every later call fails.
    proc_exit(status) {
      broken = true;
      throw new WebAssembly.RuntimeError(
        `quorvel: the WebAssembly module stopped (status ${status}): out of memory`);
    },
  },
});
const w = instance.exports;
let broken = false;
viewMemory(w.memory);
w._initialize();

function checkUsable() {
  if (broken) throw new Error("quorvel: the WebAssembly module stopped earlier and cannot answer");
}

// ---- Text across the boundary ----------------------------------------------------------------

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// One input area, reused; inputs larger than it are copied into an allocation of their own that
// is freed after the call, so a 1 MiB header leaves no lasting trace in the heap.
const INPUT_KEPT = 64 * 1024;
let inputArea = w.malloc(4096);
let inputCapacity = 4096;
// Output area for text the library writes (explanations, registry answers).
const OUTPUT_SIZE = 4096;
const outputArea = w.malloc(OUTPUT_SIZE);
const ERROR_SIZE = 1024;
const errorArea = w.malloc(ERROR_SIZE);
const ANSWER_SIZE = 28; // quorvel_answer: 7 members of 4 bytes
const answerArea = w.malloc(ANSWER_SIZE);
const RANGE_SIZE = 16; // quorvel_range: 4 members of 4 bytes
const rangeArea = w.malloc(RANGE_SIZE);
const account = w.quorvel_negotiation_new();
if (!inputArea || !outputArea || !errorArea || !answerArea || !rangeArea || !account) {
  throw new Error("quorvel: no memory for the WebAssembly module's working areas");
}

// Writes a string as UTF-8 at a place returned by inputPlace; returns its length in bytes.
let inputPointer = 0;
let inputTemporary = 0;
function writeInput(text) {
  const length = text.length;
  if (length <= inputCapacity) {
    // ASCII, byte for byte; anything else goes through the encoder.
    let i = 0;
    const base = inputArea;
    for (; i < length; ++i) {
      const unit = text.charCodeAt(i);
      if (unit > 0x7f) break;
      heap8[base + i] = unit;
    }
    if (i === length) {
      inputPointer = base;
      return length;
    }
  }
  const most = length * 3;
  if (most <= inputCapacity) {
    inputPointer = inputArea;
  } else if (most <= INPUT_KEPT) {
    w.free(inputArea);
    inputArea = w.malloc(INPUT_KEPT);
    inputCapacity = INPUT_KEPT;
    if (!inputArea) throw new Error("quorvel: out of memory");
    inputPointer = inputArea;
  } else {
    inputTemporary = w.malloc(most);
    if (!inputTemporary) throw new Error("quorvel: out of memory");
    inputPointer = inputTemporary;
  }
  return encoder.encodeInto(text, heap8.subarray(inputPointer, inputPointer + most)).written;
}

function releaseInput() {
  if (inputTemporary) {
    w.free(inputTemporary);
    inputTemporary = 0;
  }
}

function decodeBytes(pointer, length) {
  let text = "";
  for (let i = 0; i < length; ++i) {
    const byte = heap8[pointer + i];
    if (byte > 0x7f) return decoder.decode(heap8.subarray(pointer, pointer + length));
    text += String.fromCharCode(byte);
  }
  return text;
}

function decodeTerminated(pointer) {
  let end = pointer;
  while (heap8[end] !== 0) ++end;
  return decodeBytes(pointer, end - pointer);
}

// Calls write(buffer, size), which returns the full length as snprintf does, and decodes what
// it wrote, asking again with a buffer of that length when the output area was too small.
function writtenText(write) {
  const length = write(outputArea, OUTPUT_SIZE);
  if (length < OUTPUT_SIZE) return decodeBytes(outputArea, length);
  const buffer = w.malloc(length + 1);
  if (!buffer) throw new Error("quorvel: out of memory");
  try {
    write(buffer, length + 1);
    return decodeBytes(buffer, length);
  } finally {
    w.free(buffer);
  }
}

// ---- Arguments ---------------------------------------------------------------------------------

function describe(value) {
  if (value === null) return "null";
  if (Array.isArray(value)) return "an array";
  const type = typeof value;
  if (type === "object") return "an object";
  return type === "undefined" ? "undefined" : `a ${type}`;
}

function requireString(value, what) {
  if (typeof value !== "string") {
    throw new TypeError(`${what} must be a string, not ${describe(value)}`);
  }
}

// A lone surrogate has no UTF-8 form; in a site's own tag it would come back as another tag.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

function tagList(value, what) {
  if (!Array.isArray(value)) {
    throw new TypeError(`${what} must be an array of strings, not ${describe(value)}`);
  }
  const tags = value.slice();
  tags.forEach((tag, i) => {
    requireString(tag, `${what}[${i}]`);
    if (tag.includes("\0")) throw new Error(`${what}[${i}] holds a NUL character`);
    if (LONE_SURROGATE.test(tag)) {
      throw new Error(`${what}[${i}] holds a lone surrogate, which has no UTF-8 form`);
    }
  });
  return tags;
}

const SITE_KEYS = new Set(["available", "prefer", "source", "strict"]);

function flag(site, name) {
  const value = site[name];
  if (value === undefined) return false;
  if (typeof value !== "boolean") {
    throw new TypeError(`site.${name} must be a boolean, not ${describe(value)}`);
  }
  return value;
}

// ---- Entities, built once per site -------------------------------------------------------------

// A site's entity with what the wrapper keeps of it. `entity` is 0 once it was evicted.
class SiteRecord {
  constructor(available, prefer, source, key) {
    this.available = available;
    this.prefer = prefer;
    this.source = source;
    this.key = key;
    this.entity = buildEntity(available, prefer, source);
    this.names = new Map(); // pointer into the entity or the registry names → string
  }

  name(pointer) {
    let text = this.names.get(pointer);
    if (text === undefined) {
      text = decodeTerminated(pointer);
      this.names.set(pointer, text);
    }
    return text;
  }
}

function buildEntity(available, prefer, source) {
  const tags = available.concat(prefer);
  const encoded = tags.map((tag) => encoder.encode(tag));
  const bytes = encoded.reduce((sum, tag) => sum + tag.length + 1, 0);
  const block = w.malloc(tags.length * 4 + bytes + 1);
  if (!block) throw new Error("quorvel: out of memory");
  try {
    let at = block + tags.length * 4;
    encoded.forEach((tag, i) => {
      heap32[(block >> 2) + i] = at;
      heap8.set(tag, at);
      heap8[at + tag.length] = 0;
      at += tag.length + 1;
    });
    const entity = w.quorvel_entity_new(block, available.length, block + available.length * 4,
      prefer.length, source ? 1 : 0, errorArea, ERROR_SIZE);
    if (!entity) throw new Error(decodeTerminated(errorArea));
    return entity;
  } finally {
    w.free(block);
  }
}

const CACHE_SIZE = 64;
const records = new Map(); // key → SiteRecord, least recently used first
// A site object seen before, with the values its record was made from.
const seen = new WeakMap();

function sameList(list, copy) {
  if (list.length !== copy.length) return false;
  for (let i = 0; i < copy.length; ++i) if (list[i] !== copy[i]) return false;
  return true;
}

// Returns the record of a site, and whether it is strict, in `siteStrict`.
let siteStrict = false;
function recordOf(site) {
  if (typeof site === "object" && site !== null) {
    const known = seen.get(site);
    if (known !== undefined && known.record.entity !== 0 && site.available === known.availableList &&
        site.prefer === known.preferList && site.source === known.sourceValue &&
        site.strict === known.strictValue && sameList(site.available, known.record.available) &&
        (site.prefer === undefined || sameList(site.prefer, known.record.prefer))) {
      siteStrict = known.strict;
      return known.record;
    }
  }
  if (typeof site !== "object" || site === null || Array.isArray(site)) {
    throw new TypeError(`site must be an object such as { available: ["en_US"] }, not ${
      describe(site)}`);
  }
  for (const name of Object.keys(site)) {
    if (!SITE_KEYS.has(name)) {
      throw new TypeError(`site has no option "${name}" (it takes available, prefer, source ` +
        "and strict)");
    }
  }
  const available = tagList(site.available, "site.available");
  const prefer = site.prefer === undefined ? [] : tagList(site.prefer, "site.prefer");
  const source = flag(site, "source");
  const strict = flag(site, "strict");
  const record = cachedRecord(available, prefer, source);
  seen.set(site, {
    record, strict, availableList: site.available, preferList: site.prefer,
    sourceValue: site.source, strictValue: site.strict,
  });
  siteStrict = strict;
  return record;
}

function cachedRecord(available, prefer, source) {
  const key = JSON.stringify([available, prefer, source]);
  let record = records.get(key);
  if (record !== undefined) {
    records.delete(key);
    records.set(key, record);
    return record;
  }
  checkUsable();
  record = new SiteRecord(available, prefer, source, key);
  records.set(key, record);
  if (records.size > CACHE_SIZE) {
    const [oldestKey, oldest] = records.entries().next().value;
    records.delete(oldestKey);
    w.quorvel_entity_free(oldest.entity);
    oldest.entity = 0;
  }
  return record;
}

// Runs use(entity) on the record's entity, or on one built again for the call when the cache
// let it go.
function withEntity(record, use) {
  if (record.entity !== 0) return use(record.entity);
  const entity = buildEntity(record.available, record.prefer, record.source);
  try {
    return use(entity);
  } finally {
    w.quorvel_entity_free(entity);
  }
}

// ---- Answers -----------------------------------------------------------------------------------

const RULES = [];
for (let rule = 0; rule <= 7; ++rule) RULES.push(decodeTerminated(w.quorvel_rule_name(rule)));
const RULE_WILDCARD = 4;
const RULE_HEADER_IGNORED = 7;
const ANSWERED = 0;
const NO_ANSWER = 1;
const MALFORMED = 2;
const NO_MEMORY = 4;

/** A header that breaks the Accept-Language grammar; the message names the element. */
export class MalformedHeaderError extends Error {
  constructor(message) {
    super(message);
    this.name = "MalformedHeaderError";
  }
}

function failure(status) {
  if (status === NO_MEMORY) return new Error("quorvel: out of memory");
  return new Error(`quorvel: the negotiation library refused the call (status ${status})`);
}

// The details of an answer (explanation, ranges, refused tags) are read on first use, from the
// negotiation made again: the library keeps no answer, and most callers want only the tag.
class Answer {
  #record;
  #input;
  #strict;
  #isHeader;
  #details;

  constructor(record, input, strict, isHeader) {
    const a = answerArea >> 2;
    this.tag = record.name(heap32[a]);
    this.form = record.name(heap32[a + 1]);
    const rule = heap32[a + 2];
    this.rule = RULES[rule];
    const within = heap32[a + 3];
    this.within = (rule === RULE_WILDCARD || rule === RULE_HEADER_IGNORED) && within !== 0
      ? RULES[within] : null;
    this.range = heap32[a + 4] || null;
    this.preference = heap32[a + 5] || null;
    this.language = heap32[a + 6] ? record.name(heap32[a + 6]) : null;
    this.#record = record;
    this.#input = input;
    this.#strict = strict;
    this.#isHeader = isHeader;
  }

  /** One line of prose on why this tag was chosen. */
  get explanation() {
    return this.#read().explanation;
  }

  /** The available tags the header refuses (q=0), as the site spells them. */
  get refused() {
    return this.#read().refused;
  }

  /** The ranges taken, heaviest first: { range, weight (thousandths), form (or null) }. */
  get ranges() {
    return this.#read().ranges;
  }

  toJSON() {
    const { tag, form, rule, within, range, preference, language } = this;
    return { tag, form, rule, within, range, preference, language, ...this.#read() };
  }

  #read() {
    if (this.#details === undefined) {
      this.#details = withEntity(this.#record, (entity) => {
        const length = writeInput(this.#input);
        try {
          const status = this.#isHeader
            ? w.quorvel_negotiate_detailed(entity, inputPointer, length, this.#strict ? 1 : 0,
              account, errorArea, ERROR_SIZE)
            : w.quorvel_serve_detailed(entity, inputPointer, length, account);
          if (status !== ANSWERED) throw failure(status);
          return details(this.#record);
        } finally {
          releaseInput();
        }
      });
    }
    return this.#details;
  }
}

function details(record) {
  const explanation = writtenText((buffer, size) =>
    w.quorvel_negotiation_explain(account, buffer, size));
  const refused = [];
  const refusedCount = w.quorvel_negotiation_refused_count(account);
  for (let i = 0; i < refusedCount; ++i) {
    refused.push(record.name(w.quorvel_negotiation_refused(account, i)));
  }
  const ranges = [];
  const rangeCount = w.quorvel_negotiation_range_count(account);
  for (let i = 0; i < rangeCount; ++i) {
    w.quorvel_negotiation_range(account, i, rangeArea);
    const r = rangeArea >> 2;
    ranges.push({
      range: decodeBytes(heap32[r], heap32[r + 1]),
      weight: heap32[r + 2],
      form: heap32[r + 3] ? record.name(heap32[r + 3]) : null,
    });
  }
  return { explanation, refused, ranges };
}

// ---- Negotiation -------------------------------------------------------------------------------

/**
 * Negotiates an Accept-Language header (null or undefined: no header) for a site and returns
 * the answer, or null when nothing serves it. Throws MalformedHeaderError for a malformed header.
 */
export function negotiate(header, site) {
  // undefined too: it is what Node's request headers hold for a header the visitor did not send.
  if (header === null || header === undefined) header = "";
  else requireString(header, "negotiate: header");
  const record = recordOf(site);
  const strict = siteStrict;
  checkUsable();
  const length = writeInput(header);
  let status;
  try {
    status = w.quorvel_negotiate_detailed(record.entity, inputPointer, length, strict ? 1 : 0,
      account, errorArea, ERROR_SIZE);
  } finally {
    releaseInput();
  }
  if (status === ANSWERED) {
    w.quorvel_negotiation_answer(account, answerArea);
    return new Answer(record, header, strict, true);
  }
  if (status === NO_ANSWER) return null;
  if (status === MALFORMED) throw new MalformedHeaderError(decodeTerminated(errorArea));
  throw failure(status);
}

function serveInto(request, site, what) {
  requireString(request, what);
  const record = recordOf(site);
  checkUsable();
  const length = writeInput(request);
  let status;
  try {
    status = w.quorvel_serve(record.entity, inputPointer, length, answerArea);
  } finally {
    releaseInput();
  }
  if (status === NO_ANSWER) return null;
  if (status !== ANSWERED) throw failure(status);
  return record;
}

/** Serves one request tag (EN-nz, en_US.UTF-8, "SOURCE") by the site's rules: the tag or null. */
export function serve(request, site) {
  const record = serveInto(request, site, "serve: request");
  return record === null ? null : record.name(heap32[answerArea >> 2]);
}

/** Serves one request tag as serve does and returns the whole answer, or null. */
export function serveAnswer(request, site) {
  const record = serveInto(request, site, "serveAnswer: request");
  return record === null ? null : new Answer(record, request, false, false);
}

/** Returns the form the site takes a tag in as a request or preference, or null. */
export function requestForm(tag, site) {
  requireString(tag, "requestForm: tag");
  const record = recordOf(site);
  checkUsable();
  return withEntity(record, (entity) => {
    const length = writeInput(tag);
    try {
      // The input stays in place while the output is written, so it is written once more if
      // the output area was too small.
      const form = writtenText((buffer, size) =>
        w.quorvel_request_form(entity, inputPointer, length, buffer, size));
      return form === "" ? null : form;
    } finally {
      releaseInput();
    }
  });
}

// ---- The registry ------------------------------------------------------------------------------

function ask(tag, what, question) {
  requireString(tag, what);
  checkUsable();
  const length = writeInput(tag);
  try {
    return question(inputPointer, length);
  } finally {
    releaseInput();
  }
}

function askText(tag, what, question) {
  const text = ask(tag, what, (pointer, length) =>
    writtenText((buffer, size) => question(pointer, length, buffer, size)));
  return text === "" ? null : text;
}

/** Returns the registry form of a loosely written tag ("EN-nz" gives "en_NZ"), or null. */
export function canonicalize(tag) {
  return askText(tag, "canonicalize: tag", w.quorvel_js_canonicalize);
}

function priorityList(language) {
  const joined = ask(language, "registry.priorityList: language", (pointer, length) => {
    const size = w.quorvel_js_priority_list(pointer, length, outputArea, OUTPUT_SIZE);
    if (size < 0) return null;
    return writtenText((buffer, room) => w.quorvel_js_priority_list(pointer, length, buffer, room));
  });
  if (joined === null) return null;
  return joined === "" ? [] : joined.slice(0, -1).split(",");
}

function priorityOrdinal(tag) {
  return ask(tag, "registry.priorityOrdinal: tag", (pointer, length) =>
    w.quorvel_js_priority_ordinal(pointer, length, outputArea) ? heap32[outputArea >> 2] : null);
}

// Every registered language. The queries answer about single tags, so every code of two and
// three letters is asked about, and each language found leads on to the languages of its
// priority list and of its locales (zh_CN, zh_TW are languages written like locales).
let walked = null;
function walkLanguages() {
  const found = new Set();
  const unexplored = [];
  const visit = (tag) => {
    if (tag !== null && !found.has(tag) && registry.isKnownLanguage(tag)) {
      found.add(tag);
      unexplored.push(tag);
    }
  };
  const letters = "abcdefghijklmnopqrstuvwxyz";
  for (const a of letters) {
    for (const b of letters) {
      visit(a + b);
      for (const c of letters) visit(a + b + c);
    }
  }
  while (unexplored.length > 0) {
    for (const tag of priorityList(unexplored.pop()) ?? []) {
      visit(tag);
      visit(registry.languageOfLocale(tag));
    }
  }
  // Key order: by bytes, as the registry orders its keys (all ASCII).
  return [...found].sort((x, y) => (x < y ? -1 : x > y ? 1 : 0)).map((name) => Object.freeze({
    name, ordinal: priorityOrdinal(name), priorityList: Object.freeze(priorityList(name)),
  }));
}

/** The registry's questions. Lookups are exact: case-sensitive, no canonicalization. */
export const registry = Object.freeze({
  /** Returns whether the tag is a registered locale (such as "en_US"). */
  isKnownLocale(tag) {
    return ask(tag, "registry.isKnownLocale: tag", w.quorvel_js_is_known_locale) === 1;
  },
  /** Returns whether the tag is a registered language (such as "en", "zh", "zh_CN"). */
  isKnownLanguage(tag) {
    return ask(tag, "registry.isKnownLanguage: tag", w.quorvel_js_is_known_language) === 1;
  },
  /** Returns the language of a registered locale ("de" for "de_AT"), or null. */
  languageOfLocale(locale) {
    return askText(locale, "registry.languageOfLocale: locale", w.quorvel_js_language_of_locale);
  },
  /** Returns the language a tag stands for (a locale's, or a language itself), or null. */
  languageOf(tag) {
    return askText(tag, "registry.languageOf: tag", w.quorvel_js_language_of);
  },
  /** Returns a registered language's priority list, most preferred tag first, or null. */
  priorityList,
  /** Returns the tag's global priority ordinal (smaller ranks first), or null. */
  priorityOrdinal,
  /**
   * Returns every registered language in the registry's key order, each with its ordinal (or
   * null) and priority list, as a new Map on each call.
   */
  languages() {
    checkUsable();
    walked ??= walkLanguages();
    return new Map(walked.map((language) => [language.name, {
      ordinal: language.ordinal, priorityList: [...language.priorityList],
    }]));
  },
});

/** "SOURCE", the tag that stands for a site's source content. */
export const SOURCE = writtenText((buffer, size) => w.quorvel_js_source(buffer, size));
/** "DEFAULT", the key of the default entry of a normalized map. */
export const DEFAULT = writtenText((buffer, size) => w.quorvel_js_default(buffer, size));
/** The libraries' version, such as "4.0.0". */
export const version = decodeTerminated(w.quorvel_negotiate_version());
