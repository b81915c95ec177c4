#!/usr/bin/env bash
# Plays one of the shared games 300 frames in the headless harness and judges
# it as the games folder's own check does: it plays when the harness exits 0
# within 180 s, its log holds no uncaught script error, and its picture is
# neither blank (one colour in every sampled frame) nor frozen (the sampled
# frames all the same, allowed where games.tsv says the title waits for input).
# The game's input script (NAME.input beside this file), when there is one,
# takes it past its title: then its picture must change even where the title waits.
# NAME.renderer, when there is one, names the harness renderer the game needs
# (a Stage3D game: "hybrid", which makes its context on a software Vulkan
# device as the desktop player does); without such a device the test is skipped.
# Usage: play_game.sh HARNESS GAMES_DIR NAME
# Exit 0: plays. 1: does not play. 77 (skipped): the games folder or the game
# is absent, or the game is listed in known_failing.txt and does not play yet.
set -u
here=$(cd "$(dirname "$0")" && pwd)
harness=${1:?usage: play_game.sh HARNESS GAMES_DIR NAME}
games=${2:?usage: play_game.sh HARNESS GAMES_DIR NAME}
name=${3:?usage: play_game.sh HARNESS GAMES_DIR NAME}
skip=77
if [ ! -f "$games/games.tsv" ]; then
  echo "SKIP: no shared games at $games (the games folder lies beside the repository)"
  exit $skip
fi
swf="$games/$name.swf"
[ -f "$swf" ] || { echo "SKIP: no $swf"; exit $skip; }
command -v identify >/dev/null || { echo "needs ImageMagick's identify"; exit 1; }
known=no
grep -qx "$name" <(sed 's/#.*//; s/[[:space:]]*$//' "$here/known_failing.txt") && known=yes
title=$(awk -F'\t' -v g="$name" '$1 == g {print $7}' "$games/games.tsv")
out=$(mktemp -d); trap 'rm -rf "$out"' EXIT
input=()
[ -f "$here/$name.input" ] && input=("--input=$here/$name.input")
renderer=()
[ -f "$here/$name.renderer" ] && renderer=(--renderer "$(tr -d '[:space:]' <"$here/$name.renderer")")
# Only the sampled frames' pictures are written (a PNG costs more than a frame).
timeout -s KILL 180 "$harness" "$swf" 300 "$out" --trace="$out/trace.txt" --pictures=10,60,120,180,240,300 \
  "${input[@]}" "${renderer[@]}" >"$out/log.txt" 2>&1
rc=$?
if [ $rc -ne 0 ] && [ ${#renderer[@]} -gt 0 ] && grep -q "^no GPU device" "$out/log.txt"; then
  echo "SKIP: $name needs the ${renderer[1]} renderer, and there is no GPU device here"
  exit $skip
fi
pat='Error dispatching event|Error running AVM|Could not find the class|VerifyError|panicked|Segmentation|AddressSanitizer'
why=""
[ $rc -eq 0 ] || why="harness exit $rc"
if [ -z "$why" ]; then
  first=$(grep -E "$pat" "$out/log.txt" | head -n 1)
  [ -n "$first" ] && why="$(grep -cE "$pat" "$out/log.txt") errors, the first: ${first:0:220}"
fi
if [ -z "$why" ]; then
  colours=0; sums=""
  for f in 0010 0060 0120 0180 0240 0300; do
    p="$out/frame_$f.png"; [ -f "$p" ] || continue
    c=$(identify -format '%k' "$p" 2>/dev/null || echo 0); [ "$c" -gt "$colours" ] && colours=$c
    sums+="$(md5sum <"$p" | cut -c1-32)"$'\n'
  done
  distinct=$(printf '%s' "$sums" | sort -u | grep -c .)
  [ "$colours" -le 1 ] && why="blank picture (one colour in every sampled frame)"
  [ -z "$why" ] && [ "$distinct" -le 1 ] && { [ "$title" != waits ] || [ ${#input[@]} -gt 0 ]; } && why="frozen picture (the sampled frames are identical)"
fi
if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP"; rm -rf "${KEEP:?}/$name"; cp -r "$out" "$KEEP/$name"; fi
if [ -z "$why" ]; then
  [ $known = yes ] && echo "$name: plays, but known_failing.txt still lists it: take it off so that it must play"
  echo "$name: plays"
  exit 0
fi
if [ $known = yes ]; then
  echo "SKIP: $name is known not to play yet (known_failing.txt): $why"
  exit $skip
fi
echo "$name: $why"
tail -n 20 "$out/log.txt"
exit 1
