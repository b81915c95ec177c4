#!/usr/bin/env bash
# A haxe program's input field in the real window on the X server this runs
# under (xvfb-run): xdotool clicks the field until the program reports its
# focus, then types "Hello, worlds" and a Backspace; the program must tell each change, ending with "Hello, world",
# and the window must then show the headless harness's picture of the same
# field holding "Hello, world" from the start.
# Usage: text_typing_test.sh PENNON HARNESS MOVIE SHOWN_MOVIE
set -euo pipefail
pennon="$1" harness="$2" movie="$3" shown="$4"
source "$(dirname "${BASH_SOURCE[0]}")/player_home.sh"

"$harness" "$shown" 2 "$work/harness" >/dev/null 2>&1


open_player "$movie"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The menu bar's band is above the movie; the movie's picture is below it.
bar=24
[[ "$WIDTH" == 400 && "$HEIGHT" == $((300 + bar)) ]] ||
    { echo "window is ${WIDTH}x${HEIGHT}, not the movie's 400x300 below the menu bar"; exit 1; }
HEIGHT=300 Y=$((Y + bar))

# The click gives the field the focus and a caret; the keys go to the window.
# A Shift after it, which the stage hears, tells when the player has had the
# click: the field's focus-in is traced before it when the click took, else
# the field is clicked again.
xdotool windowfocus --sync "$window" || true
xdotool mousemove --window "$window" 200 $((50 + bar))
for ((clicks = 1; ; clicks++)); do
    heard="$(grep -cF "avm_trace: key down" "$work/log" || true)"
    xdotool click 1 key shift
    wait_for "avm_trace: key down" $((heard + 1))
    grep -qF "avm_trace: focus in" "$work/log" && break
    ((clicks < 5)) || { cat "$work/log"; echo "$clicks clicks gave the field no focus"; exit 1; }
    echo "click $clicks gave the field no focus: clicked again"
done
xdotool type --delay 20 "Hello, worlds"
wait_for "text [Hello, worlds]"
xdotool key BackSpace
# The program's last change line is the one after the Backspace.
until=$((SECONDS + 120))
while [[ "$(grep -o -E 'text \[.*\]' "$work/log" | tail -n 1)" != "text [Hello, world]" ]]; do
    ((SECONDS < until)) || { cat "$work/log"; echo "the Backspace never reached the field"; exit 1; }
    sleep 0.01
done

got="$(grep -o -E 'text \[.*\]' "$work/log" | tail -n 2)"
want="text [Hello, worlds]
text [Hello, world]"
[[ "$got" == "$want" ]] || { printf 'got:\n%s\nwant:\n%s\n' "$got" "$want"; exit 1; }

# The screen may lag the log by a frame, so it is taken until it matches (or
# the wait ends). The caret may blink in the typed field.
match=0 ae=""
until=$((SECONDS + 60))
while ((SECONDS < until)); do
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/screen.png"
    ae="$(compare -metric AE -fuzz 3% "$work/screen.png" "$work/harness/frame_0002.png" null: 2>&1 || true)"
    ae="${ae%% *}"
    if [[ "$ae" =~ ^[0-9]+$ ]] && ((ae <= 60)); then match=1; break; fi
    kill -0 "$pid" 2>/dev/null || { cat "$work/log"; echo "the player ended early"; exit 1; }
    sleep 0.1
done
echo "the window against the harness's frame: ${ae} pixels differ"
((match == 1)) || { echo "the window doesn't show the typed text"; exit 1; }

stop_player
echo "ok"
