// Serves the example site:
//
//   npm start                       # or: node server.mjs [--port N] [--host ADDRESS]
//   curl -i -H 'Accept-Language: de-AT,de;q=0.9' http://127.0.0.1:3000/
//
// --port 0 takes a free port; the first line printed names the address.

import { parseArgs } from "node:util";
import { createApp } from "./app.mjs";

const { values } = parseArgs({
  options: {
    port: { type: "string", default: "3000" },
    host: { type: "string", default: "127.0.0.1" },
  },
});
const port = Number(values.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`server.mjs: --port takes a number from 0 to 65535, not ${JSON.stringify(values.port)}`);
  process.exit(2);
}
const server = createApp().listen(port, values.host, () => {
  const { address, port: bound } = server.address();
  const host = address.includes(":") ? `[${address}]` : address;
  console.log(`listening on http://${host}:${bound}/`);
});
server.on("error", (error) => {
  console.error(`server.mjs: ${error.message}`);
  process.exit(1);
});
process.on("SIGTERM", () => server.close(() => process.exit(0)));
process.on("SIGINT", () => server.close(() => process.exit(0)));
