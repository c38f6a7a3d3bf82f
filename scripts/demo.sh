#!/usr/bin/env bash
# Builds everything, makes the demo show in build/demo-show and runs it full
# screen. A key press or the fourth mouse move ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
rm -rf build/demo-show
bash scripts/make-demo.sh build/dev build/demo-show
echo "demo: the show is in build/demo-show (Demo.scr, Demo.epc, Demo.epi, Demo.mid)" >&2
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  cat >&2 <<EOT
demo: there is no X display here, so the show cannot be shown now.
      Run it later on a desktop with:   build/demo-show/Demo.scr /s
      Its settings dialog:              build/demo-show/Demo.scr /c
      Or look at its frames off-screen: build/dev/bin/showrender build/demo-show/Demo.scr --size 1280x720 --ticks 8 -o build/demo-frames
EOT
  exit 0
fi
exec build/demo-show/Demo.scr /s
