# Shared by the scripts beside it, which source it; not a program of its own.
#
# It moves to the checkout's root and sets:
#   root        the checkout's root
#   build_root  where every build directory goes: QUORVEL_BUILD_ROOT, default build/ at the root
#   jobs        parallel jobs for builds, tests and fuzzing: QUORVEL_JOBS, default every core
# and defines install_deps, configure and copy_checkout below. Build settings live in
# CMakePresets.json.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build_root=${QUORVEL_BUILD_ROOT:-$root/build}
jobs=${QUORVEL_JOBS:-$(nproc)}

# install_deps <Debian package>...: installs those that are missing.
install_deps() {
  "$root/scripts/install-deps" "$@"
}

# configure <preset> <build directory> [cmake argument...]: configures the build directory
# from the preset, with the arguments added or overriding the preset's.
configure() {
  local preset=$1 dir=$2
  shift 2
  cmake --preset "$preset" -B "$dir" "$@"
}

# copy_checkout <directory>: copies into it the files a clean clone of this checkout would hold,
# as the working tree has them now, and the new files git does not ignore; no build tree and
# nothing else that is ignored.
copy_checkout() {
  local dest=$1
  mkdir -p "$dest"
  git -C "$root" ls-files --cached --others --exclude-standard -z |
    while IFS= read -r -d '' file; do
      # A tracked file deleted in the working tree is not copied.
      if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
    done | tar --null -T - -cf - | tar -x -C "$dest"
}
