#!/usr/bin/env bash
# Builds the reader and opens the demo library in this terminal.
# Usage: scripts/run-demo.sh [SWITCHES]     (for example scripts/run-demo.sh /M)
#
# The books compiled by the build (build/library/) are copied into a directory of the reader's
# own, ${XDG_DATA_HOME:-~/.local/share}/reader/demo-library, because the reader writes its marks,
# footnotes, comments and settings beside the books. Each run brings newer book files over from
# the build; the files the reader wrote there are kept.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

bash "$repo/scripts/ensure-packages.sh"

if [[ -f build/CMakeCache.txt ]] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' build/CMakeCache.txt; then
  rm -rf build/CMakeCache.txt build/CMakeFiles
fi
if [[ ! -f build/build.ninja ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# Only the reader and the demo books: the tests need not build for the demo to run.
targets=(reader)
if ninja -C build -t targets all 2>/dev/null | grep -q '^demo_library:'; then
  targets+=(demo_library)
fi
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}"

dest="${XDG_DATA_HOME:-$HOME/.local/share}/reader/demo-library"
mkdir -p "$dest"

# Files the reader itself writes: never replaced once they exist.
readers_own() {
  local name=${1##*/}
  shopt -s nocasematch
  local own=1
  case $name in
    *.MRK | *.HRK | *.FOT | *.CMT | DEF.DTA | NOTE.TXT | READER.ERR | DAT.ERR) own=0 ;;
  esac
  shopt -u nocasematch
  return $own
}

if [[ -d build/library ]]; then
  while IFS= read -r -d '' src; do
    rel=${src#build/library/}
    target="$dest/$rel"
    if [[ -d $src ]]; then
      mkdir -p "$target"
    elif [[ ! -e $target ]] || { ! readers_own "$rel" && [[ $src -nt $target ]]; }; then
      mkdir -p "$(dirname "$target")"
      cp -p "$src" "$target"
    fi
  done < <(find build/library -mindepth 1 -print0)
else
  echo "build/library is not there (the book compiler is not built yet): starting on an empty library"
fi

exec "$repo/build/reader" "$@" "$dest"
