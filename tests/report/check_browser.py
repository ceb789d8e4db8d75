#!/usr/bin/env python3
"""Opens the report's HTML page in headless Chromium at five widths from a small phone to a wide
desktop, in the dark scheme and printed to PDF; keeps a screenshot and the DOM of each as test
artifacts, and checks in the laid-out page that:

- the tables hold the generator's figures and the charts are there and sized;
- nothing is wider than the window and no cell, card or chart text is cut off;
- chart text is at least 12 CSS pixels as rendered (its font size times the chart's scale);
- text reaches 4.5:1 and bars 3:1 contrast against what they are drawn on, in either scheme;
- printed, the page is light, keeps its legends, and no page ends with a section's heading.

Usage: check_browser.py TOOL GENERATOR WORK_DIR [--chromium PATH]
"""
import argparse
import base64
import json
import os
import re
import select
import shutil
import subprocess
import sys
import time
from html.parser import HTMLParser

WIDTHS = [320, 390, 768, 1280, 1920]
DARK_WIDTHS = [390, 1280]
HEIGHT = 900
CHARTS = ["served-chart", "rules-chart", "next-chart", "period-chart", "first-choice-chart"]
SMALLEST_TEXT = 12.0  # CSS pixels
TEXT_CONTRAST = 4.5
NARROWEST_CELL = 4  # ems, for a cell whose text wraps
BAR_CONTRAST = 3.0
# A4 at 96 CSS pixels an inch; Chromium's default margins leave about 718 px of it.
PRINT_WIDTH = 794

