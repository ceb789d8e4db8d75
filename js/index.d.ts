// Types of the quorvel package (index.js).

/** The rule that decided an answer: whose choice it was. */
export type Rule =
  | "exact"
  | "language"
  | "preference"
  | "wildcard"
  | "source"
  | "dominance"
  | "header-ignored";

/** A site: the tags its content is available in, in its own spelling, and its rules. */
export interface Site {
  /** Available tags (de_DE, de-DE, en_US.UTF-8, "SOURCE" ...). */
  readonly available: readonly string[];
  /** The site's preferences, read as requests are; those without a form are skipped. */
  readonly prefer?: readonly string[];
  /** Whether the site has source content ("SOURCE"). Default false. */
  readonly source?: boolean;
  /** A header that refuses every tag gets no answer (HTTP 406). Default false. */
  readonly strict?: boolean;
}

/** One range of a header as taken. */
export interface TakenRange {
  /** The range as written. */
  readonly range: string;
  /** Its q-value in thousandths: q=0.8 is 800, no q-value 1000. */
  readonly weight: number;
  /** The form it is taken in; null for "*" and for a range without one. */
  readonly form: string | null;
}

/** The answer to a negotiation or a request. */
export interface Answer {
  /** The serving tag as the site spells it ("SOURCE" for the source content). */
  readonly tag: string;
  /** Its registry form, "SOURCE", or the site's own tag when the registry lacks it. */
  readonly form: string;
  /** Whose choice decided. */
  readonly rule: Rule;
  /** For "wildcard" and "header-ignored": the site's rule that chose; else null. */
  readonly within: "preference" | "source" | "dominance" | null;
  /** The visitor's range that decided (from 1, heaviest first), or the place of "*"; else null. */
  readonly range: number | null;
  /** The site's preference that decided (from 1); else null. */
  readonly preference: number | null;
  /** The language through which the tag was reached; null when taken as named. */
  readonly language: string | null;
  /** One line of prose on why the tag was chosen. */
  readonly explanation: string;
  /** The available tags the header refuses, as the site spells them. */
  readonly refused: readonly string[];
  /** The ranges taken, heaviest first, equal weights in header order. */
  readonly ranges: readonly TakenRange[];
  toJSON(): object;
}

/** A header that breaks the Accept-Language grammar; the message names the element. */
export class MalformedHeaderError extends Error {
  name: "MalformedHeaderError";
}

/**
 * Negotiates an Accept-Language header (null or undefined: none, as a request's headers hold
 * it); null when nothing serves it.
 */
export function negotiate(header: string | null | undefined, site: Site): Answer | null;
/** Serves one request tag by the site's rules: the tag as the site spells it, or null. */
export function serve(request: string, site: Site): string | null;
/** Serves one request tag as serve does and returns the whole answer, or null. */
export function serveAnswer(request: string, site: Site): Answer | null;
/** The form the site takes a tag in as a request or preference, or null. */
export function requestForm(tag: string, site: Site): string | null;
/** The registry form of a loosely written tag ("EN-nz" gives "en_NZ"), or null. */
export function canonicalize(tag: string): string | null;

/** A registered language. */
export interface Language {
  /** Its global priority ordinal (smaller ranks first), or null. */
  readonly ordinal: number | null;
  /** Its priority list, most preferred tag first. */
  readonly priorityList: string[];
}

/** The registry's questions. Lookups are exact: case-sensitive, no canonicalization. */
export const registry: {
  /** Whether the tag is a registered locale (such as "en_US"). */
  isKnownLocale(tag: string): boolean;
  /** Whether the tag is a registered language (such as "en", "zh", "zh_CN"). */
  isKnownLanguage(tag: string): boolean;
  /** The language of a registered locale ("de" for "de_AT"), or null. */
  languageOfLocale(locale: string): string | null;
  /** The language a tag stands for: a locale's language, a language itself, or null. */
  languageOf(tag: string): string | null;
  /** A registered language's priority list, most preferred tag first, or null. */
  priorityList(language: string): string[] | null;
  /** The tag's global priority ordinal (smaller ranks first), or null. */
  priorityOrdinal(tag: string): number | null;
  /** Every registered language in the registry's key order (a new Map on each call). */
  languages(): Map<string, Language>;
};

/** "SOURCE", the tag that stands for a site's source content. */
export const SOURCE: string;
/** "DEFAULT", the key of the default entry of a normalized map. */
export const DEFAULT: string;
/** The libraries' version, such as "4.0.0". */
export const version: string;
