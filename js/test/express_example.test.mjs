// The Express example (examples/express) installed as a user installs it, started on 127.0.0.1
// and asked with the Accept-Language headers that browsers send, through fetch.
//
// The example's lock file takes Express from the npm registry (or npm's cache); without either
// the test is skipped and says so.

import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { cpSync, mkdirSync, rmSync, symlinkSync } from "node:fs";
import { once } from "node:events";
import { join, resolve } from "node:path";
import { get } from "node:http";
import { createInterface } from "node:readline";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";
import { buildRoot, packageDir, quorvel, sourceDir } from "./support/package.mjs";

const example = join(sourceDir, "examples", "express");
const TIMEOUT_MS = 30_000;
// npm's codes for a registry it cannot reach or cannot trust: no name, no route, no answer, or a
// certificate chain this machine does not know (an intercepting proxy's).
const NETWORK_ERRORS = new Set([
  "ENOTFOUND", "EAI_AGAIN", "ECONNREFUSED", "ECONNRESET", "ETIMEDOUT", "ENETUNREACH", "EHOSTUNREACH",
  "ENOTCACHED", "ERR_SOCKET_TIMEOUT", "SELF_SIGNED_CERT_IN_CHAIN", "UNABLE_TO_GET_ISSUER_CERT_LOCALLY",
  "UNABLE_TO_VERIFY_LEAF_SIGNATURE", "CERT_HAS_EXPIRED",
]);

// The example's package.json names the built package by its place in a checkout whose build
// root is build/: the copy keeps that place, pointing at wherever the package was built.
function installExample() {
  const work = join(buildRoot, "express-example");
  rmSync(work, { recursive: true, force: true });
  const copy = join(work, "examples", "express");
  mkdirSync(copy, { recursive: true });
  for (const file of ["package.json", "package-lock.json", "app.mjs", "middleware.mjs", "server.mjs"])
    cpSync(join(example, file), join(copy, file));
  mkdirSync(join(work, "build", "js"), { recursive: true });
  symlinkSync(resolve(packageDir), join(work, "build", "js", "package"), "dir");
  // One quick retry: without a registry, the skip should not wait out npm's default backoff.
  const npm = spawnSync("npm", ["ci", "--no-audit", "--no-fund", "--prefer-offline", "--fetch-retries=1",
    "--fetch-retry-mintimeout=1000", "--fetch-retry-maxtimeout=5000"], {
    cwd: copy,
    encoding: "utf8",
    timeout: 180_000,
  });
  if (npm.error || npm.status !== 0) {
    // npm 9 writes "npm ERR! ", later ones "npm error ".
    const errors = (npm.stderr ?? "").split("\n")
      .map((line) => line.match(/^npm (?:ERR!|error) (\S.*)$/)?.[1])
      .filter(Boolean);
    const why = npm.error?.message ?? errors.slice(0, 2).join(" / ");
    const code = errors.map((line) => line.match(/^code (\S+)/)?.[1]).find(Boolean);
    // Only a registry out of reach is a missing tool; a lock file npm refuses is a fault.
    if (npm.error || NETWORK_ERRORS.has(code))
      return { copy, skip: `Express could not be installed from the npm registry or cache: ${why}` };
    throw new Error(`npm ci failed in the Express example (${why}):\n${npm.stderr}`);
  }
  return { copy, skip: null };
}

const installed = installExample();

// Starts server.mjs on a free port and returns its address and process.
async function startServer(copy) {
  const server = spawn(process.execPath, ["server.mjs", "--port", "0"], {
    cwd: copy,
    stdio: ["ignore", "pipe", "inherit"],
  });
  const lines = createInterface({ input: server.stdout });
  const timer = setTimeout(() => server.kill(), TIMEOUT_MS);
  const [line] = await Promise.race([
    once(lines, "line"),
    once(server, "exit").then(([code]) => {
      throw new Error(`server.mjs exited with ${code} before listening`);
    }),
  ]);
  clearTimeout(timer);
  const match = /^listening on (http:\/\/127\.0\.0\.1:\d+\/)$/.exec(line);
  assert.ok(match, `server.mjs printed ${JSON.stringify(line)}`);
  return { url: match[1], server };
}

async function fetchWith(url, header) {
  const headers = header === undefined ? {} : { "Accept-Language": header };
  const response = await fetch(url, { headers, signal: AbortSignal.timeout(TIMEOUT_MS) });
  assert.equal(response.status, 200);
  return response;
}

