#!/usr/bin/env python3
"""Runs `quorvel report` on a generated log, in every format and through every kind of input,
and checks its figures against the counts the generator worked out from its own templates.

Usage: check_report.py TOOL GENERATOR WORK_DIR
"""
import argparse
import csv
import gzip
import io
import json
import os
import re
import shutil
import subprocess
import sys

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(tool, args, stdin=None, expect_status=0):
    result = subprocess.run([tool] + args, stdin=stdin, capture_output=True, timeout=120)
    if result.returncode != expect_status:
        sys.exit(f"{' '.join(args)}: exit status {result.returncode}, expected {expect_status}\n"
                 f"{result.stderr.decode(errors='replace')}")
    return result


def entity_args(expected):
    return ["--available", ",".join(expected["entity"]["available"]),
            "--prefer", ",".join(expected["entity"]["preferences"]),
            "--candidates", ",".join(expected["candidates"])]


def gains_of(pairs):
    """Expected gains without the candidates that gain nothing, which the report leaves out."""
    return {tag: gain for tag, gain in pairs.items() if gain["firstChoice"] or gain["language"]}


def compare(label, report, expected, factor=1):
    """report: the figures read back from one format, as plain dicts of integers."""
    scaled = lambda counts: {key: value * factor for key, value in counts.items()}
    totals = {"linesRead": expected["linesRead"], "requests": expected["requests"],
              "distinctHeaders": expected["distinctHeaders"],
              "refusedLines": expected["refusedLines"],
              "refusedRequests": expected["refusedRequests"]}
    # The text form counts requests without a header, the others lines and requests.
    if "noHeaderLines" in report["totals"]:
        totals["noHeaderLines"] = expected["noHeaderLines"]
    # A log of this size keeps every distinct header in memory.
    if "distinctHeadersExact" in report["totals"]:
        totals["distinctHeadersExact"] = True
    for key, value in totals.items():
        want = value if key in ("distinctHeaders", "distinctHeadersExact") else value * factor
        check(report["totals"].get(key) == want,
              f"{label}: totals {key} is {report['totals'].get(key)}, expected {want}")
    languages = {key: value for key, value in report["languages"].items() if value is not None}
    want = {key: expected["languages"][key] * factor for key in languages}
    check(languages == want and len(languages) >= 3,
          f"{label}: summary {languages}, expected {want}")
    check(report["served"] == scaled(expected["served"]),
          f"{label}: served {report['served']}, expected {scaled(expected['served'])}")
    rules = {rule: count for rule, count in report["byRule"].items() if count}
    check(rules == scaled(expected["byRule"]),
          f"{label}: by rule {rules}, expected {scaled(expected['byRule'])}")
    unmet = {first: {"requests": entry["requests"] * factor,
                     "servedInstead": scaled(entry["servedInstead"])}
             for first, entry in expected["unmetDemand"].items()}
    check(report["unmet"] == unmet, f"{label}: unmet demand {report['unmet']}, expected {unmet}")
    gains = {tag: {"firstChoice": g["firstChoice"] * factor, "language": g["language"] * factor}
             for tag, g in gains_of(expected["gains"]).items()}
    check(report["gains"] == gains, f"{label}: gains {report['gains']}, expected {gains}")


def from_json(text):
    document = json.loads(text)
    return {
        "totals": document["totals"],
        "refusedLines": [line["line"] for line in document["refused"]],
        "served": {entry["tag"]: entry["requests"] for entry in document["served"]},
        "byRule": {entry["rule"]: entry["requests"] for entry in document["byRule"]},
        "unmet": {entry["firstChoice"]: {
            "requests": entry["requests"],
            "servedInstead": {e["tag"]: e["requests"] for e in entry["servedInstead"]}}
            for entry in document["unmetDemand"]},
        "gains": {g["tag"]: {"firstChoice": g["firstChoice"], "language": g["language"]}
                  for g in document["translateNext"]["gains"]},
        "shares": {entry["tag"]: entry["share"] for entry in document["served"]},
        "languages": {key: document["summary"][member]["requests"]
                      for key, member in SUMMARY_MEMBERS.items()},
        "sentences": document["summary"]["translateFirst"] + document["summary"]["notes"],
        "periods": {period["label"]: {
            "requests": period["requests"],
            "inLanguage": period["servedInTheirLanguage"]["requests"],
            "firstChoices": {e["tag"]: e["requests"] for e in period["firstChoices"]}}
            for period in (document["byPeriod"] or {"periods": []})["periods"]},
    }


