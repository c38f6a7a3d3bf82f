#!/usr/bin/env bash
# Builds the demo show for Windows into OUT_DIR, as it is installed there:
# Demo.epc, Demo.epi and Demo.mid made by the Linux showpack (build/dev), and
# Demo.scr and showuninst.exe copied from the Windows build (build/win64);
# beside them Demo-setup.exe, the one file that installs it.
# Run it under Wine with: (cd OUT_DIR && wine Demo.scr /s), or install it
# with: wine OUT_DIR/Demo-setup.exe
#
# usage: make-demo-win64.sh OUT_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: $0 OUT_DIR}"
win="$root/build/win64/bin"
for program in showsaver.scr showuninst.exe showsetup.exe; do
  if [ ! -f "$win/$program" ]; then
    echo "make-demo-win64: $win/$program is missing; build the Windows programs first" \
      "(scripts/win64-deps.sh && cmake --preset win64 && cmake --build --preset win64)" >&2
    exit 1
  fi
done
SHOW_DEMO_WINDOWS="$win" bash "$root/scripts/make-demo.sh" "$root/build/dev" "$out"
# Windows has no links in a show's folder: the programs themselves.
rm -f "$out/Demo.scr" "$out/showuninst"
cp "$win/showsaver.scr" "$out/Demo.scr"
cp "$win/showuninst.exe" "$out/showuninst.exe"
echo "make-demo-win64: the Windows demo show is in $out; run it with: (cd $out && wine Demo.scr /s), or install it: wine $out/Demo-setup.exe" >&2
