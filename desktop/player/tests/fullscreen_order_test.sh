#!/usr/bin/env bash
# Full screen asked by a key in a noScale haxe program, in and out: the
# stage's fullScreen event comes first, while the stage still has the size
# it had, and the window's new size follows as a resize, as moxieplayer's
# handlers expect (its fullScreen handler builds the controls its resize
# handler lays out). Before full screen the program reads the same
# full-screen size as in the headless harness, whatever the display: games
# size their Stage3D view by it and centre their layout in it.
# Usage: fullscreen_order_test.sh PENNON HARNESS MOVIE
set -euo pipefail
pennon="$1" harness="$2" movie="$3"
source "$(dirname "${BASH_SOURCE[0]}")/player_home.sh"

"$harness" "$movie" 2 "$work/harness" --trace="$work/harness.txt" >/dev/null 2>&1
headless="$(grep -m 1 '^full-screen size ' "$work/harness.txt" || true)"
[[ -n "$headless" ]] || { cat "$work/harness.txt"; echo "the harness's run traced no full-screen size"; exit 1; }

"$pennon" "$movie" >"$work/log" 2>&1 &
pid=$!
wait_for "avm_trace: ready stage 400x300"
wait_for "avm_trace: full-screen size"
shown="$(grep -o -m 1 'avm_trace: full-screen size .*' "$work/log" | sed 's/^avm_trace: //')"
[[ "$shown" == "$headless" ]] || { cat "$work/log"; echo "the window's player read '$shown', the harness's '$headless'"; exit 1; }
window="$(xdotool search --sync --onlyvisible --name "StageEvents.swf" | head -n 1)"
xdotool windowfocus --sync "$window" key f
wait_for "avm_trace: resize stage"
xdotool key n
wait_for "avm_trace: resize stage" 2

got="$(grep -o -E 'avm_trace: (fullScreen|resize) .*' "$work/log" | sed 's/^avm_trace: //')"
full="$(sed -n '2s/^resize stage //p' <<<"$got")"
want="fullScreen true state fullScreenInteractive stage 400x300
resize stage $full
fullScreen false state normal stage $full
resize stage 400x300"
[[ "$got" == "$want" && "$full" != 400x300 ]] || { cat "$work/log"; printf 'got:\n%s\nwant:\n%s\n' "$got" "$want"; exit 1; }

stop_player
echo "ok"