def csv_tables(text):
    tables = {}
    rows = iter(csv.reader(io.StringIO(text, newline="")))
    for row in rows:
        if not row:
            continue
        assert row[0] == "table" and len(row) == 2, f"a table starts with table,NAME: {row}"
        columns = next(rows)
        body = []
        for line in rows:
            if not line:
                break
            body.append(dict(zip(columns, line)))
        tables[row[1]] = body
    return tables


def from_csv(text):
    tables = csv_tables(text)
    summary = tables["summary"][0]
    periods = {row["period"]: {"requests": int(row["requests"]),
                               "inLanguage": int(row["servedInTheirLanguage"]),
                               "firstChoices": {}}
               for row in tables["byPeriod"]}
    for row in tables["periodFirstChoices"]:
        periods[row["period"]]["firstChoices"][row["firstChoice"]] = int(row["requests"])
    return {
        "totals": {row["field"]: int(row["value"]) if row["value"].isdigit()
                   else row["value"] == "true" for row in tables["totals"]},
        "refusedLines": [int(row["line"]) for row in tables["refused"]],
        "served": {row["tag"]: int(row["requests"]) for row in tables["served"]},
        "byRule": {row["rule"]: int(row["requests"]) for row in tables["byRule"]},
        "unmet": {row["firstChoice"]: {
            "requests": int(row["requests"]),
            "servedInstead": {pair.split("=")[0]: int(pair.split("=")[1])
                              for pair in row["servedInstead"].split()}}
            for row in tables["unmetDemand"]},
        "gains": {row["tag"]: {"firstChoice": int(row["firstChoice"]),
                               "language": int(row["language"])}
                  for row in tables["translateNext"]},
        "shares": {row["tag"]: float(row["share"]) for row in tables["served"]},
        "languages": {key: int(summary[member]) for key, member in SUMMARY_MEMBERS.items()},
        "sentences": [row["text"] for row in tables["notes"]],
        "periods": periods,
    }


# The summary's figures by the generator's names, as the JSON and CSV forms name them.
SUMMARY_MEMBERS = {"inLanguage": "servedInTheirLanguage", "firstChoiceMet": "firstChoiceMet",
                   "otherLanguage": "servedInAnotherLanguage", "noFirstChoice": "namedNoLanguage"}
# The same in the text form's words.
SUMMARY_LINES = {"served in their language": "inLanguage",
                 "served in another language": "otherLanguage",
                 "named no language": "noFirstChoice"}
RULE_LABELS = {"*": "wildcard", "SOURCE": "source", "header ignored": "header-ignored"}


