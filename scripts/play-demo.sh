#!/usr/bin/env bash
# Installs what is missing, builds the player and plays the repository's demo
# movie for five seconds on a virtual screen (xvfb-run) with SDL's dummy audio
# driver; `timeout` then ends the player with SIGTERM, which it answers with
# status 0.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target pennon
SDL_AUDIODRIVER=dummy xvfb-run -a timeout --preserve-status -s TERM 5 build/default/desktop/pennon demo/demo.swf
