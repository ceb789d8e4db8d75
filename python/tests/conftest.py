"""Puts this folder on the import path for the tests' shared readers (case_tables)."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
