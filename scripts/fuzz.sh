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
#   $PENNON_FUZZ_RUNS, when set, runs each target that many times instead of
#   for SECONDS: with a fixed seed it walks the same inputs in the same order
#   on every machine, so the verdict depends on the code alone.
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
    local args=(--crash-dir="$work/findings")
    if [[ -n "${PENNON_FUZZ_RUNS:-}" ]]; then args+=(--runs="$PENNON_FUZZ_RUNS"); else args+=(--fuzz="$seconds"); fi
    [[ -n "${PENNON_FUZZ_SEED:-}" ]] && args+=(--seed="$PENNON_FUZZ_SEED")
    [[ -n "$dict" ]] && args+=(--dict="$dict")
    [[ -n "$seeds" ]] && $seeds "$work/seeds"
    [[ -n "$corpus" && -d "$corpus" ]] && args+=("$corpus")
    # Without address randomisation: pointer values reach the comparison
    # hooks and hash orders, so a seed walks the same inputs only at the same
    # addresses.
    local fixed=()
    if setarch "$(uname -m)" -R true 2>/dev/null; then fixed=(setarch "$(uname -m)" -R); fi
    if "${fixed[@]}" "$exe" "${args[@]}" "$work/seeds" >"$work/log" 2>&1; then
        printf '%-28s %s\n' "$name" "$(grep '^fuzz: done' "$work/log" | sed 's/^fuzz: done, no crash: //')"
    else
        printf '%-28s FAILED, input and log in %s\n' "$name" "$work"
        tail -n 30 "$work/log" | sed 's/^/    /'
        return 1
    fi
}
export -f run_target
export PENNON_FUZZ_SEED="${PENNON_FUZZ_SEED:-}" PENNON_FUZZ_RUNS="${PENNON_FUZZ_RUNS:-}"

start=$SECONDS
status=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target "$1" "$2"' _ {} "$seconds" || status=1
each="${seconds} s"
[[ -n "$PENNON_FUZZ_RUNS" ]] && each="$PENNON_FUZZ_RUNS runs"
echo "fuzz: ${#targets[@]} targets, $each each, $jobs at a time, $((SECONDS - start)) s in all"
exit $status
