# Sourced by the window tests: a scratch folder that is the player's home
# (preferences, logs, caches and storage stay out of the user's), removed with
# the player still running at exit; sound goes nowhere.
work="$(mktemp -d)" pid=""
cleanup() {
    if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
export SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"

# Waits (two minutes at most) until the player's log holds the text (taken
# as it is, not as a pattern) the given number of times, default once. When
# `fail_line` is set and the log holds it, the test fails at once, saying
# `fail_says`.
wait_for() {
    local until=$((SECONDS + 120))
    while ((SECONDS < until)); do
        (($(grep -cF -- "$1" "$work/log" || true) >= ${2:-1})) && return 0
        if [[ -n "${fail_line:-}" ]] && grep -qF -- "$fail_line" "$work/log"; then
            cat "$work/log"
            echo "$fail_says"
            exit 1
        fi
        kill -0 "$pid" 2>/dev/null || { cat "$work/log"; echo "the player ended early"; exit 1; }
        sleep 0.01
    done
    cat "$work/log"
    echo "no line \"$1\""
    exit 1
}

# Starts the player with the given arguments (the movie last), its log in
# $work/log, waits for the movie's "ready" trace and finds its window (named
# after the movie's file) into `window`.
open_player() {
    "$pennon" "$@" >"$work/log" 2>&1 &
    pid=$!
    wait_for "avm_trace: ready"
    window="$(xdotool search --sync --onlyvisible --name "$(basename "${@: -1}")" | head -n 1)"
}

# Ends the player with SIGTERM; the test fails unless it exits with 0. The
# log shown on failure is the given file, default the player's log.
stop_player() {
    local log="${1:-$work/log}" status=0
    kill -TERM "$pid"
    wait "$pid" || status=$?
    pid=""
    [[ "$status" == 0 ]] || { cat "$log"; echo "the player ended with $status on SIGTERM"; exit 1; }
}
