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
