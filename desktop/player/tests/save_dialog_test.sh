#!/usr/bin/env bash
# A haxe program saves a note through FileReference.save to a file that is
# not there yet: the save dialog is answered with the new file's path, the
# program hears the save complete, the file holds the note, and the log has
# no error for the file that the save was about to make.
# Usage: save_dialog_test.sh PENNON MOVIE
set -euo pipefail
pennon="$1" movie="$2"
source "$(dirname "${BASH_SOURCE[0]}")/player_home.sh"
mkdir -p "$work/out"

open_player "$movie"
xdotool mousemove --window "$window" 200 150 click 1
# GTK's save dialog, its name field focused with the suggested name.
dialog="$(xdotool search --sync --onlyvisible --name "^Select location to save" | head -n 1)"
xdotool windowfocus --sync "$dialog" key ctrl+a type "$work/out/note.txt"
xdotool key --window "$dialog" Return
wait_for "avm_trace: saved note.txt"
[[ "$(cat "$work/out/note.txt")" == "a note" ]] || { cat "$work/log"; echo "the file doesn't hold the note"; exit 1; }
if grep -F "Error opening file" "$work/log"; then echo "an error line for the file the save made"; exit 1; fi

stop_player
echo "ok"
