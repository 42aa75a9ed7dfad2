#!/bin/sh
# Times the book compiler beside wc on the same generated source of about 50 MB, and bookc
# --source on the book it makes; with /usr/bin/time, also the peak memory of both.
# usage: bench/bookc_vs_wc.sh [BUILD_DIR] [MEGABYTES]
set -eu
build=${1:-build}
megabytes=${2:-50}
bookc="$build/bookc"
[ -x "$bookc" ] || { echo "no $bookc; build the bookc target first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bookc-vs-wc.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# Prose paragraphs with a named link now and then, a small table every few paragraphs, and
# 300 numbered chapters.
awk -v bytes=$((megabytes * 1024 * 1024)) 'BEGIN {
  srand(12345)
  n = split("the reader shows a page of eighteen lines and every line holds sixty columns while chapters run from first to last with marks notes beside them river stone bridge old town market bells rang at noon", w, " ")
  print "@book DATA.BIG"; print "@title A Large Book"; print "@date 0526"
  print "@chapter IN Introduction"; print "An introduction to a large book."
  chapters = 300; per = bytes / chapters; total = 0
  for (c = 1; c <= chapters; c++) {
    print "@chapter " c " Chapter number " c; print "@target Chapter" c
    done = 0; p = 0
    while (done < per) {
      line = ""
      for (i = 0; i < 11; i++) {
        line = line w[int(rand() * n) + 1] " "
        if (rand() < 0.01) line = line "see {>Chapter" int(rand() * chapters) + 1 "} "
      }
      print line; done += length(line) + 1
      if (rand() < 0.08) { print ""; done++; p++
        if (p % 20 == 0) { print "@verbatim"; for (r = 0; r < 6; r++) print "  | " r " | " w[int(rand() * n) + 1] " |"; print "@end" } }
    }
  }
  print "@chapter AP Appendix"; print "The end."
}' > "$work/large.src"

size=$(wc -c < "$work/large.src")
echo "source: $size bytes"
mkdir "$work/out"

elapsed() {  # runs a command, prints its wall time in seconds
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f\n", e - s }'
}

echo "wc -l -w:  $(elapsed wc -l -w "$work/large.src") s"
echo "wc -c:     $(elapsed wc -c "$work/large.src") s"
echo "bookc:     $(elapsed "$bookc" -q "$work/large.src" -o "$work/out") s"
echo "--source:  $(elapsed "$bookc" --source "$work/out/DATA.BIG" -o "$work/again.src") s"
if [ -x /usr/bin/time ]; then
  peak() {  # runs a command, prints its peak resident memory
    /usr/bin/time -f "%M" -o "$work/peak" "$@" > /dev/null
    echo "$(($(tail -1 "$work/peak") / 1024)) MB"
  }
  echo "bookc peak memory:    $(peak "$bookc" -q "$work/large.src" -o "$work/out")"
  echo "--source peak memory: $(peak "$bookc" --source "$work/out/DATA.BIG" -o "$work/again.src")"
fi
"$bookc" --check "$work/out/DATA.BIG" | sed -n '1,6p'
