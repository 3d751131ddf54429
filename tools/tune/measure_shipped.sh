#!/bin/sh
# The shipped table against the derived one on the balanced test openings, with pair statistics:
# free-style and Renju at 5000 nodes (NODE_GAMES games each, default 600) and at 200 ms per move
# (TIME_GAMES, default 100), the first openings of each set, both colours, under nice.
# Usage: tools/tune/measure_shipped.sh [DIR] (default shipped-vs-derived); each match goes to
# DIR/NAME/match-K and its output to DIR/NAME.txt.
set -e
DIR=${1:-shipped-vs-derived}
NODE_GAMES=${NODE_GAMES:-600}
TIME_GAMES=${TIME_GAMES:-100}
T="$(dirname "$0")/zembrik-tune"
P="$(dirname "$0")/results"
O="$(dirname "$0")/../arena/openings"
match() {  # NAME RULE SET GAMES LIMITS...
  name=$1 rule=$2 set=$3 games=$4; shift 4
  nice "$T" match "$P/shipped-params.txt" --baseline "$P/derived-params.txt" --rule "$rule" \
    --games "$games" --openings "$O/$set-test.txt" --out "$DIR/$name" "$@" > "$DIR/$name.txt"
}
mkdir -p "$DIR"
match free-n5000 0 free-15 "$NODE_GAMES" --nodes 5000
match renju-n5000 4 renju-15 "$NODE_GAMES" --nodes 5000
match free-t200 0 free-15 "$TIME_GAMES" --nodes 0 --turn 200
match renju-t200 4 renju-15 "$TIME_GAMES" --nodes 0 --turn 200