def from_text(text):
    sections = {}
    name = None
    for line in text.splitlines():
        if line and not line.startswith(" "):
            name = re.split(r" \(| of \d", line)[0]
            sections[name] = []
        elif line.strip() and name:
            sections[name].append(line.strip())
    totals_names = {"requests": "requests", "lines read": "linesRead",
                    "distinct headers": "distinctHeaders",
                    "requests with no header": "noHeaderRequests",
                    "lines refused": "refusedLines", "requests refused": "refusedRequests"}
    totals = {}
    for line in sections["Totals"]:
        match = re.fullmatch(r"(.*?)\s+(\d+)", line)
        totals[totals_names[match.group(1)]] = int(match.group(2))
    refused = [int(re.match(r".* line (\d+): ", line).group(1))
               for line in sections.get("Refused lines", [])]

    def table(section):
        return [re.split(r"\s{2,}", line) for line in sections[section][1:]]

    languages = {}
    sentences = []
    for line in sections["Summary"]:
        match = re.fullmatch(r"(.*?)\s+(\d+)\s+[\d.]+%", line)
        if match:
            languages[SUMMARY_LINES[match.group(1)]] = int(match.group(2))
        elif re.match(r"\d+\. ", line):
            sentences.append(line.split(". ", 1)[1])
        elif line != "translate next:":
            sentences.append(line)
    # The first-choice figure of the summary is in the JSON and CSV forms only.
    languages["firstChoiceMet"] = None
    unmet = {}
    for cells in table("Unmet demand"):
        if len(cells) < 4:
            continue  # "N more first choices"
        pairs = [pair.split() for pair in cells[3].split(", ")]
        unmet[cells[0]] = {"requests": int(cells[1]),
                           "servedInstead": {tag: int(n) for tag, n in pairs}}
    # Under each language's sentence, a row for each of its tags.
    gains = {cells[0]: {"firstChoice": int(cells[2]), "language": int(cells[1])}
             for cells in table("What to translate next")
             if len(cells) == 4 and re.fullmatch(r"[a-z]{2,3}_(?:[A-Z]{2}|\d{3})", cells[0])}
    periods = {}
    for section in ("By day", "By week", "By month"):
        for cells in table(section) if section in sections else []:
            periods[cells[0]] = {"requests": int(cells[1]),
                                 "shareInLanguage": float(cells[2].rstrip("%")) / 100,
                                 "firstChoices": cells[5] if len(cells) > 5 else ""}
    return {
        "totals": totals,
        "refusedLines": refused,
        "served": {cells[0]: int(cells[1]) for cells in table("Served")},
        "byRule": {RULE_LABELS.get(cells[0], cells[0]): int(cells[1]) for cells in table("By rule")},
        "unmet": unmet,
        "gains": gains,
        "shares": {cells[0]: float(cells[2].rstrip("%")) / 100 for cells in table("Served")},
        "languages": languages,
        "sentences": sentences,
        "periods": periods,
    }


def without_inputs(document):
    """A JSON report without what names its inputs and the times only some forms carry, for
    comparing reports of one log's forms."""
    kept = {key: value for key, value in document.items()
            if key not in ("inputs", "inputFormat", "period")}
    kept["refused"] = [{key: value for key, value in line.items() if key != "input"}
                       for line in kept["refused"]]
    return kept


