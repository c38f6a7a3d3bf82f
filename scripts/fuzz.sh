#!/usr/bin/env bash
# A fuzzing run of every fuzz target (fuzz/fuzz_*.cpp), sharing the given
# number of seconds (default 60) among them. Built with the fuzz preset
# (clang, libFuzzer, AddressSanitizer); FUZZ_BUILD_DIR picks another build
# folder. Fails when a target crashes; the crashing input is left in
# <build>/crashes/<target>/ to be kept as a test case.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build/fuzz}

targets=()
shopt -s nullglob
for src in fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$src" .cpp)")
done
shopt -u nullglob
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz.sh: no fuzz target (fuzz/fuzz_*.cpp) here: nothing was fuzzed" >&2
  exit 1
fi

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target "${targets[@]}" fuzz_seeds

per=$(( seconds / ${#targets[@]} ))
[ "$per" -ge 1 ] || per=1
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  "$build/fuzz/fuzz_seeds" "${t#fuzz_}" "$corpus"
  echo "== fuzzing $t for ${per}s" >&2
  if ! "$build/fuzz/$t" -max_total_time="$per" -max_len=16384 -timeout=20 -rss_limit_mb=2048 \
      -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" 2>"$build/$t.log"; then
    tail -n 60 "$build/$t.log" >&2
    echo "== $t failed; inputs in $crashes" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$build/$t.log" | tail -n 2 >&2 || true
  fi
done
exit $status
