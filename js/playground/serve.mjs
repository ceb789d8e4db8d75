// Serves the playground on 127.0.0.1 with the built package beside it, as the page imports it
// (./quorvel/): browsers run no ES module from a file:// page.
//
//   node js/playground/serve.mjs --package DIR [--port N] [--host ADDRESS]
//
// DIR is the built package's directory (scripts/build-js); --port 0 takes a free port. The
// first line printed names the address.

import { createReadStream } from "node:fs";
import { stat } from "node:fs/promises";
import { createServer } from "node:http";
import { dirname, extname, join, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".json": "application/json; charset=utf-8",
  ".css": "text/css; charset=utf-8",
};

// Returns the file a request path names under one of the roots, or null: a path leaving its
// root, or one that is no file, is answered 404.
async function fileOf(roots, path) {
  let decoded;
  try {
    decoded = decodeURIComponent(path);
  } catch {
    return null;
  }
  if (decoded.includes("\0")) return null;
  for (const [prefix, root] of roots) {
    if (!decoded.startsWith(prefix)) continue;
    const file = resolve(root, "." + sep + decoded.slice(prefix.length));
    if (file !== root && !file.startsWith(root + sep)) return null;
    const found = await stat(file).catch(() => null);
    if (found?.isDirectory()) return fileOf(roots, path.replace(/\/?$/, "/index.html"));
    return found?.isFile() ? file : null;
  }
  return null;
}

export function servePlayground(packageDir) {
  const roots = [
    ["/quorvel/", resolve(packageDir)],
    ["/", dirname(fileURLToPath(import.meta.url))],
  ];
  return createServer(async (request, response) => {
    const path = new URL(request.url, "http://localhost").pathname;
    const file = request.method === "GET" || request.method === "HEAD" ? await fileOf(roots, path) : null;
    if (file === null) {
      response.writeHead(request.method === "GET" || request.method === "HEAD" ? 404 : 405, {
        "Content-Type": "text/plain; charset=utf-8",
      });
      response.end("not found\n");
      return;
    }
    response.writeHead(200, {
      "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
      "Cache-Control": "no-cache",
      "X-Content-Type-Options": "nosniff",
    });
    if (request.method === "HEAD") response.end();
    else createReadStream(file).pipe(response);
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const { values } = parseArgs({
    options: {
      package: { type: "string" },
      port: { type: "string", default: "8000" },
      host: { type: "string", default: "127.0.0.1" },
    },
  });
  const port = Number(values.port);
  if (values.package === undefined || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: node serve.mjs --package DIR [--port 0-65535] [--host ADDRESS]");
    process.exit(2);
  }
  const server = servePlayground(values.package).listen(port, values.host, () => {
    const { address, port: bound } = server.address();
    const host = address.includes(":") ? `[${address}]` : address;
    console.log(`playground on http://${host}:${bound}/`);
  });
  server.on("error", (error) => {
    console.error(`serve.mjs: ${error.message}`);
    process.exit(1);
  });
}
