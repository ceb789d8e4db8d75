"""Builds the extension module quorvel._quorvel against libquorvel-4-0 and libquorvel-negotiate.

Where the libraries are, in this order:
  QUORVEL_PREFIX   an install prefix holding include/ and lib/ (or lib64/, lib/<multiarch>/):
                   compiled and linked against it, with that library directory as the module's
                   run path (QUORVEL_RUNPATH, when set, names the run path instead; empty for
                   none, for a library that will be installed in the system's directories);
  pkg-config       the packages quorvel-negotiate and quorvel-4-0 (PKG_CONFIG_PATH finds them
                   in a prefix of their own), with a run path for a directory the system does
                   not search;
  the system's own directories otherwise.
QUORVEL_WARNINGS_AS_ERRORS=1 makes compiler warnings errors; QUORVEL_BUILD_JOBS=N compiles N
sources at once (default: one after the other, as the threads need semaphores, which a build
chroot may not give an unprivileged user).
"""

import os
import shutil
import subprocess
import sys
import sysconfig
from glob import glob
from typing import Dict, List

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

LIBRARIES = ["quorvel-negotiate", "quorvel-4-0"]
SYSTEM_LIBRARY_DIRS = {"/lib", "/usr/lib", "/lib64", "/usr/lib64"}


def library_dir_in(prefix: str) -> str:
    multiarch = sysconfig.get_config_var("MULTIARCH") or ""
    for name in [os.path.join("lib", multiarch), "lib64", "lib"]:
        candidate = os.path.join(prefix, name)
        if glob(os.path.join(candidate, "libquorvel-negotiate.*")):
            return candidate
    sys.exit(f"setup.py: no libquorvel-negotiate under {prefix}/lib (QUORVEL_PREFIX)")


def from_prefix(prefix: str) -> Dict[str, List[str]]:
    prefix = os.path.abspath(prefix)
    library_dir = library_dir_in(prefix)
    runpath = os.environ.get("QUORVEL_RUNPATH", library_dir)
    return {
        "include_dirs": [os.path.join(prefix, "include")],
        "library_dirs": [library_dir],
        "runtime_library_dirs": [runpath] if runpath else [],
    }


def from_pkg_config() -> Dict[str, List[str]]:
    if shutil.which("pkg-config") is None:
        return {}
    query = ["pkg-config", "quorvel-negotiate", "quorvel-4-0"]
    if subprocess.run(query + ["--exists"]).returncode != 0:
        return {}

    def words(option: str) -> List[str]:
        return subprocess.run(query + [option], check=True, capture_output=True,
                              text=True).stdout.split()

    include_dirs = [word[2:] for word in words("--cflags-only-I")]
    library_dirs = [word[2:] for word in words("--libs-only-L")]
    return {
        "include_dirs": include_dirs,
        "library_dirs": library_dirs,
        "runtime_library_dirs": [d for d in library_dirs if d not in SYSTEM_LIBRARY_DIRS],
    }


def where_the_libraries_are() -> Dict[str, List[str]]:
    prefix = os.environ.get("QUORVEL_PREFIX")
    return from_prefix(prefix) if prefix else from_pkg_config()


warnings = ["-Wall", "-Wextra"]
if os.environ.get("QUORVEL_WARNINGS_AS_ERRORS") == "1":
    warnings.append("-Werror")

here = os.path.dirname(os.path.abspath(__file__))
extension = Pybind11Extension(
    "quorvel._quorvel",
    sorted(os.path.relpath(path, here) for path in glob(os.path.join(here, "ext", "*.cpp"))),
    cxx_std=17,
    libraries=LIBRARIES,
    extra_compile_args=warnings,
    **where_the_libraries_are(),
)

ParallelCompile("QUORVEL_BUILD_JOBS", default=1).install()
setup(ext_modules=[extension], cmdclass={"build_ext": build_ext})
