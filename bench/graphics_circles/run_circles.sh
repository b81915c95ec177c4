#!/bin/sh
# The circles scene through pennon_harness (CPU renderer, no pictures but the
# last, frames timed) beside circles.py drawing the same circles with pycairo,
# taken in turns for ROUNDS rounds; prints each side's median milliseconds a
# frame, each round's ratio and the median ratio.
#   run_circles.sh [BUILD_DIR] [ROUNDS] [FRAMES] [RASTER_THREADS]
set -eu
build=${1:-build/release}
rounds=${2:-3}
frames=${3:-120}
threads=${4:-4}
here=$(dirname "$0")
harness=$build/core/loading/pennon_harness
movie=$build/bench/graphics_circles/movies/Circles.swf
[ -x "$harness" ] || { echo "no $harness: build it first" >&2; exit 1; }
if [ ! -f "$movie" ]; then
    # A build without the benchmarks: the movie compiled here.
    movie=$(mktemp -d)/Circles.swf
    haxe -cp "$here/programs" -main Circles -swf-version 11 -swf-header 1280:720:60:FFFFFF -swf "$movie"
fi
out=$(mktemp -d)
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) CPUs, $threads raster threads"
ratios=""
r=1
while [ "$r" -le "$rounds" ]; do
    ours=$(PENNON_RASTER_THREADS=$threads "$harness" "$movie" "$frames" "$out" --pictures=last --timing 2>/dev/null |
        sed -n 's/^frame times: median \([0-9.]*\) ms.*/\1/p')
    theirs=$(/usr/bin/python3 "$here/programs/circles.py" "$frames" "$out/cairo.png" |
        sed -n 's/^cairo: \([0-9.]*\) ms.*/\1/p')
    ratio=$(python3 -c "print(f'{$ours / $theirs:.2f}')")
    echo "round $r: pennon $ours ms a frame, pycairo $theirs ms, ratio $ratio"
    ratios="$ratios $ratio"
    r=$((r + 1))
done
python3 -c "import statistics, sys; print(f'median ratio {statistics.median(map(float, sys.argv[1:])):.2f}')" $ratios
echo "pictures of the last frame: $out/frame_$(printf %04d "$frames").png and $out/cairo.png"
