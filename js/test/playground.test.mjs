// The playground page in headless Chromium, served on 127.0.0.1 with the built package: its
// answers are the package's in Node, typed into the page or read from a link's fragment, and
// it lays out at a phone's and a desktop's width. Screenshots go to the build root's
// playground/ folder. Without Chromium the test is skipped and says so.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { accessSync, constants, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { once } from "node:events";
import { delimiter, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";
import { buildRoot, packageDir, quorvel, sourceDir } from "./support/package.mjs";

const work = join(buildRoot, "playground");
const TIMEOUT_MS = 30_000;

function findChromium() {
  const named = process.env.QUORVEL_CHROMIUM ?? "chromium";
  const candidates = named.includes("/")
    ? [named]
    : (process.env.PATH ?? "").split(delimiter).map((dir) => join(dir, named));
  return candidates.find((file) => {
    try {
      accessSync(file, constants.X_OK);
      return true;
    } catch {
      return false;
    }
  });
}
const chromium = findChromium();

// Headless Chromium driven over --remote-debugging-pipe: JSON messages ending in NUL, read by
// the browser from descriptor 3 and written by it to descriptor 4.
class Browser {
  constructor(binary, profile, languages) {
    // Chromium's sandbox refuses to run as root; anyone else keeps it.
    const sandbox = process.getuid?.() === 0 ? ["--no-sandbox"] : [];
    this.process = spawn(
      binary,
      ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
       "--disable-background-networking", "--disable-component-update", "--disable-sync",
       "--hide-scrollbars", "--remote-debugging-pipe", `--user-data-dir=${profile}`,
       `--accept-lang=${languages}`, ...sandbox],
      { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] },
    );
    this.commands = this.process.stdio[3];
    this.pending = Buffer.alloc(0);
    this.waiting = new Map();
    this.events = [];
    this.nextId = 0;
    this.process.stdio[4].on("data", (chunk) => this.receive(chunk));
    this.process.on("exit", (code) => {
      for (const { reject } of this.waiting.values())
        reject(new Error(`chromium exited with ${code}`));
    });
  }

  receive(chunk) {
    this.pending = Buffer.concat([this.pending, chunk]);
    for (let end = this.pending.indexOf(0); end >= 0; end = this.pending.indexOf(0)) {
      const message = JSON.parse(this.pending.subarray(0, end).toString("utf8"));
      this.pending = this.pending.subarray(end + 1);
      const waiter = this.waiting.get(message.id);
      if (waiter === undefined) {
        this.events.push(message);
        continue;
      }
      this.waiting.delete(message.id);
      if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.resolve(message.result);
    }
  }

  call(method, params = {}, sessionId = this.session) {
    const id = ++this.nextId;
    const reply = new Promise((resolve, reject) => {
      this.waiting.set(id, { method, resolve, reject });
    });
    this.commands.write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
    const timeout = new Promise((_, reject) => {
      const timer = setTimeout(() => reject(new Error(`${method}: no answer in ${TIMEOUT_MS} ms`)), TIMEOUT_MS);
      reply.finally(() => clearTimeout(timer)).catch(() => {});
    });
    return Promise.race([reply, timeout]);
  }

  async open() {
    const { targetId } = await this.call("Target.createTarget", { url: "about:blank" }, undefined);
    ({ sessionId: this.session } = await this.call(
      "Target.attachToTarget", { targetId, flatten: true }, undefined));
    await this.call("Page.enable");
    await this.call("Runtime.enable");
    // A headless window may not have the focus that typing needs.
    await this.call("Emulation.setFocusEmulationEnabled", { enabled: true });
  }

  async evaluate(expression) {
    const { result, exceptionDetails } = await this.call("Runtime.evaluate", {
      expression, returnByValue: true, awaitPromise: true,
    });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  }

  async load(url, width) {
    await this.call("Emulation.setDeviceMetricsOverride", {
      width, height: 900, deviceScaleFactor: 1, mobile: width < 600,
    });
    // By way of a blank page, so that no answer of the page before is read as this one's.
    await this.call("Page.navigate", { url: "about:blank" });
    this.events = [];
    await this.call("Page.navigate", { url });
    await this.ready();
  }

  // Waits until the page has shown its first answer: its module ran.
  async ready() {
    const started = Date.now();
    while (!(await this.evaluate("(document.getElementById('tag')?.textContent ?? '') !== ''"))) {
      const errors = this.events.filter((event) => event.method === "Runtime.exceptionThrown");
      if (errors.length) throw new Error(`the page threw: ${JSON.stringify(errors[0].params.exceptionDetails)}`);
      assert.ok(Date.now() - started < TIMEOUT_MS, "the page showed no answer");
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  // Types text into a field one character at a time, as a person would, over what it held.
  async type(id, text) {
    const field = `document.getElementById(${JSON.stringify(id)})`;
    await this.evaluate(`${field}.focus(), ${field}.select()`);
    await this.call("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Backspace", code: "Backspace", windowsVirtualKeyCode: 8 });
    await this.call("Input.dispatchKeyEvent", { type: "keyUp", key: "Backspace", code: "Backspace", windowsVirtualKeyCode: 8 });
    for (const character of text) await this.call("Input.insertText", { text: character });
    assert.equal(await this.evaluate(`${field}.value`), text, `typed into ${id}`);
  }

  async shown() {
    return this.evaluate(`({
      tag: document.getElementById("tag").textContent,
      rule: document.getElementById("rule").textContent,
      explanation: document.getElementById("explanation").textContent,
      problem: document.getElementById("problem").hidden ? null : document.getElementById("problem").textContent,
      elementsInProblem: document.getElementById("problem").children.length,
      header: document.getElementById("header").value,
      fragment: location.hash,
    })`);
  }

  async screenshot(file) {
    const { data } = await this.call("Page.captureScreenshot", { format: "png", captureBeyondViewport: true });
    writeFileSync(file, Buffer.from(data, "base64"));
  }

  async close() {
    this.process.stdio[4].removeAllListeners("data");
    this.commands.write(`${JSON.stringify({ id: ++this.nextId, method: "Browser.close" })}\0`);
    const exited = once(this.process, "exit");
    const timer = setTimeout(() => this.process.kill("SIGKILL"), 10_000);
    await exited;
    clearTimeout(timer);
  }
}

