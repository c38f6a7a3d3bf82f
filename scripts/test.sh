#!/usr/bin/env bash
# Builds everything and runs every test: the Windows programs (cross-built
# with mingw-w64, their tests under Wine), the optimised Linux build (with
# the Windows programs' end-to-end tests under Wine on a private X server),
# the sanitizer build, then a short fuzzing run of each decoder target. Ends
# with one line "tests: N passed, N failed" over all builds, where the
# fuzzing run counts as one more item.
#
# The run is marked as CI (SHOW_CI=1): setup.sh has installed every tool
# the tests use, so a test that cannot run here fails instead of skipping.
# Whatever still skips is listed with its reason before the closing line, as
# is every step that was expected and missing.
set -euo pipefail
cd "$(dirname "$0")/.."
export SHOW_CI=1
bash scripts/setup.sh
passed=0
failed=0
status=0
skipped=()

# missing WHAT: a step that should have run and could not, counted as failed.
missing() {
  echo "== MISSING: $1" >&2
  failed=$((failed + 1))
  status=1
}

# run_tests PRESET: the preset's tests, counted; the skips they reported
# are kept for the end.
run_tests() {
  local log summary total bad dir
  dir="build/$1"
  log=$(mktemp)
  ctest --preset "$1" 2>&1 | tee "$log" || status=1
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  rm -f "$log"
  if [ -z "$summary" ]; then
    missing "the $1 build has no tests to run (or ctest did not finish)"
    return
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  # ctest prints a passing test's output nowhere but its log: every
  # "[  SKIPPED ]" there, with the reason GoogleTest printed above it.
  if [ -f "$dir/Testing/Temporary/LastTest.log" ]; then
    mapfile -t -O "${#skipped[@]}" skipped < <(awk -v preset="$1" '
      /^\[ RUN      \]/ { why = ""; reason = 0; listing = 0; next }
      /^\[  SKIPPED \] [0-9]+ tests?, listed below/ { listing = 1; next }
      /^\[  SKIPPED \]/ && !listing { sub(/ \([0-9]+ ms\)$/, ""); print preset ": " substr($0, 14) (why == "" ? "" : ": " why) }
      /^\[/ { reason = 0; next }
      /: Skipped$/ { reason = 1; next }
      reason && NF { why = why (why == "" ? "" : " / ") $0 }
    ' "$dir/Testing/Temporary/LastTest.log")
  fi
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
  missing "wine is not installed (setup.sh installs it): the Windows programs were neither built nor tested"
fi

for preset in dev asan; do
  echo "== $preset build" >&2
  if [ "$preset" = dev ]; then
    cmake --preset dev "${dev_options[@]}" >/dev/null
  else
    cmake --preset "$preset" >/dev/null
  fi
  cmake --build --preset "$preset"
  if [ "$preset" = dev ] && ((${#dev_options[@]})) &&
    ! ctest --preset dev -N -L '^wine$' | grep -qE '^Total Tests: [1-9]'; then
    missing "the dev build has no Wine tests, though the Windows programs were built"
  fi
  echo "== $preset tests" >&2
  run_tests "$preset"
done

if [ -x scripts/fuzz.sh ]; then
  echo "== short fuzzing run" >&2
  if bash scripts/fuzz.sh 60; then
    passed=$((passed + 1))
  else
    echo "== the fuzzing run failed" >&2
    failed=$((failed + 1))
  fi
else
  missing "scripts/fuzz.sh is not there or has lost its run bit: no fuzzing run"
fi

if ((${#skipped[@]})); then
  echo "== skipped (${#skipped[@]}):" >&2
  printf '   %s\n' "${skipped[@]}" >&2
fi
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ] || status=1
exit $status
