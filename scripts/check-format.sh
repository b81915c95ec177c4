#!/usr/bin/env bash
# Checks that every tracked C++ file is as .clang-format lays it out (Debian 12's
# clang-format 14); names the files that are not and fails. With --fix, formats
# them in place instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if ! command -v clang-format >/dev/null; then
    echo "check-format: clang-format is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h' '*.inc')
if [[ "${1:-}" == "--fix" ]]; then
    printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 clang-format -i
    exit 0
fi
unformatted=$(printf '%s\0' "${files[@]}" |
    xargs -0 -P "$(nproc)" -I{} sh -c 'clang-format "$1" | cmp -s - "$1" || echo "$1"' sh {} | sort)
if [[ -n "$unformatted" ]]; then
    echo "check-format: not formatted ($(clang-format --version)); run scripts/check-format.sh --fix:" >&2
    echo "$unformatted" >&2
    exit 1
fi
