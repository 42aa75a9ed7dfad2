#!/usr/bin/env bash
# Times the reader's start-up, from process start to the first page on the screen, beside
# `ls -l` of the same directory, in two libraries:
#  - 70 valid books, 5 files that look like books but are not, and 1,000 unrelated files
#    (mean times);
#  - three books (paired runs: the reader, then `ls -l`, RUNS times; the ratio of each pair's
#    times as minimum, median and maximum).
# The reader runs with --script and an empty script, which prints the first screen and exits.
# `reader --version` is timed the same way, paired with a small C++ program that links ncursesw
# and prints a line (made here with c++). With strace installed, the system calls discovery
# makes for one book are counted too.
# usage: bench/startup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-31}
reader="$build/reader"
bookc="$build/bookc"
for program in "$reader" "$bookc"; do
  [[ -x $program ]] || { echo "no $program; build the reader and bookc targets first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/startup-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
books="$work/books"
mkdir -p "$books" "$work/src"

# 70 books of four chapters (an introduction, two numbered chapters, an appendix), some pages
# each: 60 data files and 10 book programs.
for i in $(seq -w 1 70); do
  if ((10#$i <= 60)); then name="DATA.B$i"; else name="READB$i.EXE"; fi
  {
    echo "@book $name"
    echo "@title Book number $i"
    echo "@date 0526"
    echo "@chapter IN Introduction"
    echo "The introduction of book $i."
    for c in 1 2; do
      echo "@chapter $c Chapter $c of book $i"
      for p in $(seq 1 40); do
        echo "Paragraph $p of chapter $c: words to fill a line or two of the page, and then some more."
      done
    done
    echo "@chapter AP Appendix"
    echo "The end."
  } > "$work/src/b$i.book"
done
# Sources of the two rejected files that are books but for one field.
for name in DATA.A2X DATA.A05; do
  printf '@book %s\n@title Rejected\n@chapter 1 One\nText.\n' "$name" > "$work/src/${name#DATA.}.book"
done
"$bookc" -q "$work"/src/*.book -o "$books"

# Five files discovery rejects, listed before the books of their pattern so that each is read:
# no marker, another file's name in the trailer, too short, a program without a book, data
# version 1.
head -c 3000 /dev/zero | tr '\0' 'x' > "$books/DATA.A01"
mv "$books/DATA.A2X" "$books/DATA.A02"
head -c 100 /dev/zero > "$books/DATA.A03"
head -c 5000 /dev/zero | tr '\0' 'M' > "$books/READA04.EXE"
# One chapter: the first page is page record 4 (bytes 3600..); 1.0 as a single is 00 00 80 3F.
printf '\000\000\200\077' | dd of="$books/DATA.A05" bs=1 seek=3600 conv=notrunc status=none
rm -f "$books"/*.HRK "$books"/*.FOT "$books"/*.CMT

for i in $(seq -w 1 1000); do
  printf 'unrelated file %s\r\n' "$i" > "$books/FILE$i.TXT"
done
: > "$work/empty.script"
count=$(find "$books" -type f | wc -l)

first=$("$reader" --script "$work/empty.script" "$books" | sed -n 3p)
case $first in
  *"Book number 01 - Introduction"*) ;;
  *) echo "the first screen does not show the first book:" >&2
     "$reader" --script "$work/empty.script" "$books" >&2
     exit 1 ;;
esac
if [[ $(cat "$books/DAT.ERR") != "Dataversion    2            DATA.A05       1 "$'\r' ]]; then
  echo "the rejected books were not all read" >&2
  exit 1
fi
echo "directory: $count files (70 books, 5 rejected, 1000 others); $runs runs each"

# mean_ms COMMAND...: the mean wall time of `runs` runs in milliseconds, after one warm-up.
mean_ms() {
  "$@" > /dev/null
  local start end
  start=$EPOCHREALTIME
  for ((n = 0; n < runs; n++)); do "$@" > /dev/null; done
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" -v n="$runs" 'BEGIN { printf "%.3f", (e - s) * 1000 / n }'
}

reader_ms=$(mean_ms "$reader" --script "$work/empty.script" "$books")
ls_ms=$(mean_ms ls -l "$books")
echo "reader start-up to the first page: $reader_ms ms"
echo "ls -l of the same directory:       $ls_ms ms"
awk -v r="$reader_ms" -v l="$ls_ms" 'BEGIN { printf "ratio reader / ls -l:              %.2f\n", r / l }'

# paired LABEL FIRST_FUNCTION SECOND_FUNCTION: runs the two commands one right after the other,
# `runs` times after a warm-up of each, and prints the median times and the minimum, median
# and maximum of the ratio first / second over the pairs.
paired() {
  local label=$1 first=$2 second=$3 n start mid end
  "$first" > /dev/null
  "$second" > /dev/null
  local -a a=() b=()
  for ((n = 0; n < runs; n++)); do
    start=${EPOCHREALTIME/./}
    "$first" > /dev/null
    mid=${EPOCHREALTIME/./}
    "$second" > /dev/null
    end=${EPOCHREALTIME/./}
    a+=($((mid - start)))
    b+=($((end - mid)))
  done
  printf '%s\n' "${a[@]}" | sort -n > "$work/first.us"
  printf '%s\n' "${b[@]}" | sort -n > "$work/second.us"
  for ((n = 0; n < runs; n++)); do echo "${a[n]} ${b[n]}"; done |
    awk '{ printf "%.6f\n", $1 / $2 }' | sort -n > "$work/ratio"
  local mid_line=$(((runs + 1) / 2))
  printf '%s: medians %.3f ms / %.3f ms; ratio min %.2f, median %.2f, max %.2f\n' "$label" \
    "$(sed -n "${mid_line}p" "$work/first.us" | awk '{ print $1 / 1000 }')" \
    "$(sed -n "${mid_line}p" "$work/second.us" | awk '{ print $1 / 1000 }')" \
    "$(head -1 "$work/ratio")" "$(sed -n "${mid_line}p" "$work/ratio")" "$(tail -1 "$work/ratio")"
}

# Three books, as a small library has them.
three="$work/three"
"$bookc" -q "$work"/src/b01.book "$work"/src/b02.book "$work"/src/b03.book -o "$three"
rm -f "$three"/*.HRK "$three"/*.FOT "$three"/*.CMT
reader_three() { "$reader" --script "$work/empty.script" "$three"; }
ls_three() { ls -l "$three"; }
"$reader" --script "$work/empty.script" "$three" | grep -q "Book number 01 - Introduction" ||
  { echo "the first screen of the three books does not show the first book" >&2; exit 1; }

# The smallest program of the reader's kind: C++, linked with ncursesw, printing a line.
cat > "$work/hello.cpp" << 'EOF_HELLO'
#include <ncurses.h>
#include <iostream>
int main(int argc, char**) {
  if (argc > 99) endwin();  // a call into ncursesw itself, so that the program links it
  std::cout << "hello " << curses_version() << '\n';
}
EOF_HELLO
${CXX:-c++} -O2 "$work/hello.cpp" -o "$work/hello" -lncursesw
reader_version() { "$reader" --version; }
hello() { "$work/hello"; }

echo "paired runs ($runs pairs each):"
paired "reader start-up, three books / ls -l" reader_three ls_three
paired "reader --version / small ncurses program" reader_version hello

# The system calls of one book's test: all of them from its first opening to the closing of
# that descriptor (a book in the middle of the 70, which is tested and not shown).
if command -v strace > /dev/null; then
  strace -f -o "$work/trace" "$reader" --script "$work/empty.script" "$books" > /dev/null
  awk '
    !fd && /open(at)?\(.*DATA\.B35"/ { fd = $NF; calls = 0 }
    fd { calls++ }
    fd && $0 ~ "close\\(" fd "\\)" { print "system calls for one book at start-up: " calls; exit }
  ' "$work/trace"
fi
