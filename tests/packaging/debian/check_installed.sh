#!/bin/bash
# Runs inside a bare Debian chroot as root, from the directory holding the packages (*.deb) and
# the packaging tests' consumer (consumer.cpp, find_package/). Installs the packages as a user
# would, builds and runs the consumer through the CMake package and through pkg-config, asks the
# tool the README's example, then removes the packages and checks that nothing of theirs is left.
set -euo pipefail
# The bare system has no apt-utils; debconf's warning about that is no finding.
export DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes LC_ALL=C.UTF-8
here=$(pwd)
packages=(libquorvel-4-0-1 libquorvel-dev quorvel)
apt=(apt-get -y -qq --no-install-recommends -o Dpkg::Use-Pty=0)

fail() {
  echo "debian chroot: $*" >&2
  exit 1
}

apt-get update -qq
# Into the bare system first, so that the packages' own dependencies are all they get.
"${apt[@]}" install ./libquorvel-4-0-1_*.deb ./libquorvel-dev_*.deb ./quorvel_*.deb >/dev/null
dpkg -L "${packages[@]}" | grep -vx '/\.' | sort -u >"$here/installed-files"
echo "installed: ${packages[*]} ($(wc -l <"$here/installed-files") paths)"

"${apt[@]}" install g++ cmake make pkg-config >/dev/null

# find_package: nothing tells CMake where to look; the system's package must be found.
cmake -S "$here/find_package" -B "$here/build-find-package" -DCMAKE_BUILD_TYPE=Release >/dev/null
found=$(sed -n 's/^quorvel_DIR:PATH=//p' "$here/build-find-package/CMakeCache.txt")
grep -qxF "$found" "$here/installed-files" || fail "find_package found another package: '$found'"
cmake --build "$here/build-find-package" >/dev/null
echo -n "find_package: " && "$here/build-find-package/consumer"

# pkg-config: the command line the README gives.
[ "$(pkg-config --modversion quorvel-4-0)" = 4.0.0 ] ||
  fail "pkg-config reports version $(pkg-config --modversion quorvel-4-0)"
# shellcheck disable=SC2046 # the flags are words
c++ -std=c++17 "$here/consumer.cpp" -o "$here/consumer-pkg-config" \
  $(pkg-config --cflags --libs quorvel-4-0)
echo -n "pkg-config: " && "$here/consumer-pkg-config"

expected="en_US: the request en_NZ is not available; first available tag in the priority list of its language en"
answer=$(quorvel resolve --available de_DE,en_GB,en_US,fr_FR --prefer fr_FR --explain EN-nz)
[ "$answer" = "$expected" ] || fail "quorvel resolve answered: $answer"
echo "quorvel resolve: $answer"
[ -f /usr/share/man/man1/quorvel.1.gz ] || fail "the tool's man page is not installed"

"${apt[@]}" purge "${packages[@]}" >/dev/null
if dpkg-query -W "${packages[@]}" >/dev/null 2>&1; then
  fail "still known to dpkg after the purge: $(dpkg-query -W "${packages[@]}" 2>&1 | tr '\n' ' ')"
fi
# What remains of the installed paths must belong to another package (a shared directory).
left=()
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path")
  fi
done <"$here/installed-files"
[ ${#left[@]} -eq 0 ] || fail "left behind after the purge: ${left[*]}"
echo "removed: nothing of the packages is left"
