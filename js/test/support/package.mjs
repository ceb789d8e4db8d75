// Where the tests find the package and the case files: the staged package of scripts/build-js
// (QUORVEL_JS_PACKAGE, default <build root>/js/package) and the checkout's tests/.
import path from "node:path";
import { fileURLToPath } from "node:url";

export const sourceDir =
  process.env.QUORVEL_SOURCE_DIR ?? path.resolve(fileURLToPath(import.meta.url), "../../../..");
export const buildRoot = process.env.QUORVEL_BUILD_ROOT ?? path.join(sourceDir, "build");
export const packageDir = process.env.QUORVEL_JS_PACKAGE ?? path.join(buildRoot, "js", "package");

export const quorvel = await import(path.join(packageDir, "index.js"));
