#!/usr/bin/env bash
# Builds the release packages of the engine:
#   zembrik-<version>-windows-x64.zip    pbrain-zembrik.exe (static, MinGW-w64), zembrik.ini, README.txt
#   zembrik-<version>-linux-x64.tar.gz   pbrain-zembrik (statically linked), zembrik.ini, README.txt
# and the licence file beside them when the project has one. The version is the engine's own,
# read from the line that defines it for the about line.
#
#   tools/release/make_release.sh [output directory, default dist]
set -euo pipefail
cd "$(dirname "$0")/../.."
out="${1:-dist}"

# 1. The version, from its one definition.
version=$(sed -n 's/.*ENGINE_VERSION = "\([^"]*\)".*/\1/p' src/protocol/command_loop.h)
if [ -z "$version" ]; then
  echo "make_release: no ENGINE_VERSION in src/protocol/command_loop.h" >&2
  exit 1
fi

# 2. The Windows engine, through the preset; the Linux engine in a release build of its own,
#    linked statically so that it runs on any x86-64 Linux.
cmake --preset windows >/dev/null
cmake --build --preset windows
cmake -S . -B build-release-linux -DCMAKE_BUILD_TYPE=Release -DZEMBRIK_TESTS=OFF \
  -DZEMBRIK_BENCHMARKS=OFF -DCMAKE_EXE_LINKER_FLAGS=-static >/dev/null
cmake --build build-release-linux -j2 --target pbrain-zembrik

# 3. One folder per package: the engine without its symbols, the settings file that selects the
#    full-strength search, the README with the version filled in (CR LF in the Windows files, for
#    Notepad), the licence if there is one.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage() {  # stage <folder> <engine> <stripper> <line ending>
  local dir="$work/$1"
  mkdir -p "$dir"
  "$3" -o "$dir/$(basename "$2")" "$2"
  sed "s/@VERSION@/$version/g; s/\$/$4/" tools/release/README.txt >"$dir/README.txt"
  sed "s/\$/$4/" tools/release/zembrik.ini >"$dir/zembrik.ini"
  for licence in LICENSE LICENSE.txt LICENCE COPYING; do
    if [ -f "$licence" ]; then cp "$licence" "$dir/"; fi
  done
}
windows="zembrik-$version-windows-x64"
linux="zembrik-$version-linux-x64"
stage "$windows" build-windows/pbrain-zembrik.exe x86_64-w64-mingw32-strip $'\r'
stage "$linux" build-release-linux/pbrain-zembrik strip ''

# 4. The archives.
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/$windows.zip" "$out/$linux.tar.gz"
(cd "$work" && python3 -m zipfile -c "$out/$windows.zip" "$windows")
tar -C "$work" --owner=0 --group=0 -czf "$out/$linux.tar.gz" "$linux"
echo "$out/$windows.zip"
echo "$out/$linux.tar.gz"
