#!/bin/sh
# The game scenes (Bitmaps, Shapes, Texts, Tiles, Filters, Circles: 1280 x 720 at 60
# fps, driven by enterFrame) through the desktop player under Xvfb for SECONDS
# each, with RASTER_THREADS raster threads, beside scenes.py drawing the same
# scene with pycairo (Bitmaps, Shapes and Texts; Circles with
# graphics_circles/programs/circles.py), in the same run. Prints the
# frames a second the movie saw (from its own traces of the frames made and getTimer(), the first second left out),
# Texts' time from making its fields to the next frame (the first drawn between), and pycairo's median milliseconds a frame.
# COUNT, when set, is the number of objects of every scene (sprite growth).
#   [COUNT=N] run_scenes.sh [BUILD_DIR] [SECONDS] [RASTER_THREADS] [SCENE...]
set -eu
build=${1:-build/release}
seconds=${2:-20}
threads=${3:-4}
[ $# -ge 3 ] && shift 3 || shift $#
scenes=${*:-Bitmaps Shapes Texts Tiles Filters Circles}
here=$(dirname "$0")
player=$build/desktop/pennon
[ -x "$player" ] || { echo "no $player: build it first" >&2; exit 1; }
movies=$build/bench/game_scenes/movies
out=$(mktemp -d)
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) CPUs, $threads raster threads"
for scene in $scenes; do
    movie=$movies/$scene.swf
    if [ ! -f "$movie" ]; then
        movie=$out/$scene.swf
        haxe -cp "$here/programs" -main "$scene" -swf-version 11 -swf-header 1280:720:60:FFFFFF -swf "$movie"
    fi
    log=$out/$scene.log
    PENNON_RASTER_THREADS=$threads PENNON_PERF_LOG=${PENNON_PERF_LOG:-5} timeout -s TERM "$seconds" \
        xvfb-run -a -s "-screen 0 1600x1000x24" "$player" ${COUNT:+-Pcount=$COUNT} "$movie" >"$log" 2>&1 || true
    fps=$(sed -n 's/.*avm_trace.*frames \([0-9]*\) time \([0-9]*\).*/\1 \2/p' "$log" |
        awk 'NR == 1 { f0 = $1; t0 = $2 } { f = $1; t = $2 }
             END { if (NR > 1) printf "%.1f", (f - f0) * 1000 / (t - t0); else printf "none" }')
    made=$(sed -n 's/.*avm_trace.*fields made at \([0-9]*\).*/\1/p' "$log" | head -1)
    first=$(sed -n 's/.*avm_trace.*first frame at \([0-9]*\).*/\1/p' "$log" | head -1)
    # Texts: from the fields' making to the next frame, the first one drawn between.
    [ -n "$made" ] && [ -n "$first" ] && first=$((first - made))
    perf=$(sed -n 's/.*pennon_perf: \(.*\)/\1/p' "$log" | tail -1)
    cairo=none
    case $scene in Bitmaps | Shapes | Texts)
        cairo=$(/usr/bin/python3 "$here/programs/scenes.py" "$(echo "$scene" | tr A-Z a-z)" 120 ${COUNT:-} |
            sed -n 's/^cairo: \([0-9.]*\) ms.*/\1/p') ;;
    Circles)
        cairo=$(/usr/bin/python3 "$here/../graphics_circles/programs/circles.py" 120 |
            sed -n 's/^cairo: \([0-9.]*\) ms.*/\1/p') ;;
    esac
    echo "$scene${COUNT:+ x$COUNT}: pennon $fps fps${first:+, fields made to next frame $first ms}; pycairo $cairo ms a frame (log $log)"
    echo "  last perf line: $perf"
done
