// A site in four languages that greets each visitor in the one quorvel negotiates.
// GET / answers with the greeting, GET /answer with what was negotiated, as JSON.

import express from "express";
import { localeMiddleware } from "./middleware.mjs";

export const SITE = { available: ["de_DE", "en_GB", "en_US", "fr_FR"], prefer: ["en_US"] };
const GREETINGS = { de_DE: "Guten Tag", en_GB: "Good day", en_US: "Hello", fr_FR: "Bonjour" };

export function createApp(site = SITE) {
  const app = express();
  app.disable("x-powered-by");
  // The answer's JSON echoes a malformed header's text: "<", ">" and "&" go out as \u escapes,
  // so that no browser reads markup in it.
  app.set("json escape", true);
  app.use(localeMiddleware(site));
  app.get("/", (req, res) => {
    const greeting = GREETINGS[req.locale] ?? "Hello";
    res.type("text/plain").send(`${greeting} (${req.locale ?? "no locale"})\n`);
  });
  app.get("/answer", (req, res) => {
    const answer = req.localeAnswer;
    res.json({
      locale: req.locale,
      rule: answer?.rule ?? null,
      explanation: answer?.explanation ?? null,
      malformed: req.localeError,
    });
  });
  return app;
}
