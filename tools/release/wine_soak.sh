#!/usr/bin/env bash
# A long referee soak of the Windows engine under Wine against the Linux engine: fast games of
# every rule set and board size, with YXSTOP and restarts. Keeps the referee's summary (faults
# and reply-time percentiles) and the per-engine reply times in tools/release/results/.
#
#   tools/release/wine_soak.sh [games, default 300] [seed, default 1]
# Needs build/ (the Linux engine and the referee) and build-windows/ (the exe).
set -euo pipefail
cd "$(dirname "$0")/../.."
games="${1:-300}"
seed="${2:-1}"
export WINEPREFIX="${WINEPREFIX:-$PWD/build-windows/wine}" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1 || true
wineserver -p60
out=build-windows/soak-$games
status=0
nice build/zembrik-arena --soak --games "$games" --turns 10-100 --seed "$seed" --grace 5000 \
  --quiet --logs faults --out "$out" --name1 windows --name2 linux \
  "wine $PWD/build-windows/pbrain-zembrik.exe" build/pbrain-zembrik >/dev/null || status=$?
results=tools/release/results/wine-soak-$games-seed$seed.txt
{
  grep -v '^LATE' "$out/summary.txt"
  echo "reply times per engine:"
  tools/release/reply_times.py "$out"
} >"$results"
cat "$results"
exit "$status"
