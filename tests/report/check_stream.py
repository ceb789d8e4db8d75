#!/usr/bin/env python3
"""Talks to `quorvel resolve --requests-from -` line by line through pipes, as a server would:
each answer must come back before the next request is written.

Usage: check_stream.py TOOL
"""
import json
import select
import subprocess
import sys

ENTITY = ["--available", "de_DE,en_GB,en_US,fr_FR", "--prefer", "fr_FR"]
CONVERSATIONS = [
    ("tags", [], [("EN-nz", "en_US"), ("de-AT", "de_DE"), ("ja", "fr_FR"), ("en-gb", "en_GB")]),
    ("headers as JSON lines", ["--accept-language-lines", "--json", "--explain"],
     [("de-CH,de;q=0.9", "de_DE"), ("en;q=2", None), ("ja, en-NZ;q=0.7", "en_US")]),
]


def answer_of(process, timeout=10):
    ready, _, _ = select.select([process.stdout], [], [], timeout)
    if not ready:
        return None
    return process.stdout.readline().decode()


def main():
    tool = sys.argv[1]
    failures = []
    for name, options, turns in CONVERSATIONS:
        process = subprocess.Popen([tool, "resolve", "--requests-from", "-"] + ENTITY + options,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        try:
            for request, expected in turns:
                process.stdin.write(request.encode() + b"\n")
                process.stdin.flush()
                line = answer_of(process)
                if line is None:
                    failures.append(f"{name}: no answer to {request!r} within 10 s")
                    break
                if "--json" in options:
                    document = json.loads(line)
                    answer = document.get("answer")
                    if expected is None and "error" not in document:
                        failures.append(f"{name}: {request!r} was not refused: {line!r}")
                else:
                    answer = line.rstrip("\n")
                if answer != expected:
                    failures.append(f"{name}: {request!r} answered {answer!r}, expected {expected!r}")
            process.stdin.close()
            status = process.wait(timeout=10)
            want = 2 if any(expected is None for _, expected in turns) else 0
            if status != want:
                failures.append(f"{name}: exit status {status}, expected {want}")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
    if failures:
        sys.exit("stream check failed:\n  " + "\n  ".join(failures))
    print(f"stream check passed: {len(CONVERSATIONS)} conversations answered line by line")


if __name__ == "__main__":
    main()
