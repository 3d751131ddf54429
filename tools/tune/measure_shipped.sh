#!/bin/sh
# The shipped table against the derived one on the balanced test openings, with pair statistics:
# free-style and Renju at 5000 nodes and at 200 ms per move. GAMES games each (default 200; the
# first openings of each set, both colours), under nice. Usage: tools/tune/measure_shipped.sh
# [DIR [GAMES]] (default shipped-vs-derived); each match goes to DIR/NAME/match-K.
set -e
DIR=${1:-shipped-vs-derived}
GAMES=${2:-200}
T="$(dirname "$0")/zembrik-tune"
P="$(dirname "$0")/results"
O="$(dirname "$0")/../arena/openings"
match() {  # NAME RULE SET LIMITS...
  name=$1 rule=$2 set=$3; shift 3
  nice "$T" match "$P/shipped-params.txt" --baseline "$P/derived-params.txt" --rule "$rule" \
    --games "$GAMES" --openings "$O/$set-test.txt" --out "$DIR/$name" "$@" > "$DIR/$name.txt"
}
mkdir -p "$DIR"
match free-n5000 0 free-15 --nodes 5000
match renju-n5000 4 renju-15 --nodes 5000
match free-t200 0 free-15 --nodes 0 --turn 200
match renju-t200 4 renju-15 --nodes 0 --turn 200
