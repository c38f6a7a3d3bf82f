#!/usr/bin/env bash
# Builds everything and runs every test: the optimised build, then the
# sanitizer build, then a short fuzzing run of each decoder target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
for preset in dev asan; do
  echo "== $preset build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset tests" >&2
  ctest --preset "$preset"
done
if [ -x scripts/fuzz.sh ]; then
  echo "== short fuzzing run" >&2
  bash scripts/fuzz.sh 60
fi
