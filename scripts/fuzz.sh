#!/usr/bin/env bash
# Fuzzes every target briefly under the address and undefined-behaviour
# sanitizers: builds the "fuzz" preset's targets, makes each target's seeds,
# and runs each from its seeds, kept regressions and dictionary. A target that
# fails leaves its input and log in build/fuzz/fuzzing/TARGET/ and the script
# fails.
#
# Usage: scripts/fuzz.sh [--parsers] [SECONDS_PER_TARGET] [TARGET...]
#   --parsers: only the format parsers' targets (PARSER in CMake), whose
#   sanitized build is a small part of the tree; ./test runs these.
#   SECONDS_PER_TARGET defaults to $PENNON_FUZZ_SECONDS or 10; targets run
#   $PENNON_FUZZ_JOBS at a time (default: the processor count, at most 3).
#   $PENNON_FUZZ_SEED fixes the mutator's seed (default: a new one each run).
#   With a fixed seed a run walks the same inputs in the same order, so a
#   shorter run checks a prefix of a longer one: a gate that passed here
#   passes again on the same code.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
parsers_only=0
if [[ "${1:-}" == --parsers ]]; then
    parsers_only=1
    shift
fi
seconds="${1:-${PENNON_FUZZ_SECONDS:-10}}"
shift || true
jobs="${PENNON_FUZZ_JOBS:-$(nproc)}"
if [[ -z "${PENNON_FUZZ_JOBS:-}" ]] && (( jobs > 3 )); then jobs=3; fi

cmake --preset fuzz >/dev/null
info=build/fuzz/fuzz-targets
if (($#)); then
    targets=("$@")
elif ((parsers_only)); then
    mapfile -t targets < <(grep -lx 'parser=TRUE' "$info"/* | xargs -n 1 basename | sort)
else
    mapfile -t targets < <(ls "$info")
fi
# Only the targets and what they link: the rest of the tree is not built here.
cmake --build --preset fuzz --target "${targets[@]}"

run_target() {
    local name="$1" seconds="$2"
    local exe corpus dict seeds
    exe="$(sed -n 's/^exe=//p' "build/fuzz/fuzz-targets/$name")"
    corpus="$(sed -n 's/^corpus=//p' "build/fuzz/fuzz-targets/$name")"
    dict="$(sed -n 's/^dict=//p' "build/fuzz/fuzz-targets/$name")"
    seeds="$(sed -n 's/^seeds=//p' "build/fuzz/fuzz-targets/$name")"
    local work="build/fuzz/fuzzing/$name"
    rm -rf "$work"
    mkdir -p "$work/seeds" "$work/findings"
    local args=(--fuzz="$seconds" --crash-dir="$work/findings")
    [[ -n "${PENNON_FUZZ_SEED:-}" ]] && args+=(--seed="$PENNON_FUZZ_SEED")
    [[ -n "$dict" ]] && args+=(--dict="$dict")
    [[ -n "$seeds" ]] && $seeds "$work/seeds"
    [[ -n "$corpus" && -d "$corpus" ]] && args+=("$corpus")
    if "$exe" "${args[@]}" "$work/seeds" >"$work/log" 2>&1; then
        printf '%-28s %s\n' "$name" "$(grep '^fuzz: done' "$work/log" | sed 's/^fuzz: done, no crash: //')"
    else
        printf '%-28s FAILED, input and log in %s\n' "$name" "$work"
        tail -n 30 "$work/log" | sed 's/^/    /'
        return 1
    fi
}
export -f run_target
export PENNON_FUZZ_SEED="${PENNON_FUZZ_SEED:-}"

start=$SECONDS
status=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target "$1" "$2"' _ {} "$seconds" || status=1
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, $jobs at a time, $((SECONDS - start)) s in all"
exit $status
