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

// Each line "EXPRESSION; // VALUE ..." of a README's JavaScript example becomes a check of the
// expression against the value: a string, the start of an array written with a closing "...]",
// or some members of an object written { name: "value", ... }.
function checked(example) {
  let checks = 0;
  const program = example.split("\n").map((line) => {
    const said = line.match(/^(.*?);\s+\/\/ ("[^"]*"|\[[^\]]*\]|\{[^}]*\})/);
    if (said === null) return line;
    ++checks;
    const [, code, value] = said;
    if (value.startsWith("{")) {
      const members = [...value.matchAll(/(\w+): ("[^"]*")/g)].map(([, name, text]) =>
        `${JSON.stringify(name)}: ${text}`);
      return `{ const value = ${code}; const expected = { ${members.join(", ")} };
        for (const name in expected) assert.equal(value[name], expected[name], name); }`;
    }
    if (value.endsWith(", ...]")) {
      const start = JSON.parse(value.replace(", ...]", "]"));
      return `assert.deepEqual((${code}).slice(0, ${start.length}), ${JSON.stringify(start)});`;
    }
    return `assert.deepEqual(${code}, ${value});`;
  }).join("\n").replace('from "quorvel"', `from ${JSON.stringify(
    pathToFileURL(path.join(packageDir, "index.js")).href)}`);
  return { checks, program: `import assert from "node:assert/strict";\n${program}` };
}

for (const readme of ["js/README.md", "README.md"]) {
  test(`the JavaScript example of ${readme} answers as its comments say`, async () => {
    const text = fs.readFileSync(path.join(sourceDir, readme), "utf8");
    const example = text.match(/```js\n(import [^\n]* from "quorvel";\n[\s\S]*?)```/)[1];
    const { checks, program } = checked(example);
    assert.ok(checks >= 3, "the example lost its answers");
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-readme-"));
    try {
      fs.writeFileSync(path.join(dir, "example.mjs"), program);
      await import(pathToFileURL(path.join(dir, "example.mjs")).href);
    } finally {
      fs.rmSync(dir, { recursive: true });
    }
  });
}
