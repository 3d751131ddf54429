#!/bin/sh
# The self-play data behind the shipped weights: openings and games for every rule, two board
# sizes, node limits and short time limits. Usage: tools/tune/make_data.sh [DIR [PARAMS]] (default
# tune-data). Each line is one run of `zembrik-tune data`; an existing run directory is kept.
set -e
DIR=${1:-tune-data}
PARAMS=${2:+--params $2}  # weights of both sides (default: the built-in table)
T="$(dirname "$0")/zembrik-tune"
run() { name=$1; shift; [ -f "$DIR/$name/games/summary.txt" ] || "$T" data --out "$DIR/$name" $PARAMS "$@"; }
run free15-n5000  --rule 0 --size 15 --nodes 5000 --games 1200 --seed 101
run renju15-n5000 --rule 4 --size 15 --nodes 5000 --games 1200 --seed 201
run exact15-n5000 --rule 1 --size 15 --nodes 5000 --games 800  --seed 301
run free20-n5000  --rule 0 --size 20 --nodes 5000 --games 600  --seed 401
run renju20-n5000 --rule 4 --size 20 --nodes 5000 --games 600  --seed 501
run free15-n2000  --rule 0 --size 15 --nodes 2000 --games 600  --seed 102
run free15-t100   --rule 0 --size 15 --nodes 0 --turn 100 --games 300 --seed 601
run renju15-t100  --rule 4 --size 15 --nodes 0 --turn 100 --games 300 --seed 701
