#!/usr/bin/env bash
# A movie served over HTTP plays an MP4 file through a NetStream: the player
# asks in a message box whether to open it outside, and the box's window is
# titled "Open website?" (its X11 name, which a window manager shows in the
# title bar). Escape declines: the player logs that and plays on until
# SIGTERM ends it with status 0.
# Usage: unsupported_video_box_test.sh PENNON MOVIE
set -euo pipefail
pennon="$1" movie="$2"
source "$(dirname "${BASH_SOURCE[0]}")/player_home.sh"
server=""
trap 'if [[ -n "$server" ]]; then kill "$server" 2>/dev/null || true; fi; cleanup' EXIT

mkdir -p "$work/site"
cp "$movie" "$(dirname "$movie")/clip.mp4" "$work/site/"
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1 200); do
    curl -sf -o /dev/null "http://127.0.0.1:$port/clip.mp4" && break
    sleep 0.05
done

open_player "http://127.0.0.1:$port/$(basename "$movie")"
# xdotool can't read the name SDL gives the box under a UTF-8 locale
# (WM_NAME typed "UTF-8"): the box is found by the name xwininfo reads.
box=""
for _ in $(seq 1 1200); do
    box="$(xwininfo -root -tree | awk '/ "Open website\?": / { print $1; exit }')"
    [[ -n "$box" ]] && break
    sleep 0.05
done
[[ -n "$box" ]] || { cat "$work/log"; xwininfo -root -tree; echo "no box titled \"Open website?\""; exit 1; }
names="$(xprop -id "$box" WM_NAME _NET_WM_NAME)"
for name in WM_NAME _NET_WM_NAME; do
    grep -qx "$name([A-Z0-9_-]*) = \"Open website?\"" <<<"$names" || { echo "the box's $name: $names"; exit 1; }
done
xdotool windowfocus --sync "$box" key Escape
wait_for "SWF tried to open a website, but the user declined the request"
stop_player
echo "ok"
