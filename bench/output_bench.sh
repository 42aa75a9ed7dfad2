#!/usr/bin/env bash
# Times the whole-book output on the dictionary-sized book of the search benchmark (76,000
# pages, 91 MB), whole process, beside the plain copy of the same bytes:
#   Book Dump   reader --script on the book (Functions, Book Dump, OK)  beside  cat BOOK > FILE
#   Translate   reader --script on it stored as READBIG1.EXE            beside  cp BOOK FILE
# Each pair runs one after the other, RUNS times (5 by default); the medians and their ratios
# are printed, and the outputs are checked once. The work directory is made under TMPDIR (/tmp
# by default): on a disk the reader's outputs are synced before they are renamed into place,
# which cat and cp do not do; TMPDIR=/dev/shm compares the work alone.
# usage: bench/output_bench.sh [BUILD_DIR] [RUNS]
# BUILD_DIR is a build made with -DREADER_BENCH=ON (build/ by default): reader_bench writes the
# book, reader runs the output.
set -euo pipefail
build=${1:-build}
runs=${2:-5}
reader="$build/reader"
bench="$build/reader_bench"
for program in "$reader" "$bench"; do
  [[ -x $program ]] || { echo "no $program; configure with -DREADER_BENCH=ON and build" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/output-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/gen" "$work/dump" "$work/trans" "$work/ref"

# The search benchmark's SearchVsGrep writes the book (and its text) into READER_SEARCH_DIR.
READER_SEARCH_DIR="$work/gen" "$bench" --benchmark_filter='^SearchVsGrep' \
  --benchmark_min_time=0.001 > "$work/gen.log" 2>&1 || { cat "$work/gen.log" >&2; exit 1; }
book="$work/gen/DATA.BIG"
rm -f "$work/gen/DATA.TXT"
cp "$book" "$work/dump/DATA.BIG"
# The same book as a book program: the trailer's name (offset 12 of the last record) follows.
cp "$book" "$work/trans/READBIG1.EXE"
size=$(stat -c %s "$book")
printf 'READBIG1.EXE' |
  dd of="$work/trans/READBIG1.EXE" bs=1 seek=$((size - 200 + 12)) conv=notrunc status=none

printf 'key Alt+F B Enter\n' > "$work/dump.script"
printf 'key Alt+F T Enter Enter\n' > "$work/trans.script"

dump() { "$reader" --script "$work/dump.script" "$work/dump" > /dev/null; }
cat_copy() { cat "$book" > "$work/ref/BIG.TXT"; }
translate() { rm -f "$work/trans/DATA.BIG"; "$reader" --script "$work/trans.script" "$work/trans" > /dev/null; }
cp_copy() { rm -f "$work/ref/DATA.BIG"; cp "$book" "$work/ref/DATA.BIG"; }

# The outputs, checked once: 18 lines of 62 bytes per page; the translation's pages are the
# book's pages (from page record 4 + 1 in both: 26 chapters give H = 5, the writer's as bookc's).
dump
pages=$(( $(stat -c %s "$work/dump/BIG.TXT") / 1116 ))
[[ $(( pages * 1116 )) -eq $(stat -c %s "$work/dump/BIG.TXT") && $pages -eq 76000 ]] ||
  { echo "the dump does not hold 76,000 pages" >&2; exit 1; }
translate
cmp -s <(head -c $((size - 200)) "$book") <(head -c $((size - 200)) "$work/trans/DATA.BIG") ||
  { echo "the translation differs from the book before its trailer" >&2; exit 1; }

# ms COMMAND: one run's wall time in milliseconds.
ms() {
  local start=$EPOCHREALTIME
  "$@"
  awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.1f\n", (e - s) * 1000 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

: > "$work/dump.ms"; : > "$work/cat.ms"; : > "$work/trans.ms"; : > "$work/cp.ms"
for ((n = 0; n < runs; n++)); do
  ms dump >> "$work/dump.ms"
  ms cat_copy >> "$work/cat.ms"
  ms translate >> "$work/trans.ms"
  ms cp_copy >> "$work/cp.ms"
done

dump_ms=$(median < "$work/dump.ms"); cat_ms=$(median < "$work/cat.ms")
trans_ms=$(median < "$work/trans.ms"); cp_ms=$(median < "$work/cp.ms")
echo "book: $size bytes, 76,000 pages, in $work ($(stat -f -c %T "$work")); $runs paired runs, medians"
printf '  %-34s %9s ms\n' "Book Dump (reader --script)" "$dump_ms" "cat BOOK > FILE" "$cat_ms"
awk -v a="$dump_ms" -v b="$cat_ms" 'BEGIN { printf "  ratio Book Dump / cat:             %9.2f\n", a / b }'
printf '  %-34s %9s ms\n' "Translate (reader --script)" "$trans_ms" "cp BOOK FILE" "$cp_ms"
awk -v a="$trans_ms" -v b="$cp_ms" 'BEGIN { printf "  ratio Translate / cp:              %9.2f\n", a / b }'
