// What the playground keeps apart from the page: its state, the fragment of a link that holds
// it, and the header a browser would send for its languages.

// The case shown when a link names none: the README's site.
export const DEFAULT_STATE = Object.freeze({
  available: "de_DE, en_GB, en_US, fr_FR",
  prefer: "fr_FR",
  source: false,
  header: null,
});

// Returns the Accept-Language header for a list of languages, as Chromium writes it: the
// first without a weight, each next one a tenth lighter, down to 0.1.
export function headerFromLanguages(languages) {
  return Array.from(languages ?? [], (language, index) => {
    if (index === 0) return language;
    const weight = Math.max(1, 10 - index) / 10;
    return `${language};q=${weight.toFixed(1)}`;
  }).join(",");
}

// Returns the tags of a list typed with commas or blanks between them.
export function splitTags(text) {
  return text.split(/[\s,]+/).filter((tag) => tag !== "");
}

// Returns the fragment (without "#") that holds a state; URLSearchParams encodes every
// character a fragment cannot hold as it is.
export function fragmentOf(state) {
  const params = new URLSearchParams();
  params.set("available", state.available);
  params.set("prefer", state.prefer);
  if (state.source) params.set("source", "1");
  params.set("header", state.header);
  return params.toString();
}

// Returns the state a fragment holds (with or without "#"), or null when it holds none; a
// field it lacks keeps its default, and the header its absence (null).
export function stateOf(fragment) {
  const params = new URLSearchParams(fragment.replace(/^#/, ""));
  if (!["available", "prefer", "source", "header"].some((key) => params.has(key))) return null;
  return {
    available: params.get("available") ?? DEFAULT_STATE.available,
    prefer: params.get("prefer") ?? DEFAULT_STATE.prefer,
    source: params.get("source") === "1",
    header: params.get("header"),
  };
}
