#!/bin/sh
# Times the reader's own Word Line Count and Find, whole process through `reader --script`,
# beside `grep -c -i -F` over the same book's text, on a generated book of more than 60,000
# pages; checks that the reader counts what grep counts.
#
# usage: bench/search_bench.sh [BUILD_DIR [RUNS]]
# BUILD_DIR holds the reader and bookc (build/ by default); RUNS (default 7) paired runs of each
# case, whose medians and the median of the paired ratios (reader / grep) are printed.
#
# The text grep reads is the book's dump: every page's 18 lines of 60 characters, blanks kept,
# ended by CR LF, as Book Dump writes it. So a word with a trailing blank matches the same lines
# for both (a line that ends with the word matches through the blanks that fill it).
set -eu
build=${1:-build}
runs=${2:-7}
reader="$build/reader"
bookc="$build/bookc"
for p in "$reader" "$bookc"; do
  [ -x "$p" ] || { echo "no $p; build the reader and bookc first" >&2; exit 1; }
done
export LC_ALL=C
work=$(mktemp -d "${TMPDIR:-/tmp}/search-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# The big book, its text for grep and the 70 books of All Books (see make_bench_books.sh).
sh "$(dirname "$0")/make_bench_books.sh" "$build" "$work"
book="$work/books/DATA.BIG"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# One timed run of the reader on a script; the screens it prints go to $work/screen.
run_reader() {
  start=$(now_ms)
  "$reader" --script "$1" "$work/books" > "$work/screen"
  end=$(now_ms)
  echo $((end - start))
}
run_grep() {
  start=$(now_ms)
  grep -c -i -F -- "$1" "$work/dump.txt" > "$work/grep.out" || true
  end=$(now_ms)
  echo $((end - start))
}
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%s", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# case NAME KEY TEXT: the reader's W (count) or F (find) of TEXT beside grep of it.
status=0
bench_case() {
  name=$1 key=$2 text=$3
  script="$work/$name.script"
  {
    echo "key $key"
    echo "type $text"
    echo "key Enter"
    [ "$key" = W ] && echo "dump"
    echo "key Enter"
  } > "$script"
  cat "$book" "$work/dump.txt" > /dev/null  # both from the page cache
  : > "$work/ratios"; : > "$work/ours"; : > "$work/theirs"
  i=0
  while [ $i -lt "$runs" ]; do
    ours=$(run_reader "$script")
    theirs=$(run_grep "$text")
    echo "$ours" >> "$work/ours"
    echo "$theirs" >> "$work/theirs"
    awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f\n", a / (b > 0 ? b : 1) }' >> "$work/ratios"
    i=$((i + 1))
  done
  grep_count=$(cat "$work/grep.out")
  line="$(printf '%-34s reader %6s ms   grep %6s ms   ratio %s' "$name ('$text')" \
    "$(median < "$work/ours")" "$(median < "$work/theirs")" "$(median < "$work/ratios")")"
  if [ "$key" = W ]; then
    our_count=$(sed -n 's/.*Finds──► \([0-9]*\).*/\1/p' "$work/screen" | head -n 1)
    if [ "$our_count" = "$grep_count" ]; then
      echo "$line   $our_count lines, as grep"
    else
      echo "$line   COUNTS DIFFER: reader '$our_count', grep '$grep_count'"
      status=1
    fi
  else
    echo "$line"
  fi
}

# All Books over 70 books of about 8,000 pages each (copies of the big book's first 50
# chapters, each under its own name), beside 70 single-book Finds of one of them.
all_books() {
  printf 'key F\ntype zyzzyva\nclick 53 12\nkey Enter\n' > "$work/all.script"
  printf 'key F\ntype zyzzyva\nkey Enter\n' > "$work/one.script"
  cat "$work/library"/* > /dev/null
  : > "$work/all"; : > "$work/one"
  i=0
  while [ $i -lt "$runs" ]; do
    start=$(now_ms); "$reader" --script "$work/all.script" "$work/library" > /dev/null; end=$(now_ms)
    echo $((end - start)) >> "$work/all"
    start=$(now_ms); "$reader" --script "$work/one.script" "$work/library" > /dev/null; end=$(now_ms)
    echo $((end - start)) >> "$work/one"
    i=$((i + 1))
  done
  all=$(median < "$work/all"); one=$(median < "$work/one")
  printf '%-34s reader %6s ms   one book alone (whole process) %s ms, x 70 = %s ms\n' "Find, All Books of 70 ('zyzzyva')" \
    "$all" "$one" "$((one * 70))"
}

bench_case "Word Line Count, common" W "market "
bench_case "Word Line Count, rare" W "lantern"
bench_case "Word Line Count, never" W "zyzzyva"
bench_case "Find, never" F "zyzzyva"
all_books
exit $status
