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

mapfile -t todo < <(missing)
((${#todo[@]})) || exit 0
echo "setup: installing ${todo[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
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
