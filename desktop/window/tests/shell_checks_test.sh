#!/usr/bin/env bash
# The window's checks through the shell, on the X server this runs under
# (xvfb-run) with the system's Vulkan driver (lavapipe here): the demo movie's
# graphics lines and run record, its picture equal to the headless harness's
# frame (1 per channel) before and after a resize (centred between letterbox
# bars in a wider window), two companions as tabs
# read by OCR (English and German) and switched by a click, GPU losses through
# the device-lost hook (recovery, the notice, the picture again; four in a
# minute end the run with status 70), a trial cut short by SIGKILL and the next
# one marked as worked after its first seconds of frames, switches
# saved meanwhile taken at a right press, and the demo fetched over HTTP from a
# loopback server.
# Every wait is on the player's log, a file or a window; none on a sleep alone.
# Usage: shell_checks_test.sh PENNON HARNESS MOVIE COMPANION [SECTION]
# (SECTION: demo, tabs, gpu-loss, trials, saved, http or bus; all of them without one)
set -Eeuo pipefail
pennon="$1" harness="$2" movie="$3" companion="$4" section="${5:-all}"
work="$(mktemp -d)" pid=""
cleanup() {
    if [[ -n "$pid" ]]; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAILED at line $LINENO"' ERR
export SDL_AUDIODRIVER=dummy PENNON_CRASH_DIALOG=0
# The menu bar's band above the movie, in pixels.
BAR=24
fail() { echo "FAILED: $*"; [[ -f "$work/log" ]] && tail -n 40 "$work/log"; exit 1; }

# A fresh home for each run of the player.
fresh_home() {
    rm -rf "$work/home"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
    export XDG_DATA_HOME="$work/home/data"
    mkdir -p "$HOME"
}
# Waits for a line of the log matching the pattern (grep -E), while the player runs.
wait_line() {
    for _ in $(seq 1 60000); do
        grep -qE "$1" "$work/log" && return 0
        kill -0 "$pid" 2>/dev/null || fail "the player ended before logging /$1/"
        sleep 0.002
    done
    fail "no line /$1/"
}
start() {
    "$pennon" "$@" >"$work/log" 2>&1 &
    pid=$!
    wait_line "Startup, since the process started"
    window="$(xdotool search --sync --onlyvisible --name "demo.swf" | head -n 1)"
    geometry
}
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
stop() {
    kill -TERM "$pid"
    local status=0
    wait "$pid" || status=$?
    pid=""
    [[ "$status" == 0 ]] || fail "the player ended with $status on SIGTERM"
}
# The window's area of the screen, below `top` pixels of GUI (the menu bar's).
shot() {
    local top="${1:-$BAR}"
    import -window root -crop "${WIDTH}x$((HEIGHT - top))+${X}+$((Y + top))" +repage "$work/screen.png"
}
# The harness frame closest to the screenshot, and how many pixels differ by
# more than 1 per channel (a fuzz of 1/255 of the colour distance).
closest() {
    best="" best_ae=999999
    for f in "$work"/harness/frame_*.png; do
        ae="$(compare -metric AE -fuzz "${2:-0.4%}" "$1" "$f" null: 2>&1 || true)"
        ae="${ae%% *}"
        if [[ "$ae" =~ ^[0-9]+$ ]] && ((ae < best_ae)); then best_ae=$ae best=$f; fi
        ((best_ae == 0)) && break
    done
    return 0
}
# The screen shows one of the movie's frames exactly (read again while the
# picture is still on its way to the screen, a bounded number of times).
shows_a_frame() {
    for _ in $(seq 1 40); do
        shot "${1:-$BAR}"
        closest "$work/screen.png"
        ((best_ae == 0)) && return 0
    done
    fail "the screen doesn't show a frame of the movie ($best_ae pixels differ from $(basename "$best"))"
}
# OCR of a picture, scaled up for tesseract.
read_text() {
    convert "$1" -colorspace Gray -resize 400% "$work/ocr.png"
    OMP_THREAD_LIMIT=1 tesseract "$work/ocr.png" - ${2:+-l "$2"} 2>/dev/null | tr '\n' ' '
}
# OCR of a region of the screen (geometry WxH+X+Y).
ocr() {
    import -window root -crop "$1" +repage "$work/region.png"
    read_text "$work/region.png" "${2:-}"
}

"$harness" "$movie" 72 "$work/harness" >/dev/null 2>&1

wants() { [[ "$section" == all || "$section" == "$1" ]]; }

# --- The demo: graphics lines, the run record, the picture before and after a resize.
if wants demo; then
fresh_home
start "$movie"
wait_line "First movie frame presented: surface 400x$((300 + BAR)) "
for line in "Using graphics API vulkan on llvmpipe" "Saved choices: graphics API default" "Graphics marks: none" \
    "Display HDR: unknown" "window 400x$((300 + BAR)) inside, visible true, minimized false"; do
    grep -q "$line" "$work/log" || fail "no line \"$line\""
done
[[ "$WIDTH" == 400 && "$HEIGHT" == $((300 + BAR)) ]] ||
    fail "window is ${WIDTH}x${HEIGHT}, not the movie's 400x300 below the menu bar"
shows_a_frame
echo "demo: $(basename "$best") on screen"
# Wider: the demo is shown whole at the window's height (show-all, scale 1
# at 600x300), centred between the letterbox bars, with no band of the old
# size left over.
xdotool windowsize "$window" 600 $((300 + BAR))
for _ in $(seq 1 5000); do geometry; [[ "$WIDTH" == 600 ]] && break; sleep 0.002; done
[[ "$WIDTH" == 600 && "$HEIGHT" == $((300 + BAR)) ]] || fail "the window is ${WIDTH}x${HEIGHT} after the resize"
for _ in $(seq 1 40); do
    shot
    convert "$work/screen.png" -crop 400x300+100+0 +repage "$work/middle.png"
    closest "$work/middle.png"
    left="$(convert "$work/screen.png" -crop 100x300+0+0 +repage -format '%k %[hex:u]' info:)"
    right="$(convert "$work/screen.png" -crop 100x300+500+0 +repage -format '%k %[hex:u]' info:)"
    ((best_ae == 0)) && [[ "$left" == "1 000000"* && "$right" == "1 000000"* ]] && break
done
((best_ae == 0)) || fail "at 600x300 the middle isn't the movie's frame ($best_ae pixels differ)"
[[ "$left" == "1 000000"* && "$right" == "1 000000"* ]] ||
    fail "at 600x300 the sides aren't the letterbox bars (colours and first colour: $left and $right)"
# Back at the movie's size the picture is the harness's again.
xdotool windowsize "$window" 400 $((300 + BAR))
for _ in $(seq 1 5000); do geometry; [[ "$WIDTH" == 400 ]] && break; sleep 0.002; done
shows_a_frame
echo "demo after resizes: $(basename "$best") on screen"
stop
record="$(ls "$XDG_DATA_HOME"/pennon/reports/last/*.json | head -n 1)"
python3 - "$record" "$BAR" <<'PY' || fail "the run record lacks its GPU, graphics or display"
import json, sys
r = json.load(open(sys.argv[1]))["report"]
assert r["gpus"][0]["api"] == "vulkan" and "llvmpipe" in r["gpus"][0]["name"], r["gpus"]
assert r["graphics"]["api_used"] == "vulkan" and r["graphics"]["api_tried"] == ["vulkan"], r["graphics"]
# The virtual screen, and the window as it was first shown.
d = r["display"]
assert (d["width"], d["height"], d["scale"], d["window"]) == (1280, 1024, 1.0, [400, 300 + int(sys.argv[2])]), d
PY
fi

# --- Two companions as tabs: their names read on the 24-pixel bar below the
# menu bar, a click switches.
# The bar is read again while its first picture is still on its way to the
# screen (presents run on a thread of their own), a bounded number of times.
tabs() {
    fresh_home
    start "$movie" --companion "file://$companion" --companion-name Chat --companion "file://$companion" \
        --companion-name List
    for _ in $(seq 1 40); do
        text="$(ocr "${WIDTH}x24+${X}+$((Y + BAR))" "${1:-}")"
        [[ "$text" == *"${2:-Game}"* ]] && break
    done
}
if wants tabs; then
tabs
for word in Game Chat List; do [[ "$text" == *"$word"* ]] || fail "the tab bar reads \"$text\", no $word"; done
shows_a_frame $((BAR + 24))
# The second tab: the companion's picture, not the demo's.
OMP_THREAD_LIMIT=1 tesseract "$work/ocr.png" - tsv 2>/dev/null >"$work/words.tsv"
chat_x="$(awk -F'\t' '$12 == "Chat" {print int(($7 + $9 / 2) / 4); exit}' "$work/words.tsv")"
[[ -n "$chat_x" ]] || fail "no place of the Chat tab"
xdotool mousemove --window "$window" "$chat_x" $((BAR + 12)) click 1
for _ in $(seq 1 40); do
    shot $((BAR + 24))
    closest "$work/screen.png" 3%
    ((best_ae > 5000)) && break
done
((best_ae > 5000)) || fail "the Chat tab still shows the demo"
xdotool mousemove --window "$window" 12 $((BAR + 12)) click 1
shows_a_frame $((BAR + 24))
stop
LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 tabs deu Spiel
[[ "$text" == *Spiel* ]] || fail "in German the tab bar reads \"$text\", no Spiel"
stop
echo "tabs: read and switched"
fi

# --- GPU losses through the device-lost hook.
if wants gpu-loss; then
fresh_home
export PENNON_TEST_GPU_LOSS=SIGUSR1
start "$movie"
kill -USR1 "$pid"
wait_line "Replaced the lost GPU with"
wait_line "Notice: Adjusting renderer"
# The notice stays 1.5 s and fades for 0.3: the top right is shot back to
# back over 2.5 s from its raising (a reading between shots could outlast
# it on a busy machine), then the shots are read in order.
shots=0
until_ns=$(($(date +%s%N) + 2500000000))
while (($(date +%s%N) < until_ns && shots < 200)); do
    shots=$((shots + 1))
    import -window root -crop "200x40+$((X + WIDTH - 200))+$((Y + BAR))" +repage "$work/notice-$shots.png"
done
notice=""
for i in $(seq 1 "$shots"); do
    notice="$(read_text "$work/notice-$i.png")"
    [[ "$notice" == *Adjusting* ]] && break
done
[[ "$notice" == *"Adjusting renderer"* ]] || fail "no notice at the top right (read \"$notice\")"
# Once the notice has faded the picture is the harness's again.
for _ in $(seq 1 400); do
    shot
    closest "$work/screen.png"
    ((best_ae == 0)) && break
done
((best_ae == 0)) || fail "after the loss the picture differs ($best_ae pixels)"
for n in 2 3 4; do
    kill -USR1 "$pid"
    [[ "$n" == 4 ]] && break
    for _ in $(seq 1 30000); do
        (($(grep -c "Replaced the lost GPU with" "$work/log") >= n)) && break
        sleep 0.002
    done
done
status=0
wait "$pid" || status=$?
pid=""
[[ "$status" == 70 ]] || fail "four losses in a minute ended the run with $status, not 70"
grep -q "giving up (PENNON_GPU_REPLACE_LIMIT=0 keeps trying)" "$work/log" || fail "no giving-up line"
unset PENNON_TEST_GPU_LOSS
echo "GPU losses: recovered, then gave up"
fi

# --- A trial cut short: SIGKILL in the first 5 s leaves the trial file.
if wants trials; then
fresh_home
start "$movie"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=""
ls "$XDG_CACHE_HOME"/pennon/graphics/ | grep -q "^trial" || fail "no trial file after SIGKILL: $(ls "$XDG_CACHE_HOME"/pennon/graphics/)"
start "$movie"
grep -q "Trying vulkan ended the program before (1 time), so it's tried last for 1 run" "$work/log" ||
    fail "the next start doesn't say the trial ended the program"
# Five seconds of frames end the trial: it worked, and its file goes.
graphics="$XDG_CACHE_HOME/pennon/graphics"
for _ in $(seq 1 30000); do
    [[ -f "$graphics/worked" ]] && break
    kill -0 "$pid" 2>/dev/null || fail "the player ended before its trial worked"
    sleep 0.002
done
grep -q "vulkan" "$graphics/worked" 2>/dev/null || fail "no worked mark for vulkan: $(ls "$graphics")"
if ls "$graphics" | grep -q "^trial"; then fail "the trial file stayed after it worked"; fi
stop
echo "trials: the killed trial is counted, the next one worked"
fi
# --- What was saved meanwhile is taken at a right press.
if wants saved; then
fresh_home
start "$movie"
wait_line "First movie frame presented: surface 400x$((300 + BAR)) "
mkdir -p "$XDG_CONFIG_HOME/pennon"
printf 'frame_interpolation = true\nauto_scale = true\n' >"$XDG_CONFIG_HOME/pennon/preferences.toml"
xdotool mousemove --window "$window" 200 $((150 + BAR)) click 3
wait_line "Smooth Motion: true as saved"
wait_line "Lower resolution when slow is on \(as saved\)"
xdotool key Escape
stop
echo "saved: the right press took the saved switches"
fi

# --- A movie from the network: the window waits for it and shows it.
if wants http; then
fresh_home
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$(dirname "$movie")" >"$work/http" 2>&1 &
server=$!
for _ in $(seq 1 5000); do grep -q "Serving HTTP" "$work/http" && break; sleep 0.002; done
port="$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$work/http" | head -n 1)"
[[ -n "$port" ]] || fail "the test's server didn't start: $(cat "$work/http")"
start "http://127.0.0.1:$port/$(basename "$movie")"
wait_line "First movie frame presented: surface 400x$((300 + BAR)) "
shows_a_frame
stop
grep -q "GET /$(basename "$movie") HTTP" "$work/http" || fail "the movie wasn't fetched from the server"
echo "http: $(basename "$best") on screen"
# A missing movie gives the load's error and its message in the window; the
# player stays until it is told to end.
"$pennon" "http://127.0.0.1:$port/missing.swf" >"$work/log" 2>&1 &
pid=$!
wait_line "404 Not Found"
kill -0 "$pid" 2>/dev/null || fail "the player ended on a missing movie instead of showing its message"
stop
kill "$server"
fi
# --- The session bus: one that answers is kept; with none the player starts
# none (libdbus would fork the threaded player to start one); one that takes
# the connection and never answers holds no start-up (libdbus waits 25 s).
if wants bus; then
fresh_home
start "$movie"
grep -q "Session bus: answers" "$work/log" || fail "the test's session bus wasn't kept"
stop
fresh_home
mkdir -p "$work/runtime"
DBUS_SESSION_BUS_ADDRESS="" XDG_RUNTIME_DIR="$work/runtime" start "$movie"
grep -q "Session bus: none" "$work/log" || fail "no bus named, yet the player didn't say it has none"
stop
fresh_home
python3 -u -c 'import signal, socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(16)
print("listening")
signal.pause()' "$work/silent_bus" >"$work/silent" 2>&1 &
silent=$!
for _ in $(seq 1 5000); do grep -q listening "$work/silent" && break; sleep 0.002; done
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/silent_bus" start "$movie"
grep -q "Session bus: doesn't answer" "$work/log" || fail "the silent bus wasn't noticed"
first="$(sed -n 's/.*first frame at \([0-9.]*\) s.*/\1/p' "$work/log" | head -n 1)"
python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < 15 else 1)' "$first" ||
    fail "with a silent session bus the first frame came at $first s"
stop
kill "$silent"
echo "bus: kept when it answers, none started, a silent one passed by (first frame at $first s)"
fi
echo "ok"
