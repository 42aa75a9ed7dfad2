#!/bin/sh
# Times the search over a dictionary-sized book (76,000 pages, 91 MB) beside grep over the
# same text as plain lines, and checks that both count the same lines.
# usage: bench/search_vs_grep.sh [BUILD_DIR [WORD...]]
# BUILD_DIR is a build made with -DREADER_BENCH=ON (build/ by default). The words (default
# "stone" and "quiz", one found on many lines and one on none) must be letters and digits only:
# grep -i folds only ASCII letters, and the plain text has no trailing blanks, so the counts
# agree for such words alone.
#
# reader_bench's SearchVsGrep benchmark writes the book and its text (once) and times the
# search: open the book, read all its pages, count the lines that hold the word. grep reads the
# text from the page cache with LC_ALL=C (bytes, its fastest); its time is the best of five.
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- stone quiz
bench="$build/reader_bench"
[ -x "$bench" ] || { echo "no $bench; configure with -DREADER_BENCH=ON and build reader_bench" >&2; exit 1; }
for word in "$@"; do
  case $word in
    *[!A-Za-z0-9]*|'') echo "'$word': the words must be letters and digits only" >&2; exit 1 ;;
  esac
done

export LC_ALL=C
work=$(mktemp -d "${TMPDIR:-/tmp}/search-vs-grep.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

elapsed_ms() {  # runs a command, prints its wall time in milliseconds
  start=$(date +%s%N)
  # Not to /dev/null: grep then stops at the first match. grep finding nothing is no failure.
  "$@" > "$work/out" || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
best_of_five() {
  best=
  for _ in 1 2 3 4 5; do
    ms=$(elapsed_ms "$@")
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

status=0
for word in "$@"; do
  READER_SEARCH_DIR=$work READER_SEARCH_WORD=$word \
    "$bench" --benchmark_filter='^SearchVsGrep/' --benchmark_min_time=2 --benchmark_format=json \
    > "$work/ours.json" 2> "$work/ours.log" || { cat "$work/ours.log" >&2; exit 1; }
  # The benchmark's real time (milliseconds) and its count of lines.
  our_ms=$(awk -F': ' '/"real_time"/ { gsub(/,/, "", $2); printf "%.1f", $2 + 0 }' "$work/ours.json")
  our_lines=$(awk -F': ' '/"lines"/ { gsub(/,/, "", $2); printf "%d", $2 + 0 }' "$work/ours.json")
  [ -n "$our_ms" ] && [ -n "$our_lines" ] ||
    { echo "SearchVsGrep did not run:" >&2; cat "$work/ours.log" >&2; exit 1; }

  if [ "$word" = "$1" ]; then
    echo "book: $(wc -c < "$work/DATA.BIG") bytes; text: $(wc -l < "$work/DATA.TXT") lines, $(wc -c < "$work/DATA.TXT") bytes"
    cat "$work/DATA.TXT" > /dev/null  # into the page cache
  fi
  grep_lines=$(grep -c -i "$word" "$work/DATA.TXT" || true)
  grep_f_lines=$(grep -c -F -i "$word" "$work/DATA.TXT" || true)
  echo "word: $word"
  printf '  %-22s %8s ms  %s lines\n' "grep -c -i" "$(best_of_five grep -c -i "$word" "$work/DATA.TXT")" "$grep_lines"
  printf '  %-22s %8s ms  %s lines\n' "grep -c -F -i" "$(best_of_five grep -c -F -i "$word" "$work/DATA.TXT")" "$grep_f_lines"
  printf '  %-22s %8s ms  %s lines\n' "search (scan + match)" "$our_ms" "$our_lines"
  if [ "$our_lines" = "$grep_lines" ] && [ "$our_lines" = "$grep_f_lines" ]; then
    echo "  counts agree"
  else
    echo "  COUNTS DIFFER" >&2
    status=1
  fi
done
exit $status
