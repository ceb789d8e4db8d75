#!/usr/bin/env python3
"""Turns the JSON of one benchmark run into a Markdown report.

Usage: report.py BENCH_JSON LOAD_JSON [--out FILE]

Every figure is the median CPU time of the repetitions of one run (or the single measurement
when the run had no repetitions), so each ratio compares two benchmarks measured side by side,
interleaved, on the same machine at the same time. Names follow bench/registration.h:
W/ wide family, N/ narrow family, C/ the narrow family's conversions alone, F/ the bare
std::map floor, ICU/ the ICU peer, L/ load; ":N" ends the name of a scaling input of size N.
"""

import argparse
import json
import math
import re
import sys


def load_runs(path):
    """Returns (context, {run name: benchmark entry}) preferring the median aggregate."""
    with open(path, encoding="utf-8") as handle:
        data = json.load(handle)
    singles, medians, cvs = {}, {}, {}
    for entry in data.get("benchmarks", []):
        if entry.get("error_occurred"):
            raise SystemExit(f"{path}: {entry['name']} failed: {entry.get('error_message')}")
        name = entry.get("run_name", entry["name"])
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                medians[name] = entry
            elif entry.get("aggregate_name") == "cv":
                cvs[name] = entry["cpu_time"]
        else:
            singles.setdefault(name, entry)
    singles.update(medians)
    for name, cv in cvs.items():
        if name in singles:
            singles[name] = dict(singles[name], cv=cv)
    return data.get("context", {}), singles


def to_ns(entry):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[entry.get("time_unit", "ns")]
    return entry["cpu_time"] * scale


def fmt_ns(value):
    if value is None:
        return "–"
    if value >= 1e6:
        return f"{value / 1e6:.2f} ms"
    if value >= 1e4:
        return f"{value / 1e3:.1f} µs"
    if value >= 1e3:
        return f"{value / 1e3:.2f} µs"
    return f"{value:.1f} ns"


def fmt_ratio(value):
    return "–" if value is None else f"{value:.2f}"


def verdict(ok):
    return "met" if ok else "**missed**"


def fitted_exponent(points):
    """Least-squares slope of log(time) over log(size)."""
    xs = [math.log(size) for size, _ in points]
    ys = [math.log(time) for _, time in points]
    mean_x, mean_y = sum(xs) / len(xs), sum(ys) / len(ys)
    sxx = sum((x - mean_x) ** 2 for x in xs)
    sxy = sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys))
    return sxy / sxx


