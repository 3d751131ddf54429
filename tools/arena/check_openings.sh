#!/bin/sh
# Black's score on each shipped test set: the engine against itself at 3000 nodes per move, both
# colours of every opening, under nice. Usage: tools/arena/check_openings.sh [ENGINE [DIR]]
# (default build/pbrain-zembrik, check-openings); the summaries go to DIR/SET/summary.txt.
set -e
ENGINE=${1:-build/pbrain-zembrik}
DIR=${2:-check-openings}
ARENA=${ARENA:-$(dirname "$ENGINE")/zembrik-arena}
SETS="$(dirname "$0")/openings"
check() {  # NAME SIZE RULE
  nice "$ARENA" --openings "$SETS/$1-test.txt" --size "$2" --rule "$3" --max-node 3000 \
    --turn 60000 --max-memory 32000000 --quiet --logs none --out "$DIR/$1" "$ENGINE" "$ENGINE" |
    grep -E "^(==|draw ratio)"
}
check free-15 15 0
check exact-15 15 1
check renju-15 15 4
check free-20 20 0
