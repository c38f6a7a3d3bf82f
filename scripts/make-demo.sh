#!/usr/bin/env bash
# Builds the demo show from demo/demo.json into OUT_DIR with the programs of a
# build folder: Demo.epc, Demo.epi, Demo.mid (a tune showpack writes), and
# Demo.scr and showuninst as links to the built showsaver and showuninst.
# Run the show afterwards with: OUT_DIR/Demo.scr /s
#
# usage: scripts/make-demo.sh BUILD_DIR OUT_DIR
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR" >&2
  exit 1
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$2"
if [ ! -d "$1/bin" ]; then
  echo "make-demo: $1/bin is missing; build the project first (cmake --preset dev && cmake --build --preset dev)" >&2
  exit 1
fi
build="$(cd "$1" && pwd)"

showpack="$build/bin/showpack"
saver="$build/bin/showsaver"
uninst="$build/bin/showuninst"
for program in "$showpack" "$saver" "$uninst"; do
  if [ ! -x "$program" ]; then
    echo "make-demo: $program is missing; build the project first (cmake --build $1)" >&2
    exit 1
  fi
done
for photo in $(grep -o '"/usr/share/backgrounds/[^"]*"' "$root/demo/demo.json" | tr -d '"'); do
  if [ ! -r "$photo" ]; then
    echo "make-demo: $photo is missing; install the package mate-backgrounds" >&2
    exit 1
  fi
done

# The description names its tune relative to itself: build from a copy that
# lies beside the generated tune.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root/demo/demo.json" "$work/demo.json"
"$showpack" tune "$work/tune.mid"
"$showpack" build "$work/demo.json" -o "$out" --saver "$saver" --uninstaller "$uninst" >/dev/null
echo "make-demo: the demo show is in $out; run it with: $out/Demo.scr /s" >&2
