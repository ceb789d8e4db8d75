// The packed tarball installs offline into an empty directory and answers the README's example
// there, and the README's examples hold for the package under test.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";
import { buildRoot, packageDir, sourceDir } from "./support/package.mjs";

const tarball = process.env.QUORVEL_JS_TARBALL ?? path.join(buildRoot, "js", "quorvel-4.0.0.tgz");

function npmAvailable() {
  try {
    execFileSync("npm", ["--version"], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

test("the tarball installs offline into an empty directory and answers there", {
  skip: npmAvailable() ? false : "npm is not installed",
}, (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-install-"));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  execFileSync("npm", ["install", "--offline", "--no-audit", "--no-fund", "--ignore-scripts",
    tarball], { cwd: dir, stdio: "pipe", env: { ...process.env, npm_config_cache: path.join(dir, ".npm") } });
  const installed = path.join(dir, "node_modules", "quorvel");
  assert.deepEqual(fs.readdirSync(installed).sort(),
    ["LICENSE", "README.md", "index.d.ts", "index.js", "package.json", "quorvel-wasm.js"]);
  // A program of the user's, importing the package by its name.
  fs.writeFileSync(path.join(dir, "main.mjs"), `
    import { canonicalize, negotiate, serve, version } from "quorvel";
    const site = { available: ["de_DE", "en_GB", "en_US", "fr_FR"], prefer: ["fr_FR"], source: false };
    const answer = negotiate("de;q=0.5, ja, en-NZ;q=0.7", site);
    console.log([canonicalize("EN-nz"), answer.tag, answer.rule, serve("EN-nz", site), version].join(" "));
  `);
  const printed = execFileSync(process.execPath, ["main.mjs"], { cwd: dir, encoding: "utf8" });
  assert.equal(printed.trim(), "en_NZ en_US language en_US 4.0.0");
});

test("the example of the package's README answers as its comments say", async () => {
  const readme = fs.readFileSync(path.join(sourceDir, "js", "README.md"), "utf8");
  const example = readme.match(/```js\n([\s\S]*?)```/)[1];
  // Each line "EXPRESSION; // VALUE ..." becomes a check of the expression against the value:
  // a string, or the start of an array written with a closing "...]".
  let checks = 0;
  const program = example.split("\n").map((line) => {
    const said = line.match(/^(.*?);\s+\/\/ ("[^"]*"|\[[^\]]*\])/);
    if (said === null) return line;
    ++checks;
    const [, code, value] = said;
    if (value.endsWith(", ...]")) {
      const start = JSON.parse(value.replace(", ...]", "]"));
      return `assert.deepEqual((${code}).slice(0, ${start.length}), ${JSON.stringify(start)});`;
    }
    return `assert.deepEqual(${code}, ${value});`;
  }).join("\n").replace('from "quorvel"', `from ${JSON.stringify(
    pathToFileURL(path.join(packageDir, "index.js")).href)}`);
  assert.ok(checks >= 4, "the README's example lost its answers");
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-readme-")), "example.mjs");
  fs.writeFileSync(file, `import assert from "node:assert/strict";\n${program}`);
  try {
    await import(pathToFileURL(file).href);
  } finally {
    fs.rmSync(path.dirname(file), { recursive: true });
  }
});
