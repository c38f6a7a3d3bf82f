#!/usr/bin/env bash
# Builds everything and runs every test: the Windows programs (cross-built
# with mingw-w64, their tests under Wine), the optimised Linux build (with
# the Windows programs' end-to-end tests under Wine on a private X server),
# the sanitizer build, then a short fuzzing run of each decoder target. Ends
# with one line "tests: N passed, N failed" over all builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
passed=0
failed=0
status=0

# run_tests PRESET: the preset's tests, counted.
run_tests() {
  local log summary total bad
  log=$(mktemp)
  ctest --preset "$1" 2>&1 | tee "$log" || status=1
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  rm -f "$log"
  if [ -z "$summary" ]; then
    status=1
    return
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

dev_options=()
if command -v wine >/dev/null; then
  echo "== win64 build" >&2
  bash scripts/win64-deps.sh
  cmake --preset win64 -DSHOW_BENCH=OFF >/dev/null
  cmake --build --preset win64
  echo "== win64 tests (under Wine)" >&2
  run_tests win64
  dev_options=(-DSHOW_WIN64_BIN="$PWD/build/win64/bin")
else
  echo "== no wine here: the Windows programs are not built" >&2
fi

for preset in dev asan; do
  echo "== $preset build" >&2
  if [ "$preset" = dev ]; then
    cmake --preset dev "${dev_options[@]}" >/dev/null
  else
    cmake --preset "$preset" >/dev/null
  fi
  cmake --build --preset "$preset"
  echo "== $preset tests" >&2
  run_tests "$preset"
done
if [ -x scripts/fuzz.sh ]; then
  echo "== short fuzzing run" >&2
  bash scripts/fuzz.sh 60 || status=1
fi
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ] || status=1
exit $status
