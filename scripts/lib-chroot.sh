# Shared by the scripts that run things in bare Debian chroots (test-debian,
# test-fresh-machine), which source it after lib.sh; not a program of its own. They run as root.
#
# The chroots take their packages from the apt sources configured on this machine, never from
# a mirror written here, so that a machine behind its own mirror works as well as one that
# reaches Debian's.
#
#   host_apt_sources SUITE           the machine's enabled sources of SUITE and its -updates,
#                                    -security and -backports suites, one a line, one-line form
#   make_base_chroot DIR SUITE [PACKAGE...]
#                                    a debootstrap --variant=minbase system of SUITE in DIR, with
#                                    the packages added (and no others); kept and reused while
#                                    the sources and the packages asked for stay the same
#   copy_chroot BASE DIR             a fresh copy of a base system to run things in, with the
#                                    machine's name resolution
#   mount_chroot DIR [full]          /proc; with full also /sys, /dev, /dev/pts and a /dev/shm of
#                                    its own, for programs that need a whole system (wine,
#                                    chromium, a chroot inside)
#   release_chroot DIR               stops what still runs in DIR and unmounts everything under
#                                    it, the mounts of chroots inside it included

# The sources files apt itself reads, with its own rules: sources.list, and in sources.list.d
# the files ending in .list (one-line form) and .sources (deb822); others, such as files renamed
# to disable them, are not read.
apt_source_files() {
  local list parts
  eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  [ -f "$list" ] && printf '%s\n' "$list"
  find "$parts" -maxdepth 1 -type f \( -name '*.list' -o -name '*.sources' \) 2>/dev/null | sort
}

host_apt_sources() {
  local suite=$1 file
  while read -r file; do
    case $file in
      *.sources) awk -v suite="$suite" -v file="$file" "$deb822_to_lines" "$file" ;;
      *) awk -v suite="$suite" "$one_line_sources" "$file" ;;
    esac
  done < <(apt_source_files)
}

# Keeps the entries whose suite is SUITE or SUITE-* with the main component; other
# distributions' and vendors' sources stay out of the chroot.
# shellcheck disable=SC2016 # awk programs
one_line_sources='
  { sub(/#.*/, "") }
  $1 == "deb" {
    options = ""; i = 2
    if ($2 ~ /^\[/) {
      for (; i <= NF; i++) { options = options (options == "" ? "" : " ") $i; if ($i ~ /\]$/) break }
      i++
    }
    uri = $i; dist = $(i + 1); main = 0
    for (j = i + 2; j <= NF; j++) if ($j == "main") main = 1
    if (main && (dist == suite || index(dist, suite "-") == 1)) print
  }'
# shellcheck disable=SC2016
deb822_to_lines='
  BEGIN { RS = ""; FS = "\n" }
  {
    delete field; key = ""
    for (i = 1; i <= NF; i++) {
      if ($i ~ /^#/) continue
      if ($i ~ /^[ \t]/) { if (key != "") field[key] = field[key] "\n" $i; continue }
      colon = index($i, ":")
      if (colon == 0) continue
      key = tolower(substr($i, 1, colon - 1)); value = substr($i, colon + 1)
      gsub(/^[ \t]+|[ \t]+$/, "", value); field[key] = value
    }
    if (tolower(field["enabled"]) == "no" || (" " field["types"] " ") !~ /[ \t]deb[ \t]/) next
    if ((" " field["components"] " ") !~ /[ \t]main[ \t]/) next
    if (index(field["signed-by"], "\n")) {
      printf "%s: a key written into Signed-By is not carried into the chroot; name a key file\n", file > "/dev/stderr"
      exit 1
    }
    options = ""
    if (field["signed-by"] != "") options = "signed-by=" field["signed-by"]
    if (field["architectures"] != "") options = options (options == "" ? "" : " ") "arch=" field["architectures"]
    if (options != "") options = "[" options "] "
    uris = split(field["uris"], uri, /[ \t]+/); suites = split(field["suites"], dist, /[ \t]+/)
    for (u = 1; u <= uris; u++) for (s = 1; s <= suites; s++)
      if (dist[s] == suite || index(dist[s], suite "-") == 1)
        print "deb " options uri[u] " " dist[s] " " field["components"]
  }'

# source_field <one-line entry> uri|signed-by: one field of an entry of host_apt_sources.
source_field() {
  local entry=$1 options=""
  if [[ $entry =~ ^deb\ \[([^]]*)\]\ (.*)$ ]]; then
    options=${BASH_REMATCH[1]}
    entry="deb ${BASH_REMATCH[2]}"
  fi
  case $2 in
    uri) echo "$entry" | awk '{ print $2 }' ;;
    signed-by) echo "$options" | tr ' ' '\n' | sed -n 's/^signed-by=//p' ;;
  esac
}