# Run in the laid-out page through the browser's debugging interface; the page has no script.
PROBE = r"""(function () {
  function rgba(text) {
    var m = text.match(/rgba?\(([^)]*)\)/);
    if (!m) return null;
    var parts = m[1].split(/[\s,\/]+/).filter(Boolean).map(parseFloat);
    return {r: parts[0], g: parts[1], b: parts[2], a: parts.length > 3 ? parts[3] : 1};
  }
  function luminance(c) {
    function channel(v) { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); }
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
  }
  function contrast(a, b) {
    var x = luminance(a), y = luminance(b);
    return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
  }
  // The colour an element is drawn on: the first opaque background among it and its ancestors.
  function backdrop(element) {
    for (var e = element; e && e.nodeType === 1; e = e.parentElement) {
      var c = rgba(getComputedStyle(e).backgroundColor);
      if (c && c.a > 0.5) return c;
    }
    return {r: 255, g: 255, b: 255, a: 1};
  }
  function name(e) {
    return e.tagName.toLowerCase() + (e.id ? "#" + e.id : "") +
           (e.getAttribute("class") ? "." + e.getAttribute("class").replace(/ /g, ".") : "") +
           ' "' + (e.textContent || "").trim().slice(0, 30) + '"';
  }
  var seen = {viewport: window.innerWidth, scrollWidth: document.documentElement.scrollWidth,
              charts: {}, wide: [], clipped: [], smallText: [], overlapping: [],
              lowContrast: [], smallestText: 1e9, lowestBarContrast: 1e9,
              lowestTextContrast: 1e9, background: null, legends: [], breaks: {}};
  document.querySelectorAll("body *").forEach(function (element) {
    var box = element.getBoundingClientRect();
    if (box.width > 0 && box.right > window.innerWidth + 0.5) seen.wide.push(name(element));
  });
  // A cell, card or text block whose content is wider than its box is cut off (or scrolls).
  document.querySelectorAll("td, th, .card, .card b, .table, h1, h2, p, li, section").forEach(
      function (element) {
    if (element.clientWidth > 0 && element.scrollWidth > element.clientWidth + 1)
      seen.clipped.push(name(element) + " " + element.scrollWidth + " > " + element.clientWidth);
  });
  // A column squeezed until its text stands a few letters a line is not cut off, but
  // unreadable: a narrow cell of several lines.
  document.querySelectorAll("td, th").forEach(function (cell) {
    var style = getComputedStyle(cell);
    var box = cell.getBoundingClientRect();
    // The cell is as tall as its row; its text is as tall as its own lines.
    var range = document.createRange();
    range.selectNodeContents(cell);
    var lines = range.getBoundingClientRect().height / parseFloat(style.lineHeight);
    if (lines > 2.5 && box.width < %(narrowest)s * parseFloat(style.fontSize))
      seen.clipped.push(name(cell) + " " + lines.toFixed(0) + " lines of " +
                        box.width.toFixed(0) + " px");
  });
  document.querySelectorAll("svg").forEach(function (svg) {
    var box = svg.getBoundingClientRect();
    var scale = svg.getScreenCTM() ? svg.getScreenCTM().a : 1;
    var texts = Array.prototype.slice.call(svg.querySelectorAll("text"));
    if (svg.id) seen.charts[svg.id] = {width: box.width, height: box.height, left: box.left,
                                       bars: svg.querySelectorAll("rect").length,
                                       marks: svg.querySelectorAll(".series").length,
                                       texts: texts.length};
    texts = texts.filter(function (text) { return getComputedStyle(text).display !== "none"; });
    texts.forEach(function (text) {
      var size = parseFloat(getComputedStyle(text).fontSize) * scale;
      seen.smallestText = Math.min(seen.smallestText, size);
      if (size < %(smallest)s) seen.smallText.push(name(text) + " " + size.toFixed(1) + " px");
      var t = text.getBoundingClientRect();
      if (t.left < box.left - 0.5 || t.right > box.right + 0.5 || t.top < box.top - 0.5 ||
          t.bottom > box.bottom + 0.5)
        seen.clipped.push(name(text) + " outside its chart");
    });
    texts.forEach(function (a, i) {
      texts.slice(i + 1).forEach(function (b) {
        var p = a.getBoundingClientRect(), q = b.getBoundingClientRect();
        if (p.left < q.right - 0.5 && q.left < p.right - 0.5 && p.top < q.bottom - 0.5 &&
            q.top < p.bottom - 0.5)
          seen.overlapping.push(name(a) + " / " + name(b));
      });
    });
    svg.querySelectorAll("rect").forEach(function (rect) {
      var fill = rgba(getComputedStyle(rect).fill);
      if (!fill) { seen.lowContrast.push(name(rect) + " has no fill"); return; }
      var ratio = contrast(fill, backdrop(svg));
      seen.lowestBarContrast = Math.min(seen.lowestBarContrast, ratio);
      if (ratio < %(bar)s) seen.lowContrast.push(name(rect) + " " + ratio.toFixed(2) + ":1");
    });
    // A chart's lines and points are drawn with a stroke.
    svg.querySelectorAll(".series").forEach(function (mark) {
      var stroke = rgba(getComputedStyle(mark).stroke);
      var ratio = stroke ? contrast(stroke, backdrop(svg)) : 0;
      seen.lowestBarContrast = Math.min(seen.lowestBarContrast, ratio);
      if (ratio < %(bar)s) seen.lowContrast.push(name(mark) + " " + ratio.toFixed(2) + ":1");
    });
    texts.forEach(function (text) {
      var ratio = contrast(rgba(getComputedStyle(text).fill), backdrop(svg));
      seen.lowestTextContrast = Math.min(seen.lowestTextContrast, ratio);
      if (ratio < %(text)s) seen.lowContrast.push(name(text) + " " + ratio.toFixed(2) + ":1");
    });
  });
  var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (var node = walker.nextNode(); node; node = walker.nextNode()) {
    var element = node.parentElement;
    if (!node.textContent.trim() || element.closest("svg")) continue;
    var style = getComputedStyle(element);
    if (style.display === "none" || style.visibility === "hidden") continue;
    var ratio = contrast(rgba(style.color), backdrop(element));
    seen.lowestTextContrast = Math.min(seen.lowestTextContrast, ratio);
    if (ratio < %(text)s) seen.lowContrast.push(name(element) + " " + ratio.toFixed(2) + ":1");
  }
  seen.background = luminance(backdrop(document.body));
  document.querySelectorAll(".legend").forEach(function (legend) {
    var marks = legend.querySelectorAll(".swatch rect, .swatch line");
    var swatches = Array.prototype.map.call(marks, function (mark) {
      var style = getComputedStyle(mark);
      var colour = rgba(mark.tagName === "line" ? style.stroke : style.fill);
      return colour ? contrast(colour, backdrop(legend)) : 0;
    });
    seen.legends.push({shown: getComputedStyle(legend).display !== "none" &&
                              legend.getBoundingClientRect().height > 0, swatches: swatches});
  });
  ["h2", "section", "thead", "tr"].forEach(function (selector) {
    var e = document.querySelector(selector);
    if (e) seen.breaks[selector] = {after: getComputedStyle(e).breakAfter,
                                    inside: getComputedStyle(e).breakInside,
                                    display: getComputedStyle(e).display};
  });
  return JSON.stringify(seen);
})()""" % {"smallest": SMALLEST_TEXT, "bar": BAR_CONTRAST, "text": TEXT_CONTRAST,
             "narrowest": NARROWEST_CELL}
