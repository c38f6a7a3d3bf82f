#!/usr/bin/env bash
# Runs the effects and tick benchmarks natively (build/dev) and as Windows
# programs under Wine (build/win64), one program after the other, and prints
# each benchmark's time on both with the Windows/Linux ratio.
#
#   scripts/bench-win64.sh [--dev DIR] [--win DIR] [--out DIR] [--rounds N] [--only PROGRAM]
#                          [benchmark options...]
#
# Build first: cmake --build build/dev --target bench_effects bench_tick and
# cmake --build build/win64 --target bench_effects bench_tick. Further options
# go to every benchmark program (e.g. --benchmark_filter=BM_Effect, or
# --benchmark_repetitions=3, whose medians are then compared). The JSON
# of each run is kept in --out (default build/bench-win64). Run it on a quiet
# machine: the figures are wall-clock times. On a shared one, --rounds N runs
# the Linux and the Windows program in turn N times and keeps each
# benchmark's fastest round. --only bench_tick (or bench_effects) runs that
# program alone, e.g. with --benchmark_filter=BM_Tick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dev=$root/build/dev
win=$root/build/win64
out=$root/build/bench-win64
rounds=1
only=
args=()
while (($#)); do
  case $1 in
    --dev) dev=$2; shift 2 ;;
    --win) win=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
# Wine takes only an absolute prefix.
dev=$(realpath -m "$dev") win=$(realpath -m "$win") out=$(realpath -m "$out")
mkdir -p "$out"
export WINEPREFIX=${WINEPREFIX:-$win/wineprefix} WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

programs=(effects/bench_effects engine/bench_tick)
if [[ -n $only ]]; then
  kept=()
  for p in "${programs[@]}"; do [[ $(basename "$p") == "$only" ]] && kept+=("$p"); done
  ((${#kept[@]})) || { echo "bench-win64: no program $only" >&2; exit 1; }
  programs=("${kept[@]}")
fi
for p in "${programs[@]}"; do
  for exe in "$dev/bench/$p" "$win/bench/$p.exe"; do
    [[ -x $exe || -f $exe ]] || { echo "bench-win64: $exe is not built" >&2; exit 1; }
  done
done

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
for p in "${programs[@]}"; do
  name=$(basename "$p")
  for ((r = 1; r <= rounds; r++)); do
    echo "running $name (Linux), round $r" >&2
    "$dev/bench/$p" --benchmark_format=json "${args[@]}" >"$out/$name.linux.$r.json"
    echo "running $name.exe (Windows, under Wine), round $r" >&2
    # Wine's own messages go to stderr; the program's JSON to stdout.
    wine "$win/bench/$p.exe" --benchmark_format=json "${args[@]}" >"$out/$name.win64.$r.json" \
      2>"$out/$name.win64.$r.log"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

python3 - "$out" "$rounds" "${programs[@]}" <<'PY'
import json, sys, os

out, rounds, programs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

def load(path, kind):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    # Anything a program printed before its JSON is not part of it.
    data = json.loads(text[text.index("{"):])
    # With --benchmark_repetitions, the median of the repetitions; else the
    # one run.
    runs = {}
    medians = {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            continue
        t = b[kind] * scale[b.get("time_unit", "ns")]
        name = b.get("run_name", b["name"])
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = t
        else:
            runs.setdefault(name, t)
    runs.update(medians)
    return data.get("context", {}), runs

# Wall time is what a user sees; the process's CPU time is steadier on a
# shared machine, where other work stretches the wall time of either side.
for p in programs:
    name = os.path.basename(p)
    def fastest(system, kind):
        ctx, best = {}, {}
        for r in range(1, rounds + 1):
            ctx, times = load(os.path.join(out, f"{name}.{system}.{r}.json"), kind)
            for n, t in times.items():
                best[n] = min(t, best.get(n, t))
        return ctx, best
    lctx, lin = fastest("linux", "real_time")
    _, win = fastest("win64", "real_time")
    _, lcpu = fastest("linux", "cpu_time")
    _, wcpu = fastest("win64", "cpu_time")
    print(f"\n{name}: time per iteration, ms ({lctx.get('num_cpus', '?')} CPUs, "
          f"{lctx.get('mhz_per_cpu', '?')} MHz)")
    width = max([len(n) for n in lin] + [9])
    print(f"{'benchmark':<{width}}  {'wall Linux':>10}  {'Windows':>10}  {'Win/Linux':>9}"
          f"  {'CPU Linux':>10}  {'Windows':>10}  {'Win/Linux':>9}")
    for n, t in lin.items():
        if n in win:
            print(f"{n:<{width}}  {t:>10.3f}  {win[n]:>10.3f}  {win[n] / t:>9.2f}"
                  f"  {lcpu[n]:>10.3f}  {wcpu[n]:>10.3f}  {wcpu[n] / lcpu[n]:>9.2f}")
    for n in [n for n in lin if n not in win]:
        print(f"{n:<{width}}  {lin[n]:>10.3f}  {'-':>10}")
    for n in [n for n in win if n not in lin]:
        print(f"{n:<{width}}  {'-':>10}  {win[n]:>10.3f}")
PY
