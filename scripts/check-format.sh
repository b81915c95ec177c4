#!/usr/bin/env bash
# Checks that every tracked C++ file is as .clang-format lays it out (Debian 12's
# clang-format 14); names the files that are not and fails. With --fix, formats
# them in place instead.
#
# Files go to clang-format in batches, a few batches at a time. A file whose
# content was found formatted before, under the same clang-format and the same
# .clang-format, is not looked at again: build/format-stamp keeps the content
# hashes of such files (a fresh clone has none, so it checks everything).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if ! command -v clang-format >/dev/null; then
    echo "check-format: clang-format is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
stamp=build/format-stamp
# New files count too, so that --fix before the first commit formats them.
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp' '*.h' '*.inc')
# Files deleted in the working tree but still tracked have nothing to check.
mapfile -t files < <(for f in "${files[@]}"; do [[ -f "$f" ]] && printf '%s\n' "$f"; done)

# The rule: the formatter's version and the style file; a stamp made under
# another rule is worthless.
rule="rule $(clang-format --version | tr -s ' ' '_') $(git hash-object .clang-format)"
mapfile -t hashes < <(printf '%s\n' "${files[@]}" | git hash-object --stdin-paths)
declare -A known=()
if [[ -f "$stamp" && "$(head -n 1 "$stamp")" == "$rule" ]]; then
    while read -r h; do known[$h]=1; done < <(tail -n +2 "$stamp")
fi
todo=()
for i in "${!files[@]}"; do
    [[ -n "${known[${hashes[$i]}]:-}" ]] || todo+=("${files[$i]}")
done

jobs="$(nproc)"
if [[ "${1:-}" == "--fix" ]]; then
    if ((${#todo[@]})); then printf '%s\0' "${todo[@]}" | xargs -0 -P "$jobs" -n 64 clang-format -i; fi
    unformatted=""
else
    # --dry-run -Werror names each file that would change ("FILE:LINE:COL: error: ...").
    unformatted=""
    if ((${#todo[@]})); then
        unformatted=$(printf '%s\0' "${todo[@]}" |
            { xargs -0 -P "$jobs" -n 64 clang-format --dry-run -Werror 2>&1 >/dev/null || true; } |
            sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
    fi
fi

# Remember what is formatted now (after --fix: hashed again, the files changed).
{
    mkdir -p build
    if [[ "${1:-}" == "--fix" ]]; then
        mapfile -t hashes < <(printf '%s\n' "${files[@]}" | git hash-object --stdin-paths)
    fi
    declare -A bad=()
    while read -r f; do [[ -n "$f" ]] && bad[$f]=1; done <<<"$unformatted"
    {
        echo "$rule"
        for i in "${!files[@]}"; do
            [[ -n "${bad[${files[$i]}]:-}" ]] || echo "${hashes[$i]}"
        done | sort -u
    } >"$stamp.tmp"
    mv "$stamp.tmp" "$stamp"
}

if [[ -n "$unformatted" ]]; then
    echo "check-format: not formatted ($(clang-format --version)); run scripts/check-format.sh --fix:" >&2
    echo "$unformatted" >&2
    exit 1
fi