# write_apt_sources DIR SOURCES: the chroot's sources.list, with the key files it names.
write_apt_sources() {
  local dir=$1 sources=$2 entry key
  printf '%s\n' "$sources" >"$dir/etc/apt/sources.list"
  rm -f "$dir"/etc/apt/sources.list.d/*.list "$dir"/etc/apt/sources.list.d/*.sources
  while read -r entry; do
    key=$(source_field "$entry" signed-by)
    if [ -n "$key" ] && [ ! -e "$dir$key" ]; then
      mkdir -p "$(dirname "$dir$key")"
      cp "$key" "$dir$key"
    fi
  done <<<"$sources"
}

make_base_chroot() {
  local dir=$1 suite=$2 sources mirror_entry mirror key stamp keyring=()
  shift 2
  sources=$(host_apt_sources "$suite")
  mirror_entry=$(awk -v suite="$suite" '$0 ~ "^deb " && (" " $0 " ") ~ (" " suite " ")' \
    <<<"$sources" | head -n 1)
  if [ -z "$mirror_entry" ]; then
    echo "no enabled apt source of $suite main on this machine (read:" \
      "$(apt_source_files | tr '\n' ' '| sed 's/ $//')); a Debian $suite machine has one" >&2
    return 1
  fi
  stamp=$(printf '%s\n' "minbase $suite" "$sources" "packages: $*")
  if [ -d "$dir" ] && [ "$(cat "$dir.stamp" 2>/dev/null)" = "$stamp" ]; then return 0; fi

  mirror=$(source_field "$mirror_entry" uri)
  key=$(source_field "$mirror_entry" signed-by)
  [ -n "$key" ] && keyring=("--keyring=$key")
  echo "making a bare $suite system from $mirror: $dir"
  rm -rf "$dir" "$dir.partial" "$dir.stamp"
  mkdir -p "$(dirname "$dir")"
  if ! debootstrap --variant=minbase "${keyring[@]}" "$suite" "$dir.partial" "$mirror" \
    >"$dir.log" 2>&1; then
    tail -n 30 "$dir.log"
    echo "debootstrap could not make the system (log: $dir.log)" >&2
    return 1
  fi
  write_apt_sources "$dir.partial" "$sources"
  if [ $# -gt 0 ]; then
    cp /etc/resolv.conf "$dir.partial/etc/resolv.conf"
    mount_chroot "$dir.partial"
    chroot "$dir.partial" /bin/sh -c 'apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" &&
      apt-get clean && rm -rf /var/lib/apt/lists/*' sh "$@" >>"$dir.log" 2>&1 || {
      release_chroot "$dir.partial"
      tail -n 30 "$dir.log"
      echo "could not install $* into the bare system (log: $dir.log)" >&2
      return 1
    }
    release_chroot "$dir.partial"
  fi
  rm -f "$dir.partial"/var/cache/apt/archives/*.deb
  mv "$dir.partial" "$dir"
  printf '%s\n' "$stamp" >"$dir.stamp"
}

copy_chroot() {
  local base=$1 dir=$2
  release_chroot "$dir"
  rm -rf "$dir"
  cp -a "$base" "$dir"
  cp /etc/resolv.conf "$dir/etc/resolv.conf"
  # Nothing installed into the chroot starts a service: it would outlive the run and hold its
  # mounts. The same answer schroot and pbuilder give.
  printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
  chmod 755 "$dir/usr/sbin/policy-rc.d"
}

mount_chroot() {
  local dir=$1
  mount -t proc proc "$dir/proc"
  if [ "${2:-}" = full ]; then
    # Slaves of the machine's own mounts: unmounting them later cannot reach the machine's.
    mount --rbind /sys "$dir/sys"
    mount --make-rslave "$dir/sys"
    mount --rbind /dev "$dir/dev"
    mount --make-rslave "$dir/dev"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$dir/dev/shm"
  fi
}

# The mount points at or under a directory, deepest first.
mounts_under() {
  awk -v dir="$1" '$5 == dir || index($5, dir "/") == 1 { print $5 }' /proc/self/mountinfo |
    sort -r
}

# The processes whose root directory is DIR or a directory under it (a chroot inside).
processes_in() {
  local proc
  for proc in /proc/[0-9]*; do
    case $(readlink "$proc/root" 2>/dev/null) in
      "$1" | "$1"/*) echo "${proc#/proc/}" ;;
    esac
  done
}

release_chroot() {
  local dir pids mounted tries=0
  dir=$(realpath -m "$1")
  # Programs left running inside (a wine server, the browser of an interrupted test) end
  # first, or they would hold the mounts.
  pids=$(processes_in "$dir")
  if [ -n "$pids" ]; then
    # shellcheck disable=SC2086 # one pid a word
    kill -TERM $pids 2>/dev/null || true
    while [ -n "$(processes_in "$dir")" ] && [ $tries -lt 50 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
    pids=$(processes_in "$dir")
    # shellcheck disable=SC2086
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  fi
  while read -r mounted; do
    [ -n "$mounted" ] || continue
    umount "$mounted" 2>/dev/null || umount -l "$mounted"
  done < <(mounts_under "$dir")
}