TIMEOUT = 60
# The exit status that tells CTest the check did not run (its SKIP_RETURN_CODE): a machine
# without Chromium, such as a package build's, skips it.
SKIPPED = 77


class Browser:
    """Headless Chromium driven over --remote-debugging-pipe: JSON messages ending in NUL, read
    by the browser from descriptor 3 and written by it to descriptor 4."""

    def __init__(self, binary, profile):
        to_browser, self.commands = os.pipe()
        self.replies, from_browser = os.pipe()

        def descriptors():
            os.dup2(to_browser, 3)
            os.dup2(from_browser, 4)

        # Chromium's sandbox refuses to run as root; anyone else keeps it.
        sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []
        self.process = subprocess.Popen(
            [binary, "--headless", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--hide-scrollbars", "--remote-debugging-pipe", "--user-data-dir=" + profile]
            + sandbox,
            pass_fds=(3, 4), preexec_fn=descriptors, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(to_browser)
        os.close(from_browser)
        self.pending = b""
        self.events = []
        self.next_id = 0
        self.deadline = time.monotonic() + TIMEOUT
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]
        self.page("Page.enable")

    def message(self):
        while b"\0" not in self.pending:
            left = self.deadline - time.monotonic()
            if left <= 0 or not select.select([self.replies], [], [], left)[0]:
                raise TimeoutError(f"chromium did not answer within {TIMEOUT} s")
            chunk = os.read(self.replies, 1 << 20)
            if not chunk:
                raise RuntimeError("chromium closed its debugging pipe")
            self.pending += chunk
        text, self.pending = self.pending.split(b"\0", 1)
        return json.loads(text)

    def call(self, method, params=None, session=None):
        self.next_id += 1
        command = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            command["sessionId"] = session
        os.write(self.commands, json.dumps(command).encode() + b"\0")
        while True:
            reply = self.message()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]
            self.events.append(reply)

    def page(self, method, params=None):
        return self.call(method, params, self.session)

    def evaluate(self, expression):
        return self.page("Runtime.evaluate",
                         {"expression": expression, "returnByValue": True})["result"]["value"]

    def load(self, url, width, scheme="light", media=""):
        """Loads the page in a window `width` CSS pixels wide, in the colour scheme asked for,
        for the screen or (media "print") as it prints."""
        self.deadline = time.monotonic() + TIMEOUT
        self.page("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": HEIGHT, "deviceScaleFactor": 1,
                   "mobile": width < 600})
        self.page("Emulation.setEmulatedMedia",
                  {"media": media,
                   "features": [{"name": "prefers-color-scheme", "value": scheme}]})
        self.events.clear()
        self.page("Page.navigate", {"url": url})
        while not any(event.get("method") == "Page.loadEventFired" for event in self.events):
            self.events.append(self.message())

    def screenshot(self, path):
        shot = self.page("Page.captureScreenshot", {"format": "png",
                                                    "captureBeyondViewport": True})
        with open(path, "wb") as handle:
            handle.write(base64.b64decode(shot["data"]))

    def pdf(self, path):
        printed = self.page("Page.printToPDF", {"paperWidth": 8.27, "paperHeight": 11.69})
        with open(path, "wb") as handle:
            handle.write(base64.b64decode(printed["data"]))

    def close(self):
        try:
            self.call("Browser.close")
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.commands)
        os.close(self.replies)


