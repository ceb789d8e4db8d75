#!/usr/bin/env python3
"""Interrupts `quorvel report --progress` while its progress line is drawn and checks that the
line is cleared before the signal ends it: standard error ends with "\\r\\x1b[K" after the last
line drawn, and the tool ends by the signal. Skipped (exit status 77) on Windows.

Usage: check_interrupt.py TOOL
"""
import os
import select
import signal
import subprocess
import sys
import time


def main():
    if os.name != "posix":
        print("skipped: needs POSIX signals")
        return 77
    tool = sys.argv[1]
    failures = []
    for interrupt in (signal.SIGINT, signal.SIGTERM):
        process = subprocess.Popen([tool, "report", "--available", "de_DE,en_US", "--progress",
                                    "--format", "json", "-"],
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        lines = b"de-DE,de;q=0.9\nen-US\n" * 32768
        # The line is drawn every 65 536 lines, once a second has passed.
        process.stdin.write(lines)
        process.stdin.flush()
        time.sleep(1.5)
        process.stdin.write(lines)
        process.stdin.flush()
        err = b""
        deadline = time.monotonic() + 30
        while b"quorvel: read" not in err and time.monotonic() < deadline:
            ready, _, _ = select.select([process.stderr], [], [], 0.5)
            if ready:
                err += os.read(process.stderr.fileno(), 65536)
        if b"quorvel: read" not in err:
            process.kill()
            sys.exit(f"no progress line was drawn: {err!r}")
        process.send_signal(interrupt)
        _, rest = process.communicate(timeout=30)
        err += rest
        drawn = err.rfind(b"\rquorvel: read")
        if process.returncode != -interrupt:
            failures.append(f"{interrupt.name}: exit status {process.returncode}")
        if not err.endswith(b"\r\x1b[K") or err.rfind(b"\r\x1b[K") < drawn:
            failures.append(f"{interrupt.name}: the progress line was left: {err[-80:]!r}")
    if failures:
        sys.exit("interrupted report:\n  " + "\n  ".join(failures))
    print("an interrupt clears the progress line (SIGINT and SIGTERM)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
