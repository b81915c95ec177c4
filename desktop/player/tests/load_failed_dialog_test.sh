#!/usr/bin/env bash
# A root movie that doesn't load: a file cut short after its header, a file
# that is no movie, and an address on a port nobody listens on. Each opens
# the window without a movie and shows the message dialog in US English
# (read off the screen by tesseract); OK closes it and the window stays,
# until SIGTERM ends the player with status 0. A path that is no file is the
# command line's to refuse (status 2) before any window.
# Usage: load_failed_dialog_test.sh PENNON MOVIE
set -euo pipefail
pennon="$1" movie="$2"
source "$(dirname "${BASH_SOURCE[0]}")/player_home.sh"
export PENNON_CRASH_DIALOG=0 LANG=en_US.UTF-8

status=0
"$pennon" "$work/missing.swf" >"$work/missing.log" 2>&1 || status=$?
[[ "$status" == 2 ]] || { cat "$work/missing.log"; echo "a missing file ended with $status, not 2"; exit 1; }

head -c 8 "$movie" >"$work/cut.swf"
printf 'This is not a movie.' >"$work/broken.swf"
# A port that was just free: bound, then let go.
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')"

# The screen's words with their boxes (tesseract's TSV, sparse text), read
# off a grey, inverted picture at twice the size: the dialog's light text on
# dark and its title bar both come out black on white.
read_screen() {
    import -window root "$work/screen.png"
    convert "$work/screen.png" -colorspace Gray -negate -threshold 60% -resize 200% "$work/bw.png"
    OMP_THREAD_LIMIT=1 tesseract "$work/bw.png" "$work/words" --psm 11 tsv >/dev/null 2>&1
}
read_screen_until() {
    local word="$1"
    for _ in $(seq 1 40); do
        read_screen
        grep -qP "\t${word}\$" "$work/words.tsv" && return 0
    done
    return 1
}
screen_text() { awk -F'\t' 'NR > 1 && $12 != "" { printf "%s ", $12 }' "$work/words.tsv"; }

check_case() {
    local name="$1" target="$2" window
    # The pointer away from where the last case's OK was: a hovered button reads otherwise.
    xdotool mousemove 0 0
    "$pennon" "$target" >"$work/$name.log" 2>&1 &
    pid=$!
    window="$(timeout 60 xdotool search --sync --onlyvisible --name "." | head -n 1)" ||
        { cat "$work/$name.log"; echo "$name: no window"; exit 1; }
    read_screen_until "Load" || { cat "$work/$name.log"; echo "$name: no dialog on screen: $(screen_text)"; exit 1; }
    local text
    text="$(screen_text)"
    [[ "$text" == *"Movie Failed to Load"* ]] || { echo "$name: no title in: $text"; exit 1; }
    [[ "$text" == *"Failed to open or download this movie"* ]] || { echo "$name: no message in: $text"; exit 1; }
    if grep -q "Dialog not available" "$work/$name.log"; then cat "$work/$name.log"; echo "$name: dialog refused"; exit 1; fi
    # OK, at the centre of its word's box.
    local x="" y=""
    read -r x y < <(awk -F'\t' 'NR > 1 && $12 == "OK" { print int(($7 + $9 / 2) / 2), int(($8 + $10 / 2) / 2); exit }' \
        "$work/words.tsv") || true
    [[ -n "$x" ]] || { echo "$name: no OK button in: $text"; exit 1; }
    xdotool mousemove "$x" "$y" click 1
    local gone=""
    for _ in $(seq 1 40); do
        read_screen
        if [[ "$(screen_text)" != *"Failed to Load"* ]]; then gone=1; break; fi
    done
    [[ -n "$gone" ]] || { echo "$name: the dialog stayed after OK: $(screen_text)"; exit 1; }
    # The player goes on without a movie until it is asked to end.
    kill -0 "$pid" 2>/dev/null || { cat "$work/$name.log"; echo "$name: the player ended after OK"; exit 1; }
    xdotool search --onlyvisible --name "." >/dev/null || { echo "$name: the window went after OK"; exit 1; }
    stop_player "$work/$name.log"
    echo "$name: ok"
}

check_case cut "$work/cut.swf"
grep -q "Invalid SWF: unexpected end of file" "$work/cut.log" || { cat "$work/cut.log"; echo "no load error"; exit 1; }
check_case broken "$work/broken.swf"
grep -qx "Invalid SWF: .*" "$work/broken.log" || { cat "$work/broken.log"; echo "no load error text"; exit 1; }
check_case closed_port "http://127.0.0.1:$port/movie.swf"
echo "ok"