class Tables(HTMLParser):
    """Collects the text of each table's body cells, by table id, and the section headings."""

    def __init__(self):
        super().__init__()
        self.tables = {}
        self.headings = []
        self.cards = {}  # by id: the texts of the card's figure and its lines
        self.table = None
        self.row = None
        self.cell = None
        self.heading = None
        self.card = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "div" and "card" in (attrs.get("class") or "").split():
            self.card = self.cards.setdefault(attrs.get("id"), [])
        elif self.card is not None and tag in ("b", "span"):
            self.card.append("")
        if tag == "table":
            self.table = self.tables.setdefault(attrs.get("id"), [])
        elif tag == "tr" and self.table is not None:
            self.row = []
        elif tag == "td" and self.row is not None:
            self.cell = ""
        elif tag == "h2":
            self.heading = ""

    def handle_endtag(self, tag):
        if tag == "div":
            self.card = None
        if tag == "table":
            self.table = None
        elif tag == "tr" and self.row is not None:
            if self.row:
                self.table.append(self.row)
            self.row = None
        elif tag == "td" and self.cell is not None:
            self.row.append(self.cell)
            self.cell = None
        elif tag == "h2" and self.heading is not None:
            self.headings.append(self.heading)
            self.heading = None

    def handle_data(self, data):
        if self.card:
            self.card[-1] += data
        if self.cell is not None:
            self.cell += data
        if self.heading is not None:
            self.heading += data


def number(text):
    """A figure as the page shows it: digit groups apart, a leading + or minus sign."""
    digits = re.sub(r"[^0-9]", "", text)
    return -int(digits) if text.startswith("\u2212") else int(digits)


