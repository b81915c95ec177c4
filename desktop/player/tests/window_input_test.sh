#!/usr/bin/env bash
# A haxe drawing program in the real window on the X server this runs under
# (xvfb-run): once the program says its drawing holds still (after its 30th
# frame), the window must show the headless harness's picture of that frame;
# then xdotool moves onto its button-mode Sprite, clicks and presses a key,
# and the program must tell rollOver, mouseDown, mouseUp, click and keyDown
# with the local and stage positions of the pointer.
# Usage: window_input_test.sh PENNON HARNESS MOVIE
set -euo pipefail
pennon="$1" harness="$2" movie="$3"
source "$(dirname "${BASH_SOURCE[0]}")/player_home.sh"

"$harness" "$movie" 32 "$work/harness" >/dev/null 2>&1


"$pennon" "$movie" >"$work/log" 2>&1 &
pid=$!
wait_for "frame 30 drawn"

window="$(xdotool search --sync --onlyvisible --name "WindowDemo.swf" | head -n 1)"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The menu bar's band is above the movie; the movie's picture is below it.
bar=24
[[ "$WIDTH" == 400 && "$HEIGHT" == $((300 + bar)) ]] ||
    { echo "window is ${WIDTH}x${HEIGHT}, not the movie's 400x300 below the menu bar"; exit 1; }
HEIGHT=300 Y=$((Y + bar))
# The drawing holds still from frame 30 on; the screen may lag the log by a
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
(( match == 1 )) || { echo "the window doesn't show the program's frame 30"; exit 1; }

# Onto the button (300,200 to 380,260 on the stage), a click, a key.
xdotool mousemove --window "$window" 10 $((10 + bar))
xdotool mousemove --window "$window" 320 $((230 + bar))
wait_for "rollOver local"
xdotool click 1
wait_for "click local"
xdotool windowfocus --sync "$window" || true
xdotool key a
wait_for "keyDown"

got="$(grep -o -E '(rollOver|mouseDown|mouseUp|click) local .*|keyDown [0-9]+ char [0-9]+' "$work/log")"
want="rollOver local 20,30 stage 320,230
mouseDown local 20,30 stage 320,230
mouseUp local 20,30 stage 320,230
click local 20,30 stage 320,230
keyDown 65 char 97"
[[ "$got" == "$want" ]] || { printf 'got:\n%s\nwant:\n%s\n' "$got" "$want"; exit 1; }

stop_player
echo "ok"
