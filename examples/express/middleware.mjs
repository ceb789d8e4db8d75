// Express middleware that negotiates each request's locale with quorvel.
//
//   import { localeMiddleware } from "./middleware.mjs";
//   app.use(localeMiddleware({ available: ["de_DE", "en_US", "fr_FR"], prefer: ["en_US"] }));
//
// For each request it sets req.locale (the serving tag as the site spells it, or null when
// nothing serves the request) and req.localeAnswer (the answer, or null). A malformed
// Accept-Language header is taken as no header, as browsers never send one and a request is
// not refused for it: the visitor gets the site's default and req.localeError holds the
// message for a log. The response gets "Vary: Accept-Language", merged into a Vary the
// application sets, and "Content-Language" with the serving tag's registry form in HTTP's
// spelling (en_US is "en-US"), which the application may overwrite; there is none when the
// answer is the source content or there is no answer, as neither names a language.

import { MalformedHeaderError, SOURCE, negotiate } from "quorvel";

// A language tag as HTTP's Content-Language takes it (RFC 9110, section 8.5; BCP 47's shape).
const LANGUAGE_TAG = /^[A-Za-z]{1,8}(?:-[A-Za-z0-9]{1,8})*$/;

// Returns the Content-Language value for an answer, or null for none: the serving tag's
// registry form (a site's own tag, such as es-419, is its own form) with "-" for "_".
export function contentLanguage(answer) {
  if (answer === null || answer.tag === SOURCE) return null;
  const value = answer.form.replaceAll("_", "-");
  return LANGUAGE_TAG.test(value) ? value : null;
}

// Returns the site's answer to a request and the message of a malformed header (or null).
export function negotiateRequest(req, site) {
  // Node joins repeated Accept-Language fields with ", ", as HTTP reads them; a header not
  // sent is undefined, which negotiate reads as no header.
  const header = req.get("Accept-Language");
  try {
    return { answer: negotiate(header, site), error: null };
  } catch (error) {
    if (!(error instanceof MalformedHeaderError)) throw error;
    return { answer: negotiate(null, site), error: error.message };
  }
}

export function localeMiddleware(site) {
  // Builds the site's entity now, so that a site that cannot be one (two tags meaning one
  // locale) stops the server at its start, not each request.
  negotiate(null, site);
  return function negotiateLocale(req, res, next) {
    const { answer, error } = negotiateRequest(req, site);
    req.locale = answer === null ? null : answer.tag;
    req.localeAnswer = answer;
    req.localeError = error;
    res.vary("Accept-Language");
    const language = contentLanguage(answer);
    if (language !== null) res.set("Content-Language", language);
    next();
  };
}