class Checks:
    def __init__(self):
        self.failures = []

    def __call__(self, condition, what):
        if not condition:
            self.failures.append(what)

    def layout(self, view, seen, width):
        """What holds for the page at any width and in any scheme."""
        self(seen["viewport"] == width, f"{view}: window {seen['viewport']} px wide")
        self(seen["scrollWidth"] <= width,
             f"{view}: the page is {seen['scrollWidth']} px wide in a {width} px window")
        self(not seen["wide"], f"{view}: elements past the right edge: {seen['wide'][:5]}")
        self(not seen["clipped"], f"{view}: cut off: {seen['clipped'][:5]}")
        self(not seen["overlapping"], f"{view}: chart texts overlap: {seen['overlapping'][:5]}")
        self(not seen["smallText"], f"{view}: chart text under {SMALLEST_TEXT} px: "
                                    f"{seen['smallText'][:5]}")
        self(not seen["lowContrast"], f"{view}: low contrast: {seen['lowContrast'][:5]}")

    def charts(self, view, seen, width):
        for chart in CHARTS:
            box = seen["charts"].get(chart)
            if box is None:
                self.failures.append(f"{view}: chart {chart} missing")
                continue
            self(box["width"] >= min(width - 80, 300) and box["height"] >= 60,
                 f"{view}: chart {chart} is {box['width']:.0f} x {box['height']:.0f} px")
            self(box["left"] >= 0 and box["left"] + box["width"] <= width,
                 f"{view}: chart {chart} is outside the window")
            self(box["bars"] >= 3 or box["marks"] >= 3,
                 f"{view}: chart {chart} has {box['bars']} bars and {box['marks']} points")

    def figures(self, view, tables, expected):
        served = {row[0]: number(row[1]) for row in tables.tables.get("served", [])}
        self(served == expected["served"], f"{view}: served table {served}")
        rules = {row[0]: number(row[1]) for row in tables.tables.get("by-rule", [])
                 if number(row[1])}
        labels = {"*": "wildcard", "SOURCE": "source", "header ignored": "header-ignored"}
        rules = {labels.get(rule, rule): count for rule, count in rules.items()}
        self(rules == expected["byRule"], f"{view}: rules table {rules}")
        unmet = {row[0]: number(row[1]) for row in tables.tables.get("unmet", [])}
        want = {first: entry["requests"] for first, entry in expected["unmetDemand"].items()}
        self(unmet == want, f"{view}: unmet demand table {unmet}")
        # A row for each tag, under its language's heading: in their language, first choice.
        gains = {row[0]: [number(row[2]), number(row[1])]
                 for row in tables.tables.get("translate-next", [])}
        want = {tag: [g["firstChoice"], g["language"]] for tag, g in expected["gains"].items()
                if g["firstChoice"] or g["language"]}
        self(gains == want, f"{view}: translate-next table {gains}")
        days = {row[0]: [number(row[1]), row[2]] for row in tables.tables.get("by-period", [])}
        want = {day: [figures["requests"], f"{100 * figures['inLanguage'] / figures['requests']:.1f}%"]
                for day, figures in expected["byDay"].items()}
        self(days == want, f"{view}: by-day table {days}, expected {want}")
        summary = {key: number(tables.cards.get(card, ["", "", "-1"])[2])
                   for key, card in (("inLanguage", "in-their-language"),
                                     ("otherLanguage", "in-another-language"),
                                     ("noFirstChoice", "no-language"))}
        want = {key: expected["languages"][key] for key in summary}
        self(summary == want, f"{view}: summary {summary}, expected {want}")


def printed_pages(pdf):
    """The text of each page of the PDF, or None without pdftotext."""
    if not shutil.which("pdftotext"):
        return None
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, check=True,
                          timeout=60).stdout.decode()
    return text.split("\f")[:-1] if text.endswith("\f") else text.split("\f")


def page_images(pdf, stem):
    if shutil.which("pdftoppm"):
        subprocess.run(["pdftoppm", "-png", "-r", "60", pdf, stem], check=True, timeout=60)


