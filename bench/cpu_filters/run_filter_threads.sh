#!/bin/sh
# Thread scaling of blur and glow 8 x 8 at 1080p (AVX2): runs cpu_filters_bench
# ROUNDS times (with a second binary, the two alternate within each round) and
# prints, per binary, the medians of wall time, busiest-thread CPU and all-thread
# CPU, the 7 / 1 thread ratios (each taken within one round, then the median)
# and the one-thread times against the plain running-sum box blur.
#   run_filter_threads.sh [BIN] [ROUNDS] [OTHER_BIN]
set -eu
bin=${1:-build/release/bench/cpu_filters/cpu_filters_bench}
rounds=${2:-5}
other=${3:-}
[ -x "$bin" ] || { echo "no $bin: build the cpu_filters_bench target first" >&2; exit 1; }
out=$(mktemp -d)
filter='BM_NaiveBoxBlur|BM_(Blur8|Glow8)/level:2/threads:(1|7)/'
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) CPUs"
r=1
while [ "$r" -le "$rounds" ]; do
    for side in a b; do
        b=$bin
        if [ "$side" = b ]; then
            [ -n "$other" ] || continue
            b=$other
        fi
        "$b" --benchmark_filter="$filter" --benchmark_min_time=0.5 --benchmark_format=json \
            --benchmark_out="$out/r${r}_$side.json" --benchmark_out_format=json >/dev/null 2>"$out/r${r}_$side.log"
    done
    echo "round $r done, load $(cut -d' ' -f1-3 /proc/loadavg)"
    r=$((r + 1))
done
python3 - "$out" "$rounds" "$bin" "$other" <<'EOF'
import json, statistics, sys
out, rounds, bins = sys.argv[1], int(sys.argv[2]), [("a", sys.argv[3])] + ([("b", sys.argv[4])] if sys.argv[4] else [])
def load(r, side):
    with open(f"{out}/r{r}_{side}.json") as f:
        return {b["name"].split("/real_time")[0].split("/min_time")[0]: b for b in json.load(f)["benchmarks"]}
def med(xs): return statistics.median(xs)
for side, path in bins:
    runs = [load(r, side) for r in range(1, rounds + 1)]
    naive = [x["BM_NaiveBoxBlur"]["real_time"] for x in runs]
    print(f"== {path}\nplain running-sum box blur: {med(naive):.2f} ms")
    for kind in ("Blur8", "Glow8"):
        for q in (1, 3):
            def get(t, key):
                name = f"BM_{kind}/level:2/threads:{t}/quality:{q}"
                return [x[name][key] for x in runs]
            w1, w7 = get(1, "real_time"), get(7, "real_time")
            b1, b7 = get(1, "busiest_ms"), get(7, "busiest_ms")
            c1, c7 = get(1, "cpu_ms"), get(7, "cpu_ms")
            print(f"{kind} q{q}: wall 1t {med(w1):.2f} 7t {med(w7):.2f} ms, 7/1 {med([b / a for a, b in zip(w1, w7)]):.3f}"
                  f" | busiest 1t {med(b1):.2f} 7t {med(b7):.2f}, 7/1 {med([b / a for a, b in zip(b1, b7)]):.3f}"
                  f" | cpu 7t/1t {med([b / a for a, b in zip(c1, c7)]):.2f}"
                  f" | 1t / plain {med([a / n for a, n in zip(w1, naive)]):.3f}")
EOF
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg); raw results in $out"
