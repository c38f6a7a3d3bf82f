#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo need
# (scripts/packages.txt), but only those that are missing. Fails naming every
# package that could not be installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -v '^\s*#' "$here/packages.txt" | sed 's/\s*#.*//; /^\s*$/d')

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing() {
  local p
  for p in "${wanted[@]}"; do installed "$p" || echo "$p"; done
}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

# The Windows build compiles libjpeg-turbo from Debian's source package, which
# apt-get source fetches from the deb-src entries of the same archive.
has_deb_src() {
  grep -qsE '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources ||
    grep -qsE '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list
}
added_src=0
if ! has_deb_src; then
  src=$(mktemp)
  # The Debian stanzas of the deb822 files, as deb-src; else the classic lines.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk -v RS= -v ORS='\n\n' '/URIs:[^\n]*debian/ && /Types:[^\n]*deb/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
  done >"$src"
  if [ ! -s "$src" ] && [ -e /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list >"$src"
    [ -s "$src" ] && $sudo cp "$src" /etc/apt/sources.list.d/showsaver-deb-src.list
  elif [ -s "$src" ]; then
    $sudo cp "$src" /etc/apt/sources.list.d/showsaver-deb-src.sources
  fi
  rm -f "$src"
  added_src=1
fi

mapfile -t todo < <(missing)
if ! ((${#todo[@]})); then
  ((added_src)) && $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq >/dev/null 2>&1
  exit 0
fi
echo "setup: installing ${todo[*]}" >&2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq >"$log" 2>&1; then
  cat "$log" >&2
  echo "setup: apt-get update failed; the packages cannot be installed" >&2
  exit 1
fi
if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${todo[@]}" >"$log" 2>&1; then
  grep -E '^(E|W):' "$log" >&2 || tail -n 20 "$log" >&2
fi
mapfile -t still < <(missing)
if ((${#still[@]})); then
  echo "setup: these packages could not be installed: ${still[*]}" >&2
  exit 1
fi
