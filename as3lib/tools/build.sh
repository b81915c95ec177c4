#!/usr/bin/env bash
# Compiles the builtin AS3 library (as3lib/) and regenerates what the machine
# takes from it: core/avm2/builtin.abc and the native and layout tables.
#
#   as3lib/tools/build.sh           regenerate the checked-in files
#   as3lib/tools/build.sh --check   compile twice into a scratch folder, fail
#                                   unless both runs are byte-identical and
#                                   equal to the checked-in files
#   as3lib/tools/build.sh --build DIR    the two compiles of --check, kept in
#                                   DIR/a and DIR/b (a build step)
#   as3lib/tools/build.sh --compare DIR  the comparisons of --check over them
#
# Only the compiler's own jars are used: they are copied into a scratch folder
# away from the package's frameworks, and the configuration is empty, so no
# library but our sources is ever seen.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
src="$repo/as3lib"
out_dir="$repo/core/avm2"
mode="${1:-write}"

generated=(builtin.abc builtin_natives.cpp builtin_bindings.hpp builtin_layout.hpp)

# Both runs byte-identical and equal to the checked-in files.
compare() {  # compare DIR
    local status=0 f
    for f in "${generated[@]}"; do
        if ! cmp -s "$1/a/$f" "$1/b/$f"; then
            echo "as3lib: $f differs between two compiler runs" >&2
            status=1
        fi
        if ! cmp -s "$1/a/$f" "$out_dir/$f"; then
            echo "as3lib: core/avm2/$f is not current: run as3lib/tools/build.sh" >&2
            status=1
        fi
    done
    if ((status == 0)); then echo "as3lib: generated files are current and reproducible"; fi
    return $status
}
if [[ "$mode" == --compare ]]; then
    compare "${2:?usage: build.sh --compare DIR}"
    exit
fi

npm_dir="${PENNON_NPM_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/pennon/npm}"
jars="$npm_dir/node_modules/@apache-royale/royale-js/royale-asjs/lib"
if [[ ! -f "$jars/mxmlc.jar" ]]; then
    echo "as3lib: no compiler at $jars (run scripts/install-deps.sh)" >&2
    exit 1
fi
java="$(command -v java || true)"
if [[ -z "$java" ]]; then
    echo "as3lib: java not found (run scripts/install-deps.sh)" >&2
    exit 1
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/compiler"
cp -r "$jars"/. "$scratch/compiler/"
echo '<royale-config></royale-config>' >"$scratch/empty-config.xml"

# The compiler reads a copy of the sources under their classes' names.
tree="$scratch/src"
sh "$here/source_tree.sh" "$tree"

# Every source file is linked exactly once.
mapfile -t order < <(grep -v '^\s*#' "$tree/link-order.txt" | awk 'NF {print $1}')
mapfile -t files < <(cd "$tree" && find . -name '*.as' | sed 's|^\./||; s|\.as$||; s|/|.|g' | sort)
if [[ "$(printf '%s\n' "${order[@]}" | sort)" != "$(printf '%s\n' "${files[@]}")" ]]; then
    echo "as3lib: link-order.txt and the .as files differ:" >&2
    diff <(printf '%s\n' "${order[@]}" | sort) <(printf '%s\n' "${files[@]}") >&2 || true
    exit 1
fi

compile() {  # compile OUTPUT_DIR
    local dir="$1"
    mkdir -p "$dir"
    # A short run: the JIT's optimising tier and the parallel collector's
    # threads cost more CPU than they save (the output is the same).
    (cd "$scratch" && "$java" -XX:TieredStopAtLevel=1 -XX:+UseSerialGC -Duser.language=en -Duser.country=US -jar compiler/mxmlc.jar \
        -load-config="$scratch/empty-config.xml" \
        -compiler.compress=false \
        -compiler.source-path="$tree" \
        -includes "${order[@]}" \
        -output "$dir/as3lib.swf" \
        "$tree/Object.as" >"$dir/compile.log" 2>&1) || { cat "$dir/compile.log" >&2; exit 1; }
    python3 "$here/gen_tables.py" "$dir/as3lib.swf" "$dir"
}

if [[ "$mode" == --check ]]; then
    compile "$scratch/a"
    compile "$scratch/b"
    compare "$scratch"
    exit
fi
if [[ "$mode" == --build ]]; then
    dir="$(realpath -m "${2:?usage: build.sh --build DIR}")"
    compile "$dir/a"
    compile "$dir/b"
    exit 0
fi

compile "$scratch/a"
for f in "${generated[@]}"; do
    cp "$scratch/a/$f" "$out_dir/$f"
done
echo "as3lib: wrote core/avm2/builtin.abc, builtin_natives.cpp, builtin_bindings.hpp, builtin_layout.hpp"