def check_first_choices_past_the_bound(tool, work):
    """More first choices the registry lacks than the report names (1024): those it names, and
    so every figure, are the same whether one thread reads the log or several."""
    cores = sorted(os.sched_getaffinity(0))
    if len(cores) < 2:
        print("first choices past the bound: one core only, so not read by several threads")
        return
    letters = "abcdefghijklmnopqrstuvwxyz"
    # 3 x 676 codes the registry lacks, each with a region: 2028 first choices, each its own
    # header, the later ones asked for less, interleaved with a site's own and a registry tag.
    lines = []
    for n, (code, region) in enumerate((f"q{a}{b}", region) for region in ("PH", "NG", "419")
                                       for a in letters for b in letters):
        lines.append(f"{1 + (2028 - n) // 100}\t{code}-{region},en;q=0.5")
        if n % 50 == 0:
            lines.append("3\ten-IN,en;q=0.9")
            lines.append("2\tde-AT,de;q=0.9")
    log = os.path.join(work, "first-choices-past-the-bound.log")
    with open(log, "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines) + "\n")
    command = [tool, "report", "--json", "--no-progress", "--input-format", "counted",
               "--available", "en_IN,en_US,de_DE", "--candidates", "fil_PH", log]
    reports = []
    for allowed in ({cores[0]}, set(cores)):
        result = subprocess.run(command, capture_output=True, timeout=120,
                                preexec_fn=lambda allowed=allowed: os.sched_setaffinity(0, allowed))
        if result.returncode != 0:
            sys.exit(f"first choices past the bound on {len(allowed)} cores: exit status "
                     f"{result.returncode}\n{result.stderr.decode(errors='replace')}")
        reports.append(json.loads(result.stdout))
    one, several = reports
    named = {entry["firstChoice"] for entry in one["unmetDemand"]}
    check(len([tag for tag in named if tag.startswith("q")]) == 1024,
          f"first choices past the bound: {len(named)} named in the unmet demand, expected the "
          f"first 1024 the log asks for")
    check(one == several, f"first choices past the bound: the report on {len(cores)} cores "
                          f"differs from the report on one")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("generator")
    parser.add_argument("work")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    log = os.path.join(args.work, "traffic.log")
    combined = os.path.join(args.work, "traffic.combined.log")
    jsonl = os.path.join(args.work, "traffic.jsonl")
    counted = os.path.join(args.work, "traffic.counted.log")
    expected_path = os.path.join(args.work, "expected.json")
    counted_expected_path = os.path.join(args.work, "expected.counted.json")
    generate = [sys.executable, args.generator, "--lines", "20000", "--seed", "15",
                "--distinct", "400"]
    subprocess.run(generate + ["--also", f"combined={combined}", "--also", f"jsonl={jsonl}",
                               "--expected", expected_path, log], check=True, timeout=120)
    subprocess.run(generate + ["--format", "counted", "--expected", counted_expected_path,
                               counted], check=True, timeout=120)
    with open(expected_path, encoding="utf-8") as handle:
        expected = json.load(handle)
    with open(counted_expected_path, encoding="utf-8") as handle:
        counted_expected = json.load(handle)
    with open(log, "rb") as plain, gzip.open(log + ".gz", "wb") as compressed:
        shutil.copyfileobj(plain, compressed)
    with open(counted, "rb") as plain, gzip.open(counted + ".gz", "wb") as compressed:
        shutil.copyfileobj(plain, compressed)
    common = entity_args(expected) + ["--no-progress"]

    # The same figures in each format, from a plain file, a gzip file and standard input.
    plain_json = run(args.tool, ["report", "--format", "json"] + common + [log]).stdout
    as_json = from_json(plain_json)
    compare("json", as_json, expected)
    with open(counted + ".gz", "rb") as stdin:
        as_csv = from_csv(run(args.tool, ["report", "--format", "csv", "--input-format", "counted"]
                              + common + ["-"], stdin=stdin).stdout.decode())
    compare("csv of the counted log from gzip on standard input", as_csv, counted_expected)
    as_text = from_text(run(args.tool, ["report"] + common + [log + ".gz"]).stdout.decode())
    compare("text from gzip", as_text, expected)
    for label, report, wanted in (("json", as_json, expected), ("csv", as_csv, counted_expected),
                                  ("text", as_text, expected)):
        check(report["refusedLines"] == wanted["firstRefusedLines"],
              f"{label}: refused lines {report['refusedLines']}, "
              f"expected {wanted['firstRefusedLines']}")
    for tag, share in as_json["shares"].items():
        want = expected["served"][tag] / expected["requests"]
        check(abs(share - want) < 1e-6, f"json: share of {tag} is {share}, expected {want}")
        check(abs(as_text["shares"][tag] - want) <= 0.0005, f"text: share of {tag} differs")

    # The answer in words is the same in every form.
    counted_json = from_json(run(args.tool, ["report", "--json", "--input-format", "counted"]
                                 + common + [counted]).stdout)
    for label, report, same in (("csv", as_csv, counted_json), ("text", as_text, as_json)):
        check(report["sentences"] == same["sentences"],
              f"{label}: the summary says {report['sentences']}, json {same['sentences']}")
    check(len(as_json["sentences"]) == 3, f"json: summary {as_json['sentences']}")

    # --by day on the log's times: the periods in every form.
    by_day = common + ["--input-format", "combined", "--by", "day", combined]
    days = {"json": from_json(run(args.tool, ["report", "--json"] + by_day).stdout)["periods"],
            "csv": from_csv(run(args.tool, ["report", "--format", "csv"] + by_day)
                            .stdout.decode())["periods"]}
    want = {day: {"requests": figures["requests"], "inLanguage": figures["inLanguage"],
                  "firstChoices": figures["firstChoices"]}
            for day, figures in expected["byDay"].items()}
    for label, periods in days.items():
        check(periods == want, f"{label} --by day: {periods}, expected {want}")
    text_days = from_text(run(args.tool, ["report"] + by_day).stdout.decode())["periods"]
    check(sorted(text_days) == sorted(want), f"text --by day: days {sorted(text_days)}")
    for day, figures in want.items():
        shown = text_days.get(day, {})
        check(shown.get("requests") == figures["requests"] and
              abs(shown.get("shareInLanguage", -1) -
                  figures["inLanguage"] / figures["requests"]) <= 0.0005,
              f"text --by day: {day} {shown}, expected {figures}")

    # The combined-format and JSON Lines forms of the log give the report of its bare headers.
    plain_document = without_inputs(json.loads(plain_json))
    for form, path, extra in (("combined", combined, []),
                              ("jsonl", jsonl, ["--time-field", "time"])):
        document = json.loads(run(args.tool, ["report", "--format", "json", "--input-format", form]
                                  + extra + common + [path]).stdout)
        check(without_inputs(document) == plain_document,
              f"the {form} form of the log gives another report than its bare headers")

    # Two inputs add up; distinct headers stay distinct; so do counted files from two machines.
    twice = from_json(run(args.tool, ["report", "--format", "json"] + common +
                          [log, log + ".gz"]).stdout)
    compare("json of two inputs", twice, expected, factor=2)
    counted_twice = from_json(run(args.tool, ["report", "--format", "json", "--input-format",
                                              "counted"] + common + [counted, counted + ".gz"]).stdout)
    compare("json of two counted inputs", counted_twice, counted_expected, factor=2)

    # A log read in the wrong form: every line is refused, and the error stream says what the
    # lines look like.
    for form, path, look in ((None, combined, "combined-format log lines; try --input-format "
                                              "combined"),
                             (None, jsonl, "JSON objects; try --input-format jsonl"),
                             ("combined", log, None)):
        extra = ["--input-format", form] if form else []
        wrong = run(args.tool, ["report"] + extra + common + [path], expect_status=1)
        message = wrong.stderr.decode()
        want = (f"20000 of 20000 lines look like {look}" if look else
                "20000 of 20000 lines were refused; the first, ")
        check(message.count("\n") == 1 and want in message, f"{path} read as {form}: {message!r}")

    # --strict stops at the first malformed line with one line naming it.
    strict = run(args.tool, ["report", "--strict"] + common + [log], expect_status=2)
    message = strict.stderr.decode()
    check(message.count("\n") == 1 and f"line {expected['firstRefusedLines'][0]}: " in message,
          f"--strict: {message!r}")
    check(strict.stdout == b"", "--strict: printed a report")

    # Visitors asking for locales the registry lacks, on a site with en_IN of its own: the
    # figures the generator works out (en_IN's visitors served in their language), and without
    # --candidates the log's own first choices tried beside the registry's locales, so that the
    # answer in words advises es_419.
    own_log = os.path.join(args.work, "own-locales.log")
    own_expected_path = os.path.join(args.work, "expected.own-locales.json")
    subprocess.run(generate + ["--own-locales", "--expected", own_expected_path, own_log],
                   check=True, timeout=120)
    with open(own_expected_path, encoding="utf-8") as handle:
        own_expected = json.load(handle)
    own_common = entity_args(own_expected) + ["--no-progress"]
    compare("json of own locales", from_json(run(args.tool, ["report", "--json"] + own_common +
                                                  [own_log]).stdout), own_expected)
    check(own_expected["served"].get("en_IN", 0) > 0 and
          own_expected["languages"]["inLanguage"] > expected["languages"]["inLanguage"],
          f"the generator serves no en_IN visitor: {own_expected['served']}")
    site = own_common[:4] + ["--no-progress"]
    text = run(args.tool, ["report", "--top", "20"] + site + [own_log]).stdout.decode()
    by_default = from_text(text)
    for tag in ("es_419", "fil_PH"):
        check(by_default["gains"].get(tag) == own_expected["gains"][tag],
              f"own locales by default: {tag} gains {by_default['gains'].get(tag)}, "
              f"expected {own_expected['gains'][tag]}")
    es_419 = own_expected["gains"]["es_419"]["firstChoice"]
    advice = (f"  Spanish: 0 requests in their language, +{es_419} their first choice "
              f"(es_419, the first choice of {es_419})\n")
    check(advice in text.split("What to translate next", 1)[-1],
          f"own locales by default: no advice {advice.strip()!r} in\n{text}")

    check_first_choices_past_the_bound(args.tool, args.work)

    if failures:
        sys.exit("report check failed:\n  " + "\n  ".join(failures))
    print(f"report check passed: {expected['linesRead']} lines, {expected['requests']} requests, "
          f"{expected['distinctHeaders']} distinct headers, in json, csv and text, and from the "
          f"combined and JSON Lines forms of the log")


if __name__ == "__main__":
    main()
