#!/usr/bin/env bash
# A window asked larger than SDL's first size, on a screen with no window
# manager to place it: it must open inside the screen, as far as it fits,
# not grown from where SDL put the first size until it reaches past the
# screen's edge (half a 1600 x 1200 game off a 1700 x 1300 screen).
# Usage: window_place_test.sh PENNON MOVIE (on a 1280x1024 screen)
set -euo pipefail
pennon="$1" movie="$2"
source "$(dirname "${BASH_SOURCE[0]}")/player_home.sh"

open_player --width 1200 --height 900 "$movie"
eval "$(xdotool getwindowgeometry --shell "$window")"
((X >= 0 && Y >= 0 && X + WIDTH <= 1280 && Y + HEIGHT <= 1024)) ||
    { echo "the ${WIDTH}x${HEIGHT} window at ${X},${Y} reaches past the 1280x1024 screen"; exit 1; }
((WIDTH == 1200 && HEIGHT == 924)) || { echo "the window is ${WIDTH}x${HEIGHT}, not 1200x924"; exit 1; }

stop_player
echo "ok"