def report_page(args, work, name, arguments):
    page = os.path.join(work, name)
    with open(page, "wb") as out:
        with open(page + ".stderr", "wb") as err:
            subprocess.run([args.tool, "report", "--format", "html", "--no-progress"]
                           + arguments, stdout=out, stderr=err, check=True, timeout=120,
                           cwd=work)
    return page


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool", type=os.path.abspath)
    parser.add_argument("generator")
    parser.add_argument("work")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    args = parser.parse_args()
    if not shutil.which(args.chromium):
        print(f"skipped: {args.chromium} not found (Debian: chromium; scripts/test installs it)")
        sys.exit(SKIPPED)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    log = os.path.join(args.work, "traffic.log")
    expected_path = os.path.join(args.work, "expected.json")
    subprocess.run([sys.executable, args.generator, "--lines", "20000", "--format", "combined",
                    "--expected", expected_path, log], check=True, timeout=120)
    with open(expected_path, encoding="utf-8") as handle:
        expected = json.load(handle)
    page = report_page(args, args.work, "report.html", [
        "--available", ",".join(expected["entity"]["available"]),
        "--prefer", ",".join(expected["entity"]["preferences"]),
        "--candidates", ",".join(expected["candidates"]),
        "--input-format", "combined", "--by", "day", "traffic.log"])
    # Long names that no window is wide enough for: a tag as the site writes it (and serves
    # it), an input's name and a refused line's reason must wrap, not widen the page or be cut
    # off, and a chart's label must leave room for its caption.
    long_tag = "de-DE-x-" + "-".join(letter * 8 for letter in "abcdefg")
    long_log = "access-" + "y" * 70 + ".log"
    with open(os.path.join(args.work, long_log), "w", encoding="utf-8") as handle:
        handle.write(f"de\n{long_tag}\n{'en-' + 'z' * 8};q=0.5,de\nen;q=2,{'fr-' * 30}\n")
    long_page = report_page(args, args.work, "long-names.html", [
        "--available", f"{long_tag},en_US", "--candidates", "fr_FR,ja_JP", long_log])
    with open(page, encoding="utf-8") as handle:
        html = handle.read()
    checks = Checks()
    checks(not re.search(r"<script|<link|\bsrc=|url\(|@import|https?:", html),
           "the page refers to something outside itself or has a script")

    views = [(f"{width}px", width, "light", "", page) for width in WIDTHS]
    views += [(f"{width}px-dark", width, "dark", "", page) for width in DARK_WIDTHS]
    views += [("long-names-320px", 320, "light", "", long_page)]
    # Printed while the screen is dark: the paper is light all the same.
    views += [("print", PRINT_WIDTH, "dark", "print", page)]
    profile = os.path.join(args.work, "profile")
    browser = Browser(args.chromium, profile)
    pages = None
    try:
        for view, width, scheme, media, url in views:
            browser.load("file://" + os.path.abspath(url), width, scheme, media)
            seen = json.loads(browser.evaluate(PROBE))
            dom = browser.evaluate("document.documentElement.outerHTML")
            browser.screenshot(os.path.join(args.work, f"report-{view}.png"))
            with open(os.path.join(args.work, f"report-{view}.dom.html"), "w",
                      encoding="utf-8") as handle:
                handle.write(dom)
            checks.layout(view, seen, width)
            dark_page = seen["background"] < 0.05
            checks(dark_page == (scheme == "dark" and media != "print"),
                   f"{view}: background luminance {seen['background']:.2f} in the {scheme} "
                   f"scheme{' printed' if media else ''}")
            if url != page:
                continue
            tables = Tables()
            tables.feed(dom)
            checks.charts(view, seen, width)
            checks.figures(view, tables, expected)
            checks(seen["legends"] and all(
                legend["shown"] and legend["swatches"] and
                min(legend["swatches"]) >= BAR_CONTRAST for legend in seen["legends"]),
                f"{view}: legends {seen['legends']}")
            if media == "print":
                checks(seen["breaks"].get("h2", {}).get("after") == "avoid",
                       f"print: headings may be parted from their tables: {seen['breaks']}")
                pdf = os.path.join(args.work, "report.pdf")
                browser.pdf(pdf)
                page_images(pdf, os.path.join(args.work, "report-print-page"))
                pages = printed_pages(pdf)
                headings = tables.headings
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)

    printed = "print-to-PDF"
    if pages is None:
        printed += " (its pages not read: pdftotext not found, Debian: poppler-utils)"
    else:
        text = "\n".join(pages)
        checks(len(pages) >= 1 and "What to translate next" in text,
               f"print: {len(pages)} pages, the last section missing")
        checks("in their language /" in text, "print: the legend is missing")
        for index, page_text in enumerate(pages, 1):
            lines = [line.strip() for line in page_text.splitlines() if line.strip()]
            checks(not lines or lines[-1] not in headings,
                   f"print: page {index} ends with the heading {lines[-1]!r}")
        printed += f" ({len(pages)} pages)"
    if checks.failures:
        sys.exit("browser check failed:\n  " + "\n  ".join(checks.failures))
    print("browser check passed: " + ", ".join(view[0] for view in views) +
          f", {printed}; screenshots in {args.work}")


if __name__ == "__main__":
    main()