const SITE = { available: ["de_DE", "en_GB", "en_US", "fr_FR"], prefer: ["fr_FR"], source: false };
// Headers typed into the page; each answer must be the package's in Node.
const TYPED = [
  { name: "the README's header", header: "de;q=0.5, ja, en-NZ;q=0.7", tag: "en_US" },
  { name: "a Swiss visitor refusing German", header: "de-CH;q=0, fr-CH", tag: "fr_FR" },
  { name: "markup in a malformed header stays text", header: "en, <img src=x onerror=alert(1)>#&%41", tag: null },
  { name: "a q-value above 1", header: "en;q=2", tag: null },
];

describe("the playground page", { skip: chromium ? false : "chromium not found on PATH (Debian: chromium; set QUORVEL_CHROMIUM)" }, () => {
  let server;
  let origin;
  let browser;
  let sentHeader;
  before(async () => {
    rmSync(work, { recursive: true, force: true });
    mkdirSync(work, { recursive: true });
    const { servePlayground } = await import(pathToFileURL(join(sourceDir, "js", "playground", "serve.mjs")).href);
    server = servePlayground(packageDir).listen(0, "127.0.0.1");
    server.on("request", (request) => {
      if (request.url === "/") sentHeader = request.headers["accept-language"];
    });
    await once(server, "listening");
    origin = `http://127.0.0.1:${server.address().port}`;
    browser = new Browser(chromium, join(work, "profile"), "de-AT,de,en-US,en");
    await browser.open();
  });
  after(async () => {
    await browser?.close();
    server?.close();
    rmSync(join(work, "profile"), { recursive: true, force: true });
  });

  test("typed headers get the package's answers, kept in the fragment", async () => {
    await browser.load(`${origin}/`, 1280);
    for (const row of TYPED) {
      await browser.type("header", row.header);
      const page = await browser.shown();
      let expected;
      try {
        const answer = quorvel.negotiate(row.header, SITE);
        expected = { tag: answer.tag, rule: answer.rule, explanation: answer.explanation, problem: null };
      } catch (error) {
        expected = { tag: "\u2014", rule: "", explanation: "", problem: error.message };
      }
      assert.equal(expected.problem === null ? expected.tag : null, row.tag, row.name);
      const { tag, rule, explanation, problem } = page;
      assert.deepEqual({ tag, rule, explanation, problem }, expected, row.name);
      assert.equal(page.elementsInProblem, 0, row.name);
      assert.equal(new URLSearchParams(page.fragment.slice(1)).get("header"), row.header, row.name);
      // The fragment, opened as a link, reproduces the case.
      await browser.load(`${origin}/${page.fragment}`, 1280);
      const again = await browser.shown();
      assert.deepEqual({ ...again, fragment: undefined }, { ...page, fragment: undefined }, `${row.name}, from its link`);
    }
  });

  test("a link's site and header are read on load; with no header, the browser's languages", async () => {
    const fragment = new URLSearchParams({ available: "de-DE es-419", prefer: "", source: "1", header: "ja, es-MX;q=0.5" });
    await browser.load(`${origin}/#${fragment}`, 1280);
    const first = (await browser.shown()).tag;
    assert.equal(first, quorvel.negotiate("ja, es-MX;q=0.5", { available: ["de-DE", "es-419"], prefer: [], source: true }).tag);
    // A site whose only tag is its own serves no other request.
    await browser.load(`${origin}/#${new URLSearchParams({ available: "es-419", prefer: "", header: "ja" })}`, 1280);
    const unserved = await browser.shown();
    assert.equal(quorvel.negotiate("ja", { available: ["es-419"] }), null);
    assert.deepEqual([unserved.tag, unserved.explanation, unserved.problem], ["none", "No available tag serves this header.", null]);
    await browser.load(`${origin}/`, 1280);
    const page = await browser.shown();
    // Weighted as the browser weighed the header it sent for the page itself.
    assert.equal(sentHeader, "de-AT,de;q=0.9,en-US;q=0.8,en;q=0.7");
    assert.equal(page.header, sentHeader);
    assert.equal(page.tag, "de_DE");
    // A link pasted over the open page changes only its fragment.
    await browser.evaluate(`location.hash = ${JSON.stringify(`#${fragment}`)}`);
    await browser.evaluate("new Promise((done) => setTimeout(done, 100))");
    assert.equal((await browser.shown()).header, "ja, es-MX;q=0.5");
    assert.equal((await browser.shown()).tag, first);
  });

  test("lays out at 390 and 1280 px, from nothing but its own origin", async () => {
    const site = { available: "de_DE, en_GB, en_US, fr_FR", prefer: "fr_FR" };
    // A header's error quotes it: a long range without a space must wrap, not widen the page.
    const views = [
      { name: "answer", header: "de;q=0.5, ja, en-NZ;q=0.7", tag: "en_US" },
      { name: "error", header: `en, ${"x".repeat(120)}-${"y".repeat(80)};q=0.5`, tag: "\u2014" },
    ];
    for (const width of [390, 1280]) {
      for (const view of views) {
        await browser.load(`${origin}/#${new URLSearchParams({ ...site, header: view.header })}`, width);
        const seen = await browser.evaluate(`({
          width: innerWidth, scrollWidth: document.documentElement.scrollWidth,
          unlabelled: [...document.querySelectorAll("input, textarea")].filter((e) => e.labels.length === 0).map((e) => e.id),
          foreign: performance.getEntriesByType("resource").map((e) => e.name).filter((n) => !n.startsWith(location.origin + "/")),
        })`);
        const name = `${width} px, ${view.name}`;
        assert.equal(seen.width, width, name);
        assert.ok(seen.scrollWidth <= width, `${name}: the page is ${seen.scrollWidth} px wide`);
        assert.deepEqual(seen.unlabelled, [], `${name}: fields without a label`);
        assert.deepEqual(seen.foreign, [], `${name}: resources from elsewhere`);
        assert.equal((await browser.shown()).tag, view.tag, name);
        await browser.screenshot(join(work, `playground-${width}px-${view.name}.png`));
      }
    }
  });
});
