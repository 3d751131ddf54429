#!/usr/bin/env bash
# Plays the engine against itself from the balanced openings of free-style and Renju, keeping
# every game's record and the engine's dialogue for fit.py. A node limit, not a time limit, sizes
# every search, so that a busy machine plays the same games. Run from the top of the tree after
# building build/zembrik-arena and build/pbrain-zembrik; takes about 40 minutes.
# Usage: gui/winchance/selfplay.sh [OUT_DIR]
set -euo pipefail
out="${1:-build/winchance}"
engine=./build/pbrain-zembrik
for rule in 0 4; do
  name=$([ "$rule" = 0 ] && echo free || echo renju)
  nice ./build/zembrik-arena --openings "tools/arena/openings/$name-15.txt" --size 15 \
    --rule "$rule" --turn 10000 --max-node 50000 --concurrency 1 --quiet --out "$out/$name" "$engine" "$engine"
done
