#!/usr/bin/env bash
# Builds everything and runs every test: the optimised build, then the
# sanitizer build, then a short fuzzing run of each decoder target. Ends with
# one line "tests: N passed, N failed" over both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
passed=0
failed=0
status=0
for preset in dev asan; do
  echo "== $preset build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset tests" >&2
  log=$(mktemp)
  ctest --preset "$preset" 2>&1 | tee "$log" || status=1
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  rm -f "$log"
  if [ -z "$summary" ]; then
    status=1
    continue
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done
if [ -x scripts/fuzz.sh ]; then
  echo "== short fuzzing run" >&2
  bash scripts/fuzz.sh 60 || status=1
fi
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ] || status=1
exit $status
