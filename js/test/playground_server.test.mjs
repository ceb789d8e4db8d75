// The playground's static server: the page and the package beside it, and nothing outside
// either, whatever path a request names.

import assert from "node:assert/strict";
import { once } from "node:events";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { servePlayground } from "../playground/serve.mjs";

let server;
let port;
let packageDir;
before(async () => {
  packageDir = mkdtempSync(join(tmpdir(), "quorvel-playground-"));
  writeFileSync(join(packageDir, "index.js"), "export const version = 'test';\n");
  server = servePlayground(packageDir).listen(0, "127.0.0.1");
  await once(server, "listening");
  port = server.address().port;
});
after(() => {
  server.close();
  rmSync(packageDir, { recursive: true, force: true });
});

// Sends the path exactly as written (no client-side normalizing of "..").
function ask(method, path) {
  return new Promise((resolve, reject) => {
    const sent = request({ host: "127.0.0.1", port, method, path }, (response) => {
      response.resume();
      response.on("end", () => resolve(response));
    });
    sent.on("error", reject);
    sent.end();
  });
}

test("serves the page and the package, and refuses every other path", async () => {
  const cases = [
    { method: "GET", path: "/", status: 200, type: "text/html; charset=utf-8" },
    { method: "GET", path: "/state.mjs", status: 200, type: "text/javascript; charset=utf-8" },
    { method: "GET", path: "/quorvel/index.js", status: 200, type: "text/javascript; charset=utf-8" },
    { method: "HEAD", path: "/quorvel/index.js", status: 200, type: "text/javascript; charset=utf-8" },
    { method: "GET", path: "/quorvel/../../../../etc/passwd", status: 404 },
    { method: "GET", path: "/quorvel/..%2f..%2f..%2f..%2fetc%2fpasswd", status: 404 },
    { method: "GET", path: "/..%2f..%2fREADME.md", status: 404 },
    { method: "GET", path: "/quorvel/index.js%00.html", status: 404 },
    { method: "GET", path: "/%E0%A4%A", status: 404 },
    { method: "GET", path: "/missing.html", status: 404 },
    { method: "POST", path: "/", status: 405 },
  ];
  for (const row of cases) {
    const response = await ask(row.method, row.path);
    const name = `${row.method} ${row.path}`;
    assert.equal(response.statusCode, row.status, name);
    if (row.type) assert.equal(response.headers["content-type"], row.type, name);
  }
});
