#!/usr/bin/env bash
# A Starling-like Stage3D movie (batches of textured quads, a render-to-texture
# pass, a Sprite over them) in the real window on the X server this runs under
# (xvfb-run): the player must make its Context3D on whatever Vulkan device
# there is, a software one included (llvmpipe, where 2D frames stay on the
# CPU), and once the movie says its 30th frame is drawn, the window must show
# the headless harness's picture of it drawn on the GPU.
# Usage: stage3d_window_test.sh PENNON HARNESS MOVIE
set -euo pipefail
pennon="$1" harness="$2" movie="$3"
source "$(dirname "${BASH_SOURCE[0]}")/player_home.sh"
mkdir -p "$work/harness"

status=0
"$harness" "$movie" 32 "$work/harness" "--trace=$work/harness.trace" --renderer gpu >"$work/harness.log" 2>&1 ||
    status=$?
if grep -q "no GPU device" "$work/harness.log"; then echo "no Vulkan device: skipped"; exit 0; fi
[[ "$status" == 0 ]] || { cat "$work/harness.log"; echo "the harness failed"; exit 1; }
[[ "$(sed -n '1p;3p' "$work/harness.trace")" == $'context made\nframe 30 drawn' ]] ||
    { cat "$work/harness.trace"; echo "the harness didn't draw the movie"; exit 1; }
# driverInfo names the device; on a software one it begins "Software".
harness_driver="$(sed -n 2p "$work/harness.trace")"
if [[ "$harness_driver" == *llvmpipe* && "$harness_driver" != "driverInfo Software "* ]]; then
    echo "the harness's context on llvmpipe: $harness_driver"; exit 1
fi

fail_line="avm_trace: error" fail_says="the movie got no context"

"$pennon" "$movie" >"$work/log" 2>&1 &
pid=$!
wait_for "frame 30 drawn"
grep -q "avm_trace: context made" "$work/log" || { cat "$work/log"; echo "no context"; exit 1; }
driver="$(grep -o "avm_trace: driverInfo .*" "$work/log" | head -n 1)"
[[ -n "$driver" ]] || { cat "$work/log"; echo "no driverInfo traced"; exit 1; }
if grep -q "Frames stay on the CPU on .*: a software adapter" "$work/log"; then
    echo "a software adapter: 2D frames on the CPU, Stage3D on the device"
    [[ "$driver" == "avm_trace: driverInfo Software "* ]] ||
        { echo "the context on a software adapter reads \"${driver#avm_trace: }\""; exit 1; }
else
    [[ "$driver" != "avm_trace: driverInfo Software "* ]] ||
        { echo "the context on the GPU reads \"${driver#avm_trace: }\""; exit 1; }
fi
echo "${driver#avm_trace: }"

window="$(xdotool search --sync --onlyvisible --name "$(basename "$movie")" | head -n 1)"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The menu bar's band is above the movie; the movie's picture is below it.
bar=24
[[ "$WIDTH" == 400 && "$HEIGHT" == $((300 + bar)) ]] ||
    { echo "window is ${WIDTH}x${HEIGHT}, not the movie's 400x300 below the menu bar"; exit 1; }
HEIGHT=300 Y=$((Y + bar))
# The scene is the same on every frame; the screen may lag the log by a
# frame, so it is taken until it matches (or the wait ends).
match=0 ae=""
until=$((SECONDS + 60))
while ((SECONDS < until)); do
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/screen.png"
    ae="$(compare -metric AE -fuzz 3% "$work/screen.png" "$work/harness/frame_0032.png" null: 2>&1 || true)"
    ae="${ae%% *}"
    if [[ "$ae" =~ ^[0-9]+$ ]] && (( ae <= 120 )); then match=1; break; fi
    kill -0 "$pid" 2>/dev/null || { cat "$work/log"; echo "the player ended early"; exit 1; }
done
echo "the window against the harness's frame: ${ae} pixels differ"
(( match == 1 )) || { echo "the window doesn't show the Stage3D scene"; exit 1; }

stop_player
echo "ok"
