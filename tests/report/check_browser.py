#!/usr/bin/env python3
"""Opens the report's HTML page in headless Chromium at a phone and a desktop width: keeps a
screenshot and the DOM of each as test artifacts, and checks in the rendered page that the tables hold the
generator's figures, that the three charts are there and sized, and that nothing is wider than
the window.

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

WIDTHS = {"phone": 390, "desktop": 1280}
HEIGHT = 2400
CHARTS = ["served-chart", "rules-chart", "next-chart"]

# Run in the laid-out page through the browser's debugging interface; the page has no script.
PROBE = """(function () {
  var seen = {viewport: window.innerWidth,
              scrollWidth: document.documentElement.scrollWidth, charts: {}, wide: []};
  document.querySelectorAll("svg").forEach(function (svg) {
    var box = svg.getBoundingClientRect();
    seen.charts[svg.id] = {width: box.width, height: box.height, left: box.left,
                           bars: svg.querySelectorAll("rect").length};
  });
  document.querySelectorAll("body *").forEach(function (element) {
    var box = element.getBoundingClientRect();
    if (box.right > window.innerWidth + 0.5) seen.wide.push(element.tagName + "#" + element.id);
  });
  return JSON.stringify(seen);
})()"""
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

        self.process = subprocess.Popen(
            [binary, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
             "--no-first-run", "--remote-debugging-pipe", "--user-data-dir=" + profile],
            pass_fds=(3, 4), preexec_fn=descriptors, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(to_browser)
        os.close(from_browser)
        self.deadline = time.monotonic() + TIMEOUT
        self.pending = b""
        self.events = []
        self.next_id = 0
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]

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

    def load(self, url, width, height):
        self.page("Page.enable")
        self.page("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1,
                   "mobile": width < 600})
        self.events.clear()
        self.page("Page.navigate", {"url": url})
        while not any(event.get("method") == "Page.loadEventFired" for event in self.events):
            self.events.append(self.message())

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
    """Collects the text of each table's body cells, by table id."""

    def __init__(self):
        super().__init__()
        self.tables = {}
        self.table = None
        self.row = None
        self.cell = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "table":
            self.table = self.tables.setdefault(attrs.get("id"), [])
        elif tag == "tr" and self.table is not None:
            self.row = []
        elif tag == "td" and self.row is not None:
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "table":
            self.table = None
        elif tag == "tr" and self.row is not None:
            if self.row:
                self.table.append(self.row)
            self.row = None
        elif tag == "td" and self.cell is not None:
            self.row.append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def number(text):
    """A figure as the page shows it: digit groups apart, a leading + or minus sign."""
    digits = re.sub(r"[^0-9]", "", text)
    return -int(digits) if text.startswith("\u2212") else int(digits)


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
    subprocess.run([sys.executable, args.generator, "--lines", "20000", "--expected", expected_path, log], check=True, timeout=120)
    with open(expected_path, encoding="utf-8") as handle:
        expected = json.load(handle)
    page = os.path.join(args.work, "report.html")
    with open(page, "wb") as out:
        subprocess.run([args.tool, "report", "--format", "html", "--no-progress",
                        "--available", ",".join(expected["entity"]["available"]),
                        "--prefer", ",".join(expected["entity"]["preferences"]),
                        "--candidates", ",".join(expected["candidates"]), "traffic.log"],
                       stdout=out, check=True, timeout=120, cwd=args.work)
    with open(page, encoding="utf-8") as handle:
        html = handle.read()
    failures = []
    check = lambda condition, what: condition or failures.append(what)
    check(not re.search(r"<script|<link|\bsrc=|url\(|@import|https?:", html),
          "the page refers to something outside itself or has a script")
    for name, width in WIDTHS.items():
        browser = Browser(args.chromium, os.path.join(args.work, "profile-" + name))
        try:
            browser.load("file://" + os.path.abspath(page), width, HEIGHT)
            seen = json.loads(browser.page("Runtime.evaluate", {
                "expression": PROBE, "returnByValue": True})["result"]["value"])
            dom = browser.page("Runtime.evaluate", {
                "expression": "document.documentElement.outerHTML",
                "returnByValue": True})["result"]["value"]
            shot = browser.page("Page.captureScreenshot", {"format": "png",
                                                           "captureBeyondViewport": True})
        finally:
            browser.close()
            shutil.rmtree(os.path.join(args.work, "profile-" + name), ignore_errors=True)
        screenshot = os.path.join(args.work, f"report-{name}.png")
        with open(screenshot, "wb") as handle:
            handle.write(base64.b64decode(shot["data"]))
        with open(os.path.join(args.work, f"report-{name}.dom.html"), "w",
                  encoding="utf-8") as handle:
            handle.write(dom)
        tables = Tables()
        tables.feed(dom)
        check(seen["viewport"] == width, f"{name}: window {seen['viewport']} px wide")
        check(seen["scrollWidth"] <= width,
              f"{name}: the page is {seen['scrollWidth']} px wide in a {width} px window")
        check(not seen["wide"], f"{name}: elements past the right edge: {seen['wide'][:5]}")
        for chart in CHARTS:
            box = seen["charts"].get(chart)
            if box is None:
                failures.append(f"{name}: chart {chart} missing")
                continue
            check(box["width"] >= min(width - 80, 300) and box["height"] >= 60,
                  f"{name}: chart {chart} is {box['width']:.0f} x {box['height']:.0f} px")
            check(box["left"] >= 0 and box["left"] + box["width"] <= width,
                  f"{name}: chart {chart} is outside the window")
            check(box["bars"] >= 3, f"{name}: chart {chart} has {box['bars']} bars")

        served = {row[0]: number(row[1]) for row in tables.tables.get("served", [])}
        check(served == expected["served"], f"{name}: served table {served}")
        rules = {row[0]: number(row[1]) for row in tables.tables.get("by-rule", []) if number(row[1])}
        labels = {"*": "wildcard", "SOURCE": "source", "header ignored": "header-ignored"}
        rules = {labels.get(rule, rule): count for rule, count in rules.items()}
        check(rules == expected["byRule"], f"{name}: rules table {rules}")
        unmet = {row[0]: number(row[1]) for row in tables.tables.get("unmet", [])}
        want = {first: entry["requests"] for first, entry in expected["unmetDemand"].items()}
        check(unmet == want, f"{name}: unmet demand table {unmet}")
        gains = {row[0]: [number(row[1]), number(row[2])]
                 for row in tables.tables.get("translate-next", [])}
        want = {tag: [g["firstChoice"], g["language"]] for tag, g in expected["gains"].items()
                if g["firstChoice"] or g["language"]}
        check(gains == want, f"{name}: translate-next table {gains}")

    if failures:
        sys.exit("browser check failed:\n  " + "\n  ".join(failures))
    print("browser check passed: " + ", ".join(
        f"{name} {width} px" for name, width in WIDTHS.items()) +
        f"; screenshots in {args.work}")


if __name__ == "__main__":
    main()
