#!/usr/bin/env python3
"""Runs `quorvel report` under a limit on the threads it may start (RLIMIT_NPROC, as `ulimit -u`
or a container's pids limit sets it) and checks that it reports as without the limit: with
fewer threads, or none but its own, never ending in std::terminate.

As root the limit does not bind, so the tool then runs as the user nobody (setpriv). Skipped
(exit status 77) where prlimit or setpriv is missing.

Usage: check_thread_limit.py TOOL GENERATOR WORK_DIR
"""
import atexit
import json
import os
import shutil
import subprocess
import sys
import tempfile


def reachable_copy(tool, work):
    """Copies the tool and the libraries of the project it loads into a new directory that any
    user may read, and returns that directory and the copy of the tool."""
    place = tempfile.mkdtemp(prefix="quorvel-thread-limit-")
    atexit.register(shutil.rmtree, place, True)
    os.chmod(place, 0o755)
    loaded = subprocess.run(["ldd", tool], capture_output=True, text=True, check=True).stdout
    for line in loaded.splitlines():
        parts = line.split("=>")
        if len(parts) != 2:
            continue
        name, path = parts[0].strip(), parts[1].split("(")[0].strip()
        if name.startswith("libquorvel") and os.path.isfile(path):
            shutil.copy(path, os.path.join(place, name))
    copy = shutil.copy(tool, os.path.join(place, os.path.basename(tool)))
    for entry in os.listdir(place):
        os.chmod(os.path.join(place, entry), 0o755)
    return place, copy


def main():
    tool, generator, work = sys.argv[1:4]
    if not sys.platform.startswith("linux") or shutil.which("prlimit") is None:
        print("skipped: needs Linux and prlimit (Debian: util-linux)")
        return 77
    as_user = []
    if os.geteuid() == 0:
        if shutil.which("setpriv") is None:
            print("skipped: as root the limit binds only another user, which needs setpriv")
            return 77
        as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    os.chmod(work, 0o755)
    if as_user:
        # The other user may not reach the build tree (a checkout in /root), so the tool and
        # the project's libraries it loads are copied where it can, and the log written there.
        work, tool = reachable_copy(tool, work)
    log = os.path.join(work, "traffic.log.gz")
    subprocess.run([sys.executable, generator, "--lines", "20000", "--gzip", log], check=True,
                   timeout=120)
    os.chmod(log, 0o644)
    report = [tool, "report", "--available", "de_DE,en_GB,en_US,fr_FR", "--prefer", "en_US",
              "--no-progress", "--format", "json", log]
    free = subprocess.run(report, capture_output=True, timeout=120)
    if free.returncode != 0:
        sys.exit(f"the report without a limit failed: {free.stderr.decode(errors='replace')}")
    failures = []
    # LeakSanitizer looks for leaks from a thread of its own, which the limit denies it.
    environment = dict(os.environ)
    if as_user:
        environment["LD_LIBRARY_PATH"] = work
    if "ASAN_OPTIONS" in environment:
        environment["ASAN_OPTIONS"] += ":detect_leaks=0"
    # 1: no thread can start; more: some start and later ones fail.
    for limit in (1, 2, 3, 5):
        limited = subprocess.run(as_user + ["prlimit", f"--nproc={limit}"] + report,
                                 capture_output=True, timeout=120, env=environment)
        if limited.returncode != 0 or json.loads(limited.stdout) != json.loads(free.stdout):
            failures.append(f"--nproc={limit}: exit status {limited.returncode}, "
                            f"{limited.stderr.decode(errors='replace').strip()!r}")
    if failures:
        sys.exit("report under a thread limit:\n  " + "\n  ".join(failures))
    print("the report under thread limits of 1, 2, 3 and 5 is the report without one")
    return 0


if __name__ == "__main__":
    sys.exit(main())
