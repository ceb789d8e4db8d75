"""The quorvel tool, for the tests that hold this module's answers to the C++ side's: found
through QUORVEL_TOOL, else on the PATH; the tests that need it are skipped, saying so, without
it."""

import json
import os
import shutil
import subprocess
from typing import Any, List

import pytest


def tool_path() -> str:
    path = os.environ.get("QUORVEL_TOOL") or shutil.which("quorvel")
    if not path:
        pytest.skip("no quorvel tool (set QUORVEL_TOOL or put it on the PATH)")
    return path


def tool_json(arguments: List[str]) -> Any:
    run = subprocess.run([tool_path(), *arguments, "--json"], capture_output=True, check=False)
    assert run.returncode in (0, 1), run.stderr.decode("utf-8", "replace")
    return json.loads(run.stdout)
