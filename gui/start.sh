#!/usr/bin/env bash
# Starts the board in the browser: builds the engine and installs the server's one package when
# they are missing or out of date, then serves http://127.0.0.1:8315/ (Ctrl-C ends it).
# Arguments go to the server: --port N, --host ADDRESS, --engine PATH.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-board"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEMBRIK_TESTS=OFF -DZEMBRIK_BENCHMARKS=OFF
fi
cmake --build "$build" -j2 --target pbrain-zembrik
if [ ! -d "$root/gui/node_modules/ws" ]; then
  npm ci --prefix "$root/gui" --omit=dev --no-audit --no-fund
fi
exec node "$root/gui/server/main.js" --engine "$build/pbrain-zembrik" "$@"
