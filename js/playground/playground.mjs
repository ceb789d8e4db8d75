// The playground's page: reads its fields, negotiates, shows the answer, and keeps the state
// in the URL's fragment. Everything typed reaches the page as text (textContent), never as
// markup.

import { negotiate, version } from "./quorvel/index.js";
import { DEFAULT_STATE, fragmentOf, headerFromLanguages, splitTags, stateOf } from "./state.mjs";

const field = (id) => document.getElementById(id);
const fields = {
  available: field("available"),
  prefer: field("prefer"),
  source: field("source"),
  header: field("header"),
};
const shown = { tag: field("tag"), rule: field("rule"), explanation: field("explanation") };
const problem = field("problem");

function browserHeader() {
  return headerFromLanguages(navigator.languages?.length ? navigator.languages : [navigator.language]);
}

function readFields() {
  return {
    available: fields.available.value,
    prefer: fields.prefer.value,
    source: fields.source.checked,
    header: fields.header.value,
  };
}

function writeFields(state) {
  fields.available.value = state.available;
  fields.prefer.value = state.prefer;
  fields.source.checked = state.source;
  fields.header.value = state.header ?? browserHeader();
}

// One site object a distinct site, so the package keeps one entity for it while one types
// the header.
let site = null;
let siteKey = "";
function siteOf(state) {
  const available = splitTags(state.available);
  const prefer = splitTags(state.prefer);
  const key = JSON.stringify([available, prefer, state.source]);
  if (key !== siteKey) {
    site = { available, prefer, source: state.source };
    siteKey = key;
  }
  return site;
}

function show(answer, error) {
  // A malformed header is answered by nothing, not by "no tag serves it".
  shown.tag.textContent = answer ? answer.tag : error === null ? "none" : "\u2014";
  shown.rule.textContent = answer ? answer.rule : "";
  shown.explanation.textContent = answer
    ? answer.explanation
    : error === null ? "No available tag serves this header." : "";
  problem.textContent = error ?? "";
  problem.hidden = error === null;
}

function update() {
  const state = readFields();
  history.replaceState(null, "", `#${fragmentOf(state)}`);
  let answer;
  try {
    answer = negotiate(state.header, siteOf(state));
  } catch (error) {
    show(null, error.message);
    return;
  }
  show(answer, null);
}

function load() {
  writeFields(stateOf(location.hash) ?? DEFAULT_STATE);
  update();
}

// Enter in a one-line field would submit the form; there is nothing to send.
field("case").addEventListener("submit", (event) => event.preventDefault());
for (const input of Object.values(fields)) input.addEventListener("input", update);
field("use-browser").addEventListener("click", () => {
  fields.header.value = browserHeader();
  update();
});
// A link pasted into the address bar of an open page changes only the fragment.
window.addEventListener("hashchange", () => {
  if (location.hash.slice(1) !== fragmentOf(readFields())) load();
});
field("version").textContent = version;
load();
