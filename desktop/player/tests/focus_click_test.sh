#!/usr/bin/env bash
# A click read in one go with the focus-in it came with, as when a user
# clicks a field while the window opens: the player is stopped (SIGSTOP)
# while the X server takes the focus off its window and gives it back and
# xdotool clicks the haxe program's input field, so that on SIGCONT the
# player reads the focus-in and the press together. The press must reach the
# program, its field taking the focus before the stage hears a Shift pressed
# after the click, and the keys typed next the field.
# Usage: focus_click_test.sh PENNON MOVIE
set -euo pipefail
pennon="$1" movie="$2"
source "$(dirname "${BASH_SOURCE[0]}")/player_home.sh"


open_player "$movie"
root="$(xwininfo -root | awk '/Window id:/ { print $4 }')"

kill -STOP "$pid"
# One connection, so the click and a Shift after it are the server's before
# the pointer query answers; the menu bar is 24 px above the field. The
# Shift, which the stage hears, comes after the click; the keys that type
# wait for it, or SDL, which reads the keys held down at a focus-in, could
# hand the player the first of them before the click.
# A stopped player takes no SIGTERM: it goes on whatever xdotool answers.
clicked=0
xdotool windowfocus --sync "$root" windowfocus --sync "$window" \
    mousemove --window "$window" 200 74 click 1 key shift getmouselocation >/dev/null && clicked=1
kill -CONT "$pid"
((clicked == 1)) || { echo "xdotool couldn't move the focus and click"; exit 1; }
wait_for "avm_trace: key down"
before_key="$(sed -n '/avm_trace: key down/q;p' "$work/log")"
grep -qF "avm_trace: mouse down" <<<"$before_key" ||
    { cat "$work/log"; echo "the press read with the focus-in never reached the movie"; exit 1; }
grep -qF "avm_trace: focus in" <<<"$before_key" ||
    { cat "$work/log"; echo "the press didn't give the field the focus"; exit 1; }
xdotool type --delay 20 "Hi"
wait_for "text [Hi]"

stop_player
echo "ok"
