#!/usr/bin/env bash
# Usage: check_level_symbols.sh "<objects;...>" ...
# Fails when an object compiled for a SIMD level (<name>_<level>.cpp.o) defines a
# global or weak symbol outside the namespace ...::<level>::.
set -euo pipefail
status=0
checked=0
for list in "$@"; do
  IFS=';' read -r -a objs <<< "$list"
  for obj in "${objs[@]}"; do
    case "$obj" in
      *_fallback.cpp.o) level=fallback ;;
      *_sse42.cpp.o) level=sse42 ;;
      *_avx2.cpp.o) level=avx2 ;;
      *) continue ;;
    esac
    checked=$((checked + 1))
    # Defined, externally visible symbols (global or weak), demangled.
    # DW.ref.__gxx_personality_v0 is the exception-handling personality
    # pointer (data), the same in every object.
    bad=$(nm -C --defined-only --extern-only "$obj" | sed -E 's/^[0-9a-f]+ +[A-Za-z] +//' \
          | grep -v -E "::${level}::|^DW\.ref\.__gxx_personality_v0$" || true)
    if [[ -n "$bad" ]]; then
      echo "$obj defines symbols outside ::${level}::"
      echo "$bad"
      status=1
    fi
  done
done
if [[ $checked -eq 0 ]]; then
  echo "no per-level object files found"
  exit 1
fi
echo "checked $checked per-level object files"
exit $status
