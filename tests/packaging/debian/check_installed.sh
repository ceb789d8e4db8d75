#!/bin/bash
# Runs inside a bare Debian chroot as root, from the directory holding the packages (*.deb:
# every package the source builds but the debug symbols). Installs them as a user would into the
# bare system, so that their own dependencies are all they get, asks the tool the README's
# example and the Python module a negotiation, then removes them and checks that nothing of
# theirs is left. (What a program built against them sees is the autopkgtest's part:
# debian/tests/consumer.)
set -euo pipefail
# The bare system has no apt-utils; debconf's warning about that is no finding.
export DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes LC_ALL=C.UTF-8
apt=(apt-get -y -qq --no-install-recommends -o Dpkg::Use-Pty=0)
debs=(./*.deb)
packages=()
for deb in "${debs[@]}"; do packages+=("$(dpkg-deb --field "$deb" Package)"); done
installed_files=$(mktemp)

fail() {
  echo "debian chroot: $*" >&2
  exit 1
}

apt-get update -qq
"${apt[@]}" install "${debs[@]}" >/dev/null
dpkg -L "${packages[@]}" | grep -vx '/\.' | sort -u >"$installed_files"
echo "installed: ${packages[*]} ($(wc -l <"$installed_files") paths)"

expected="en_US: the request en_NZ is not available; first available tag in the priority list of its language en"
answer=$(quorvel resolve --available de_DE,en_GB,en_US,fr_FR --prefer fr_FR --explain EN-nz)
[ "$answer" = "$expected" ] || fail "quorvel resolve answered: $answer"
echo "quorvel resolve: $answer"

answer=$(python3 -c "import quorvel; print(quorvel.Entity(['de_DE','en_US']).negotiate('en-NZ').tag)")
[ "$answer" = en_US ] || fail "the Python module (python3-quorvel) answered: $answer"
echo "python3 quorvel: $answer"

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
done <"$installed_files"
rm -f "$installed_files"
[ ${#left[@]} -eq 0 ] || fail "left behind after the purge: ${left[*]}"
echo "removed: nothing of the packages is left"
