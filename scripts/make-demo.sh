#!/usr/bin/env bash
# Builds the demo show from its description into OUT_DIR: Demo.epc, Demo.epi,
# Demo.mid (a tune showpack writes), and Demo.scr and showuninst as links to
# showsaver and showuninst. Run the show afterwards with: OUT_DIR/Demo.scr /s
#
# usage: make-demo.sh [BUILD_DIR] OUT_DIR
#   With BUILD_DIR, the programs of that build folder (BUILD_DIR/bin) and the
#   description of the source tree; without it, the installed programs and the
#   description installed beside this script, or, run from the source tree,
#   the programs of build/dev.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
case $# in
  2)
    if [ ! -d "$1/bin" ]; then
      echo "make-demo: $1/bin is missing; build the project first (cmake --preset dev && cmake --build --preset dev)" >&2
      exit 1
    fi
    bin="$(cd "$1/bin" && pwd)"
    out="$2"
    ;;
  1)
    out="$1"
    if [ -r "$here/demo.json" ]; then
      # Installed as PREFIX/share/showsaver/demo/make-demo.sh beside PREFIX/bin.
      bin="$(cd "$here/../../.." && pwd)/bin"
    else
      # scripts/make-demo.sh in the source tree: the dev preset's build folder.
      tree="$(cd "$here/.." && pwd)"
      if [ ! -d "$tree/build/dev/bin" ]; then
        echo "make-demo: $tree/build/dev/bin is missing; build the project first (cmake --preset dev && cmake --build --preset dev) or name a build folder: $0 BUILD_DIR OUT_DIR" >&2
        exit 1
      fi
      bin="$tree/build/dev/bin"
    fi
    ;;
  *)
    echo "usage: $0 [BUILD_DIR] OUT_DIR" >&2
    exit 1
    ;;
esac
description="$here/demo.json"
[ -r "$description" ] || description="$here/../demo/demo.json"

showpack="$bin/showpack"
for program in showpack showsaver showuninst; do
  if [ ! -x "$bin/$program" ]; then
    echo "make-demo: $bin/$program is missing; build the project first" >&2
    exit 1
  fi
done
for photo in $(grep -o '"/usr/share/backgrounds/[^"]*"' "$description" | tr -d '"'); do
  if [ ! -r "$photo" ]; then
    echo "make-demo: $photo is missing; install the package mate-backgrounds" >&2
    exit 1
  fi
done

# The description names its tune relative to itself: build from a copy that
# lies beside the generated tune.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$description" "$work/demo.json"
"$showpack" tune "$work/tune.mid"
# showpack links the showsaver and showuninst that lie beside it. With
# SHOW_DEMO_WINDOWS (a win64 build's bin folder) it also writes Demo-setup.exe.
options=()
if [ -n "${SHOW_DEMO_WINDOWS:-}" ]; then
  options=(--setup --windows "$SHOW_DEMO_WINDOWS")
fi
"$showpack" build "$work/demo.json" -o "$out" "${options[@]}" >/dev/null
echo "make-demo: the demo show is in $out; run it with: $out/Demo.scr /s" >&2
