#!/usr/bin/env bash
# The bench's speed of the Windows build under Wine against the Linux build, both Release,
# run alternately on the same machine so that both see the same load; prints each run's
# nodes per second and the ratio of the medians (Wine / Linux).
#
#   tools/release/wine_bench.sh [runs, default 3]
# Builds zembrik-bench in build-windows/ and in build-release-linux/.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs="${1:-3}"
export WINEPREFIX="${WINEPREFIX:-$PWD/build-windows/wine}" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
cmake --preset windows >/dev/null
cmake --build build-windows -j2 --target zembrik-bench >/dev/null
cmake -S . -B build-release-linux -DCMAKE_BUILD_TYPE=Release -DZEMBRIK_TESTS=OFF \
  -DZEMBRIK_BENCHMARKS=OFF >/dev/null
cmake --build build-release-linux -j2 --target zembrik-bench >/dev/null
speed() { "$@" 2>/dev/null | tr -d '\r' | sed -n 's/^Nodes per second: //p'; }
linux=() wine=()
for ((i = 1; i <= runs; ++i)); do
  linux+=("$(speed build-release-linux/zembrik-bench)")
  wine+=("$(speed wine build-windows/zembrik-bench.exe)")
  echo "run $i: linux ${linux[-1]} nodes/s, wine ${wine[-1]} nodes/s"
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
ml=$(median "${linux[@]}") mw=$(median "${wine[@]}")
echo "median: linux $ml nodes/s, wine $mw nodes/s, wine / linux $(python3 -c "print(f'{$mw / $ml:.3f}')")"