// Headers as each browser writes them, with the language settings named.
const BROWSER_CASES = [
  { name: "Chrome, Austrian German", header: "de-AT,de;q=0.9,en-US;q=0.8,en;q=0.7", locale: "de_DE", language: "de-DE", rule: "language", greeting: "Guten Tag" },
  { name: "Firefox, French", header: "fr-FR,fr;q=0.8,en-US;q=0.5,en;q=0.3", locale: "fr_FR", language: "fr-FR", rule: "exact", greeting: "Bonjour" },
  { name: "Safari, British English", header: "en-GB,en;q=0.9", locale: "en_GB", language: "en-GB", rule: "exact", greeting: "Good day" },
  { name: "Chrome, Japanese then American English", header: "ja,en-US;q=0.9,en;q=0.8", locale: "en_US", language: "en-US", rule: "exact", greeting: "Hello" },
  { name: "Firefox, New Zealand English", header: "en-NZ,en;q=0.5", locale: "en_US", language: "en-US", rule: "language", greeting: "Hello" },
  { name: "Safari, Swiss French refusing German", header: "fr-CH, de;q=0", locale: "fr_FR", language: "fr-FR", rule: "language", greeting: "Bonjour" },
  // fetch itself sends "*" when a script names no language.
  { name: "fetch from a script", header: undefined, locale: "en_US", language: "en-US", rule: "wildcard", greeting: "Hello" },
];

describe("the Express example", { skip: installed.skip ?? false }, () => {
  let running;
  before(async () => {
    running = await startServer(installed.copy);
  });
  after(() => running?.server.kill());

  test("each browser's header sets req.locale, Vary and Content-Language", async () => {
    const { SITE } = await import(pathToFileURL(join(installed.copy, "app.mjs")).href);
    for (const row of BROWSER_CASES) {
      const page = await fetchWith(running.url, row.header);
      assert.equal(await page.text(), `${row.greeting} (${row.locale})\n`, row.name);
      assert.equal(page.headers.get("vary"), "Accept-Language", row.name);
      assert.equal(page.headers.get("content-language"), row.language, row.name);
      const answer = await (await fetchWith(`${running.url}answer`, row.header)).json();
      const direct = quorvel.negotiate(row.header ?? "*", SITE);
      assert.deepEqual(
        answer,
        { locale: row.locale, rule: row.rule, explanation: direct.explanation, malformed: null },
        row.name,
      );
    }
  });

  test("a request without the header gets the site's preference", async () => {
    const response = await new Promise((resolve, reject) => {
      const request = get(`${running.url}answer`, { timeout: TIMEOUT_MS }, resolve);
      request.on("error", reject).on("timeout", () => request.destroy(new Error("no answer")));
    });
    let body = "";
    for await (const chunk of response.setEncoding("utf8")) body += chunk;
    assert.equal(response.headers["content-language"], "en-US");
    assert.equal(response.headers.vary, "Accept-Language");
    assert.equal(JSON.parse(body).rule, "preference");
  });

  test("a malformed header gets the site's default and its message, escaped as JSON", async () => {
    for (const header of ["en;q=2", 'de, "<b>";q=0.5', "en-US;q=0.8;q=0.9"]) {
      const response = await fetchWith(`${running.url}answer`, header);
      assert.equal(response.headers.get("content-language"), "en-US", header);
      assert.equal(response.headers.get("vary"), "Accept-Language", header);
      const text = await response.text();
      assert.ok(!text.includes("<b>"), `${header}: ${text}`);
      const answer = JSON.parse(text);
      assert.equal(answer.locale, "en_US", header);
      assert.equal(answer.rule, "preference", header);
      assert.match(answer.malformed, /^malformed Accept-Language header/, header);
      assert.throws(() => quorvel.negotiate(header, { available: ["en_US"] }), {
        message: answer.malformed,
      });
    }
  });

  // Sites other than the example's, served by the same app in this process.
  const SITE_CASES = [
    { name: "the source content names no language", site: { available: ["de_DE"], source: true }, header: "ja", locale: "SOURCE", language: null },
    { name: "nothing serves the request", site: { available: ["es-419"] }, header: "ja", locale: null, language: null },
    { name: "a site's own tag is sent as it spells it", site: { available: ["es-419"] }, header: "es-419", locale: "es-419", language: "es-419" },
    { name: "a site's spelling is sent in registry form", site: { available: ["de_DE.UTF-8", "en_US"] }, header: "de-CH", locale: "de_DE.UTF-8", language: "de-DE" },
  ];

  test("Content-Language names only a language the answer is in; a broken site fails at the start", async () => {
    const { createApp } = await import(pathToFileURL(join(installed.copy, "app.mjs")).href);
    assert.throws(() => createApp({ available: ["de_DE", "de-DE"] }), /both mean the locale de_DE/);
    for (const row of SITE_CASES) {
      const server = createApp(row.site).listen(0, "127.0.0.1");
      await once(server, "listening");
      try {
        const response = await fetchWith(`http://127.0.0.1:${server.address().port}/answer`, row.header);
        assert.equal(response.headers.get("content-language"), row.language, row.name);
        assert.equal(response.headers.get("vary"), "Accept-Language", row.name);
        assert.equal((await response.json()).locale, row.locale, row.name);
      } finally {
        server.close();
      }
    }
  });
});
