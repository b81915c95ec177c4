#!/usr/bin/env bash
# Plays the demo movie in the real window on the X server this runs under
# (xvfb-run), takes a screenshot of the screen with ImageMagick's `import`
# once the first frame is shown, and finds the headless harness's picture of
# the frame on screen among the movie's first frames; then SIGTERM must end
# the player with status 0. PENNON_RENDERER=gpu in the environment checks the
# all-GPU path the same way. (A movie that can't load: load_failed_dialog_test.sh.)
# Usage: play_screenshot_test.sh PENNON HARNESS MOVIE
set -euo pipefail
pennon="$1" harness="$2" movie="$3"
source "$(dirname "${BASH_SOURCE[0]}")/player_home.sh"

"$harness" "$movie" 72 "$work/harness" >/dev/null 2>&1

"$pennon" "$movie" >"$work/log" 2>&1 &
pid=$!
# Wait for the player's own word that its first frame is on screen (a hung
# player ends the test after two minutes).
for _ in $(seq 1 120000); do
    grep -q "Startup, since the process started" "$work/log" && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/log"; echo "the player ended before showing a frame"; exit 1; }
    sleep 0.001
done
grep -q "Startup, since the process started" "$work/log" || { echo "no first frame"; exit 1; }
# The player plays on the dummy driver's device and keeps shared objects on disk.
grep -q "Audio output: .* (2 channels, 44100 Hz, follows the system default: true)" "$work/log" ||
    { cat "$work/log"; echo "no audio output"; exit 1; }
[[ -d "$XDG_DATA_HOME/pennon/SharedObjects" ]] || { cat "$work/log"; echo "no storage folder made"; exit 1; }
# With PENNON_RENDERER=gpu the frames are drawn by the all-GPU path.
if [[ "${PENNON_RENDERER:-}" == gpu ]]; then
    grep -q "PENNON_RENDERER=gpu: drawing with the old all-GPU path" "$work/log" ||
        { cat "$work/log"; echo "not drawn by the all-GPU path"; exit 1; }
fi

window="$(xdotool search --sync --onlyvisible --name "demo.swf" | head -n 1)"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The menu bar's band is above the movie; the movie's picture is below it.
bar=24
[[ "$WIDTH" == 400 && "$HEIGHT" == $((300 + bar)) ]] ||
    { echo "window is ${WIDTH}x${HEIGHT}, not the movie's 400x300 below the menu bar"; exit 1; }
HEIGHT=300 Y=$((Y + bar))

# The frame on screen is one of the movie's frames (on a loaded machine the
# movie may have looped by the time of the screenshot); it must match the
# harness's picture of it to within a few edge pixels. The X server may show
# the window before its first picture reaches the screen, so the screen is
# read again until it shows a frame (a bounded number of times).
closest_frame() {
    best="" best_ae=999999
    for f in "$work"/harness/frame_*.png; do
        ae="$(compare -metric AE -fuzz 3% "$work/screen.png" "$f" null: 2>&1 || true)"
        ae="${ae%% *}"
        if [[ "$ae" =~ ^[0-9]+$ ]] && (( ae < best_ae )); then best_ae=$ae best=$f; fi
    done
}
# The all-GPU path anti-aliases edges its own way: up to a fiftieth of the
# window's pixels may differ there.
limit=120
if [[ "${PENNON_RENDERER:-}" == gpu ]]; then limit=$(( WIDTH * HEIGHT / 50 )); fi
for _ in $(seq 1 40); do
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/screen.png"
    closest_frame
    (( best_ae <= limit )) && break
done
echo "closest harness frame: $(basename "$best"), $best_ae pixels differ"
(( best_ae <= limit )) || { echo "the screen doesn't show the movie's frame"; exit 1; }

stop_player
echo "ok"