class Report:
    def __init__(self, context, runs, load_context, load_runs_):
        self.context = context
        self.runs = runs
        self.load_context = load_context
        self.load = load_runs_
        self.goals = []  # (goal, measured, limit, ok)
        self.lines = []

    def time(self, name):
        entry = self.runs.get(name)
        return to_ns(entry) if entry else None

    def spread(self, *names):
        """The largest coefficient of variation among the repetitions of the named runs."""
        cvs = [self.runs[n]["cv"] for n in names if n in self.runs and "cv" in self.runs[n]]
        return f"{100 * max(cvs):.0f} %" if cvs else "–"

    def counter(self, name, key):
        entry = self.runs.get(name)
        return entry.get(key) if entry else None

    def out(self, line=""):
        self.lines.append(line)

    def table(self, header, rows):
        self.out("| " + " | ".join(header) + " |")
        self.out("|" + "|".join("---" for _ in header) + "|")
        for row in rows:
            self.out("| " + " | ".join(str(cell) for cell in row) + " |")
        self.out()

    def goal(self, text, measured, limit, ok):
        self.goals.append((text, measured, limit, ok))

    # Sections.

    def icu_section(self):
        self.out("## Beside ICU")
        self.out()
        self.out("Ours is the wide family. `getFallbackForEntity` passes one set object as both "
                 "sets (`/same`), as a caller with one set of available tags does; ICU's "
                 "`getBestMatch` builds its `icu::Locale` from the request string inside the "
                 "timed loop.")
        self.out()
        pairs = []
        # Every canonicalization input but the documented table (which holds tags without a
        # registry form of every kind) has the goal: the loose tags and each kind of input.
        inputs = sorted(name.split("/", 2)[2] for name in self.runs
                        if name.startswith("W/canonicalize/") and name != "W/canonicalize/table")
        for inp in ["table"] + inputs:
            pairs.append((f"W/canonicalize/{inp}", f"ICU/uloc_canonicalize/{inp}",
                          None if inp == "table" else 0.4))
            pairs.append((f"W/canonicalize/{inp}", f"ICU/createCanonical/{inp}", None))
        for inp in ("example", "set20", "set137", "dominance"):
            pairs.append((f"W/getFallbackForEntity/{inp}/same", f"ICU/getBestMatch/{inp}", 0.3))
            pairs.append((f"W/getLocaleFromNormalizedLocales/{inp}", f"ICU/getBestMatch/{inp}",
                          0.2))
            pairs.append((f"W/normalizeLocales/{inp}", f"ICU/buildMatcher/{inp}", 0.6))
        rows = []
        for ours, peer, limit in pairs:
            ours_t, peer_t = self.time(ours), self.time(peer)
            if ours_t is None or peer_t is None:
                continue
            ratio = ours_t / peer_t
            mark = ""
            if limit is not None:
                ok = ratio <= limit
                mark = f"≤ {limit} {verdict(ok)}"
                self.goal(f"`{ours}` / `{peer}`", fmt_ratio(ratio), f"≤ {limit}", ok)
            rows.append((f"`{ours}`", f"`{peer}`", int(self.counter(ours, "rows") or 1),
                         fmt_ns(ours_t), fmt_ns(peer_t), fmt_ratio(ratio),
                         self.spread(ours, peer), mark))
        self.table(("ours", "ICU", "rows", "ours", "ICU", "ours/ICU", "cv", "goal"), rows)

        allocs = self.counter("W/canonicalize/loose", "allocs")
        if allocs is not None:
            self.goal("`W/canonicalize/loose` heap allocations (all results fit the small buffer)",
                      f"{allocs:g}", "0", allocs == 0)

    def negotiation_section(self):
        self.out("## Accept-Language negotiation beside ICU")
        self.out()
        self.out("`NEG/negotiate` is one `quorvel_negotiate` of libquorvel-negotiate, `ICU/"
                 "getBestMatchForListString` one call of ICU's matcher built once with the same "
                 "12 locales (en-US its default): per header, over thousands of distinct headers "
                 "of each class taken in turn. `allocs` is the mean heap allocations of one "
                 "negotiation over the class, `max` the most one header took (ICU allocates with "
                 "malloc, which the hook does not see).")
        self.out()
        rows = []
        for cls in ("chrome", "firefox", "handwritten", "unknown", "distinct-ranges"):
            ours, peer = f"NEG/negotiate/{cls}", f"ICU/getBestMatchForListString/{cls}"
            ours_t, peer_t = self.time(ours), self.time(peer)
            if ours_t is None or peer_t is None:
                continue
            ratio = ours_t / peer_t
            ok = ratio <= 0.8
            self.goal(f"`{ours}` / `{peer}`", fmt_ratio(ratio), "≤ 0.8", ok)
            allocs, most = self.counter(ours, "allocs"), self.counter(ours, "max_allocs")
            if most is not None:
                self.goal(f"`{ours}` heap allocations per negotiation", f"{most:g}", "0",
                          most == 0)
            rows.append((cls, int(self.counter(ours, "headers") or 0), fmt_ns(ours_t),
                         fmt_ns(peer_t), fmt_ratio(ratio), self.spread(ours, peer),
                         f"≤ 0.8 {verdict(ok)}", "–" if allocs is None else f"{allocs:g}",
                         "–" if most is None else f"{most:g}"))
        self.table(("headers", "distinct", "ours", "ICU", "ours/ICU", "cv", "goal", "allocs",
                    "max"), rows)

        self.out("One header of N ranges (most of languages the registry lacks, every fifth "
                 "refusing) and of N bytes (long ranges); the exponent is the least-squares slope "
                 "of log(time) over log(size).")
        self.out()
        rows = []
        for key, unit in (("NEG/negotiate/ranges", "ranges"), ("NEG/negotiate/bytes", "bytes")):
            points = sorted((int(name.rsplit(":", 1)[1]), self.time(name)) for name in self.runs
                            if name.startswith(key + ":"))
            if len(points) < 2:
                continue
            exponent = fitted_exponent(points)
            ok = exponent <= 1.1
            self.goal(f"`{key}` fitted exponent", f"{exponent:.2f}", "≤ 1.1", ok)
            most = max(self.counter(f"{key}:{size}", "max_allocs") or 0 for size, _ in points)
            self.goal(f"`{key}` heap allocations per negotiation", f"{most:g}", "≤ 1", most <= 1)
            rows.append((f"`{key}`", ", ".join(f"{size:,} {unit}: {fmt_ns(t)}".replace(",", " ")
                                               for size, t in points),
                         f"{exponent:.2f}", f"≤ 1.1 {verdict(ok)}", f"{most:g}"))
        self.table(("benchmark", "times", "exponent", "goal", "allocs"), rows)

    def floor_section(self):
        self.out("## Registry queries beside the bare `std::map` find")
        self.out()
        self.out("`F/` is a `find` in a `std::map` keyed by the same wide tags, inlined into the "
                 "benchmark (for `localeToLanguage`: a find in the locale table, then one in the "
                 "language table when the first misses).")
        self.out()
        rows = []
        for name in sorted(n for n in self.runs if n.startswith("F/")):
            wide = "W/" + name[2:]
            floor_t, wide_t = self.time(name), self.time(wide)
            if wide_t is None:
                continue
            ratio = wide_t / floor_t
            ok = ratio <= 1.3
            self.goal(f"`{wide}` / `{name}`", fmt_ratio(ratio), "≤ 1.3", ok)
            rows.append((f"`{name[2:]}`", fmt_ns(wide_t), fmt_ns(floor_t), fmt_ratio(ratio),
                         self.spread(wide, name), verdict(ok)))
        self.table(("query/key", "wide", "floor", "wide/floor", "cv", "≤ 1.3"), rows)

    def narrow_section(self):
        self.out("## Both families and the bare conversion cost")
        self.out()
        self.out("`C` is the conversion work alone that the narrow call adds: widening every "
                 "argument and narrowing the wide result. Goal: N ≤ W + 1.2 × C. Times are per "
                 "iteration over all rows of the input.")
        self.out()
        rows = []
        missed = 0
        names = sorted(n[2:] for n in self.runs if n.startswith("W/"))
        for case in names:
            wide_t, narrow_t, conv_t = (self.time(p + case) for p in ("W/", "N/", "C/"))
            if narrow_t is None or conv_t is None:
                continue
            bound = wide_t + 1.2 * conv_t
            ok = narrow_t <= bound
            missed += not ok
            rows.append((f"`{case}`", int(self.counter("W/" + case, "rows") or 1), fmt_ns(wide_t),
                         fmt_ns(narrow_t), fmt_ns(conv_t), fmt_ratio(narrow_t / bound),
                         self.spread("W/" + case, "N/" + case, "C/" + case), verdict(ok),
                         f"{self.counter('W/' + case, 'allocs'):g}",
                         f"{self.counter('N/' + case, 'allocs'):g}"))
        if rows:
            self.goal("every narrow operation: N ≤ W + 1.2 × C",
                      f"{len(rows) - missed} of {len(rows)}", "all", missed == 0)
        self.table(("operation/input", "rows", "W", "N", "C", "N/(W+1.2C)", "cv", "goal",
                    "W allocs", "N allocs"), rows)

    def scaling_section(self):
        self.out("## Scaling")
        self.out()
        self.out("Inputs of 1 000 to 100 000 tags the registry does not hold (for the maps: a map "
                 "answering each of them with itself; for `one-answer`, a map whose one entry, "
                 "`DEFAULT`, lists all of them, asked for each: requested tags times list "
                 "length); merge chains fold 2 to 100 maps of "
                 "20-locale entities. The exponent is the least-squares slope of log(time) over "
                 "log(size).")
        self.out()
        series = {}
        for name in self.runs:
            if name.startswith("NEG/"):
                continue  # in the negotiation section
            match = re.fullmatch(r"(.*):(\d+)(/same)?", name)
            if match:
                key = match.group(1) + (match.group(3) or "")
                series.setdefault(key, []).append((int(match.group(2)), self.time(name)))
        sizes = sorted({size for points in series.values() for size, _ in points})
        rows = []
        for key in sorted(series):
            points = sorted(series[key])
            if len(points) < 2:
                continue
            exponent = fitted_exponent(points)
            limit = None
            if key.startswith(("W/normalizeLocales", "N/normalizeLocales")):
                limit = 1.1
            elif key in ("W/getLocalesFromNormalizedLocales/one-answer",
                         "N/getLocalesFromNormalizedLocales/one-answer"):
                limit = 1.15
            elif key.startswith("C/to"):
                limit = 1.1
            mark = ""
            if limit is not None:
                ok = exponent <= limit
                mark = f"≤ {limit} {verdict(ok)}"
                self.goal(f"`{key}` fitted exponent", f"{exponent:.2f}", f"≤ {limit}", ok)
            by_size = dict(points)
            rows.append([f"`{key}`"] + [fmt_ns(by_size.get(s)) for s in sizes] +
                        [f"{exponent:.2f}", mark])
        self.table(["benchmark"] + [f"{s:,}".replace(",", " ") for s in sizes] +
                   ["exponent", "goal"], rows)

    def load_section(self):
        self.out("## Load")
        self.out()
        empty = self.load.get("L/dlopen+call+dlclose/empty")
        ours = self.load.get("L/dlopen+call+dlclose/quorvel")
        if not empty or not ours:
            self.out("(no load results)")
            self.out()
            return
        ratio = to_ns(ours) / to_ns(empty)
        ok = ratio <= 2.5
        self.goal("`dlopen` + first call + `dlclose`, ours / empty C++ library", fmt_ratio(ratio),
                  "≤ 2.5", ok)
        self.table(("library", "dlopen + call + dlclose", "ratio", "goal"),
                   (("empty C++ library", fmt_ns(to_ns(empty)), "1.00", ""),
                    ("quorvel-4-0", fmt_ns(to_ns(ours)), fmt_ratio(ratio),
                     f"≤ 2.5 {verdict(ok)}")))
        allocs, needed = ours.get("load_allocs"), ours.get("needed_allocs")
        nbytes, needed_bytes = ours.get("load_bytes"), ours.get("needed_bytes")
        self.out(f"Heap during the load of quorvel-4-0: {allocs:g} allocations, {nbytes:g} bytes "
                 f"(the empty library: {empty.get('load_allocs'):g}, "
                 f"{empty.get('load_bytes'):g}). The tables need {needed:g} nodes "
                 f"({ours.get('locales'):g} locale entries, {ours.get('languages'):g} language "
                 f"entries, {ours.get('ordinal_tags'):g} ordinal entries, "
                 f"{ours.get('list_nodes'):g} list elements)"
                 + (f", {needed_bytes:g} bytes." if needed_bytes is not None else "."))
        self.out()
        ok_allocs = allocs <= needed and (needed_bytes is None or nbytes <= needed_bytes)
        self.goal("heap allocations at load beyond the tables' nodes",
                  f"{allocs - needed:g} ({nbytes - (needed_bytes or nbytes):g} bytes)", "0",
                  ok_allocs)

    def render(self):
        self.icu_section()
        self.negotiation_section()
        self.floor_section()
        self.narrow_section()
        self.scaling_section()
        self.load_section()
        body = self.lines
        self.lines = []
        ctx = self.context
        reps = {e.get("repetitions") for e in self.runs.values() if "repetitions" in e}
        self.out("# Benchmark results")
        self.out()
        self.out(f"Run {ctx.get('date', '?')} on {ctx.get('host_name', '?')}: "
                 f"{ctx.get('num_cpus', '?')} CPUs at {ctx.get('mhz_per_cpu', '?')} MHz, "
                 f"load average {', '.join(f'{x:.1f}' for x in ctx.get('load_avg', []))} "
                 f"at the start; ICU {ctx.get('icu_version', '?')}; Google Benchmark library "
                 f"built as {ctx.get('library_build_type', '?')}; repetitions "
                 f"{', '.join(str(r) for r in sorted(reps)) or '1'} (median CPU time).")
        self.out()
        self.out("## Goals")
        self.out()
        met = sum(1 for g in self.goals if g[3])
        self.out(f"{met} of {len(self.goals)} met.")
        self.out()
        self.table(("goal", "measured", "limit", ""),
                   [(g[0], g[1], g[2], verdict(g[3])) for g in self.goals])
        self.lines += body
        return "\n".join(self.lines).rstrip() + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bench_json")
    parser.add_argument("load_json")
    parser.add_argument("--out", help="write the Markdown here instead of standard output")
    args = parser.parse_args()
    context, runs = load_runs(args.bench_json)
    load_context, load = load_runs(args.load_json)
    text = Report(context, runs, load_context, load).render()
    if args.out:
        with open(args.out, "w", encoding="utf-8") as handle:
            handle.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
