#!/bin/sh
# Runs backend_bench once per raster thread count (the backend reads
# PENNON_RASTER_THREADS once per process), the counts interleaved and the
# whole round repeated, then prints the medians in ms per frame and the goal
# ratios (each taken within one round, then the median).
#   run_backend_bench.sh [BUILD_DIR] [ROUNDS] [THREAD COUNTS...]
set -eu
build=${1:-build/release}
rounds=${2:-3}
shift 2 2>/dev/null || shift $#
counts=${*:-1 2 4 7}
bin=$build/bench/render_software/backend_bench
[ -x "$bin" ] || { echo "no $bin: build the backend_bench target first" >&2; exit 1; }
out=$(mktemp -d)
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) CPUs"
r=1
while [ "$r" -le "$rounds" ]; do
    for t in $counts; do
        filter='Backend_'
        [ "$t" = 1 ] && filter='.'
        PENNON_RASTER_THREADS=$t "$bin" --benchmark_filter="$filter" --benchmark_format=json \
            --benchmark_out="$out/r${r}_t${t}.json" --benchmark_out_format=json >/dev/null 2>"$out/r${r}_t${t}.log"
    done
    echo "round $r done, load $(cut -d' ' -f1-3 /proc/loadavg)"
    r=$((r + 1))
done
python3 - "$out" "$rounds" $counts <<'EOF'
import json, statistics, sys
out, rounds, counts = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
runs = {}  # (round, threads) -> name -> (ms, counters)
for r in range(1, rounds + 1):
    for t in counts:
        with open(f"{out}/r{r}_t{t}.json") as f:
            data = json.load(f)
        runs[(r, t)] = {b["name"].split("/manual_time")[0].split("/real_time")[0].split("/min_time")[0]: b
                        for b in data["benchmarks"]}
rows = [("Backend_damage/5", "5% damage"), ("Backend_damage/60", "60% damage"), ("Backend_whole", "whole frame"),
        ("Backend_cold", "whole, nothing kept"), ("Backend_pipelined", "whole, pipelined")]
def key(runmap, prefix):
    for k, v in runmap.items():
        if k.startswith(prefix): return v
    return None
def med(xs): return statistics.median(xs) if xs else float("nan")
print("ms per frame, median of", rounds, "rounds")
print("threads | " + " | ".join(label for _, label in rows))
for t in counts:
    cells = []
    for name, _ in rows:
        xs = [key(runs[(r, t)], name)["real_time"] for r in range(1, rounds + 1)]
        cells.append(f"{med(xs):.2f} (min {min(xs):.2f} max {max(xs):.2f})")
    print(f"{t:>7} | " + " | ".join(cells))
parts = ["cpu_ms", "busiest_ms", "frame/damage_ms", "frame/shapes_ms", "frame/layers_ms", "frame/rasterize_ms",
         "frame/copy_out_ms"]
for name, label in rows[:1] + rows[2:3]:
    print(f"{label}, ms per frame (median): " + " | ".join(parts))
    for t in counts:
        cells = [med([key(runs[(r, t)], name).get(p, float("nan")) for r in range(1, rounds + 1)]) for p in parts]
        print(f"{t:>7} | " + " | ".join(f"{c:.2f}" for c in cells))
for name, label in rows[:2]:
    b = key(runs[(1, counts[0])], name)
    print(f"{label}: damage {b.get('damage', 0):.3f} of the stage, drawn {b.get('drawn', 0):.3f} per frame, "
          f"partly {b.get('partly', 0):.2f} of frames, {int(b.get('moved', 0))} fills moved")
if "1" in counts:
    cairo = [key(runs[(r, "1")], "Cairo_whole")["real_time"] for r in range(1, rounds + 1)]
    print(f"cairo whole frame, 1 thread: {med(cairo):.2f} ms (min {min(cairo):.2f} max {max(cairo):.2f})")
    w1 = [key(runs[(r, "1")], "Backend_whole")["real_time"] for r in range(1, rounds + 1)]
    print(f"goal whole 1 thread / cairo <= 0.5: {med([a / b for a, b in zip(w1, cairo)]):.3f}")
    c1 = [key(runs[(r, "1")], "Backend_cold")["real_time"] for r in range(1, rounds + 1)]
    print(f"  (nothing kept: {med([a / b for a, b in zip(c1, cairo)]):.3f})")
    if "4" in counts:
        w4 = [key(runs[(r, "4")], "Backend_whole")["real_time"] for r in range(1, rounds + 1)]
        c4 = [key(runs[(r, "4")], "Backend_cold")["real_time"] for r in range(1, rounds + 1)]
        print(f"goal whole 4 threads / 1 thread <= 0.35: {med([a / b for a, b in zip(w4, w1)]):.3f}"
              f" (nothing kept: {med([a / b for a, b in zip(c4, c1)]):.3f})")
        p1 = [key(runs[(r, "1")], "Backend_pipelined")["real_time"] for r in range(1, rounds + 1)]
        p4 = [key(runs[(r, "4")], "Backend_pipelined")["real_time"] for r in range(1, rounds + 1)]
        print(f"  pipelined whole, 4 threads / 1 thread: {med([a / b for a, b in zip(p4, p1)]):.3f}"
              f" (4 threads pipelined / not: {med([a / b for a, b in zip(p4, w4)]):.3f})")
EOF
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg); raw results in $out"
