#!/usr/bin/env bash
# Keys and buttons held across what the window does meanwhile, in a haxe
# program that traces each key and button the stage hears:
# - a Shift pressed as the window gets the focus back (the player stopped
#   while the focus leaves and returns and the key goes down, so that it
#   reads the focus-in and the press together) is one keyDown, not two: SDL
#   presses the modifiers it finds held at a focus-in, and the press itself
#   follows;
# - a press on the stage let go over the menu bar is the stage's mouseUp
#   (the drag it started ends), though the bar takes what is pressed there.
# Usage: held_input_test.sh PENNON MOVIE
set -euo pipefail
pennon="$1" movie="$2"
source "$(dirname "${BASH_SOURCE[0]}")/player_home.sh"

open_player "$movie"
root="$(xwininfo -root | awk '/Window id:/ { print $4 }')"
bar=24

kill -STOP "$pid"
# A stopped player takes no SIGTERM: it goes on whatever xdotool answers.
pressed=0
xdotool windowfocus --sync "$root" windowfocus --sync "$window" keydown shift getmouselocation >/dev/null && pressed=1
kill -CONT "$pid"
((pressed == 1)) || { echo "xdotool couldn't move the focus and press"; exit 1; }
wait_for "avm_trace: key down 16"
xdotool keyup shift
wait_for "avm_trace: key up 16"
# A key after it, so that a second keyDown of the first would be in by now.
xdotool key b
wait_for "avm_trace: key up 66"
downs="$(grep -c "avm_trace: key down 16" "$work/log" || true)"
((downs == 1)) || { cat "$work/log"; echo "the key pressed with the focus-in came as $downs keyDowns"; exit 1; }

xdotool mousemove --window "$window" 50 $((50 + bar)) mousedown 1
wait_for "avm_trace: mouse down"
xdotool mousemove --window "$window" 60 $((bar / 2)) mouseup 1
xdotool key c
wait_for "avm_trace: key up 67"
after_press="$(sed -n '/avm_trace: mouse down/,$p' "$work/log")"
grep -qF "avm_trace: mouse up" <<<"$(sed '/avm_trace: key down 67/q' <<<"$after_press")" ||
    { cat "$work/log"; echo "the press let go over the menu bar never came up in the movie"; exit 1; }

stop_player
echo "ok"
