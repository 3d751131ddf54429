#!/bin/sh
# The shipped opening sets: for each rule a test set of 1000 openings and a training set of 200,
# none of them the same position as another under the board's eight symmetries. Each candidate
# passes the evaluation filter (|Evaluation| <= 60 at 2000 nodes), then two games of the engine
# at 300 nodes against itself at 600, each side black once, where Black may score no more than
# the range allows: low-node games understate Black's edge at the 3000 nodes of the check, so the
# range sits below even (free-style and exactly five: White won both; Renju, where black's
# forbidden points cost it more, White won at least one). Two rules at a time, under nice.
# Usage: tools/arena/make_openings.sh [ENGINE [DIR]] (default build/pbrain-zembrik, the
# directory of this script's openings/); every candidate and its figures go to LOGS/SET.log
# (default openings-logs).
set -e
ENGINE=${1:-build/pbrain-zembrik}
DIR=${2:-$(dirname "$0")/openings}
ARENA=${ARENA:-$(dirname "$ENGINE")/zembrik-arena}
LOGS=${LOGS:-openings-logs}
mkdir -p "$LOGS"
make_set() {  # NAME SIZE RULE SEED BLACK-RANGE
  nice "$ARENA" --make-openings "$DIR/$1-test.txt" --train "$DIR/$1-train.txt" --count 1000 \
    --train-count 200 --size "$2" --rule "$3" --seed "$4" --nodes 2000 --margin 60 \
    --play-nodes 300,600 --black-range "$5" "$ENGINE" 2> "$LOGS/$1.log"
}
(make_set free-15 15 0 1501 0-0; make_set exact-15 15 1 1502 0-0) &
(make_set renju-15 15 4 1504 0-50; make_set free-20 20 0 1520 0-0) &
wait
