#!/usr/bin/env bash
# Times the reader's batch commands, whole process, beside ripgrep and grep over the same
# books' text, and --dump beside cat:
#   reader --count TEXT --book DATA.BIG   beside  rg -c -i -F TEXT TEXTFILE, grep -c -i -F
#   reader --find TEXT --book DATA.BIG    beside  rg -i -F TEXT TEXTFILE, grep -i -F
#   reader --count / --find TEXT over 70 books   beside  rg (its default threads) and grep over
#                                                their 70 texts
#   reader --dump DATA.BIG > FILE         beside  cat BOOK > FILE   (FILE in /dev/shm)
# for a common text ("market", about one line in eight), a rare one ("lantern") and one that
# never occurs ("zyzzyva"), on the generated books of make_bench_books.sh: one of more than
# 60,000 pages and 70 of about 8,000 pages. Every output goes through a pipe (GNU grep stops at
# the first match when its output is /dev/null). The counts of the three must agree, or the
# benchmark fails. Then the peak memory of the reader's commands on the big book.
#
# usage: bench/batch_bench.sh [BUILD_DIR [RUNS]]
# BUILD_DIR holds the reader and bookc (build/ by default). RUNS (default 9) paired runs of each
# case, the order of the programs turned round every other run; printed: the medians, and the
# ratio reader / rg (reader / cat for --dump) as min / median / max over the runs.
# ripgrep and GNU time are installed with apt-get when missing (sudo when not root).
#
# The timed commands are shell functions called by name, and grep | wc -l is the line output
# timed as such:
# shellcheck disable=SC2317,SC2126
set -eu
build=${1:-build}
runs=${2:-9}
reader="$build/reader"
bookc="$build/bookc"
for p in "$reader" "$bookc"; do
  [ -x "$p" ] || { echo "no $p; build the reader and bookc first" >&2; exit 1; }
done
export LC_ALL=C

# The timing, the statistics and the set-up shared with search_bench.sh.
# shellcheck source-path=SCRIPTDIR source=bench_lib.sh
. "$(dirname "$0")/bench_lib.sh"
bench_tools

work=$(mktemp -d "${TMPDIR:-/tmp}/batch-bench.XXXXXX")
shm=$(mktemp -d /dev/shm/batch-bench.XXXXXX)
trap 'rm -rf "$work" "$shm"' EXIT INT TERM

bench_books "$build"
echo

# The commands, each writing what it prints (through a pipe) to $work/out.NAME. $word is the
# text searched for. The status of a pipe is its last command's, so "nothing found" is no
# failure here; the reader's own status goes to $work/status, and the counts tell a failed run.
word=
reader_count_big() {
  "$reader" --count "$word" --book DATA.BIG "$books" | cat > "$work/out.reader"
  echo "${PIPESTATUS[0]}" > "$work/status"
}
rg_count_big() { rg -c -i -F -- "$word" "$text" | cat > "$work/out.rg"; }
grep_count_big() { grep -c -i -F -- "$word" "$text" | cat > "$work/out.grep"; }
reader_find_big() {
  "$reader" --find "$word" --book DATA.BIG "$books" | wc -l > "$work/out.reader"
  echo "${PIPESTATUS[0]}" > "$work/status"
}
rg_find_big() { rg -i -F -- "$word" "$text" | wc -l > "$work/out.rg"; }
grep_find_big() { grep -i -F -- "$word" "$text" | wc -l > "$work/out.grep"; }
reader_count_70() {
  "$reader" --count "$word" "$library" | cat > "$work/out.reader"
  echo "${PIPESTATUS[0]}" > "$work/status"
}
rg_count_70() { rg -c -i -F -- "$word" "$library_text" | cat > "$work/out.rg"; }
grep_count_70() { grep -c -i -F -- "$word" "$library_text"/* | cat > "$work/out.grep"; }
reader_find_70() {
  "$reader" --find "$word" "$library" | wc -l > "$work/out.reader"
  echo "${PIPESTATUS[0]}" > "$work/status"
}
rg_find_70() { rg -i -F -- "$word" "$library_text" | wc -l > "$work/out.rg"; }
grep_find_70() { grep -i -F -- "$word" "$library_text"/* | wc -l > "$work/out.grep"; }
reader_dump() { "$reader" --dump DATA.BIG "$books" > "$shm/reader.txt"; }
cat_copy() { cat "$book" > "$shm/cat.out"; }

# counts FILE: "BOOK N" for each book with N > 0, from lines of FILE:N (or a bare N, the big
# book's), sorted; so the reader's, rg's and grep's outputs compare as text.
counts() {
  awk -F: '{ n = $NF; name = (NF > 1) ? $(NF - 1) : "DATA.BIG"; sub(/.*\//, "", name)
             if (n > 0) print name, n }' "$1" | sort
}
total() { awk '{ s += $NF } END { print s + 0 }'; }

printf '%-30s %10s %10s %10s   %-23s %s\n' case "reader ms" "rg ms" "grep ms" \
  "reader/rg min/med/max" "target for the median"
status=0
# search_case KIND SCOPE: KIND count or find, SCOPE big or 70; $word is the text.
declare -A expected
search_case() {
  local kind=$1 scope=$2 ours theirs grepped label found
  local reader_fn="reader_${kind}_$scope" rg_fn="rg_${kind}_$scope" grep_fn="grep_${kind}_$scope"
  "$reader_fn"  # once first, so that its pages are in memory
  paired_runs "$reader_fn" "$rg_fn" "$grep_fn"
  if [ "$kind" = count ]; then
    ours=$(counts "$work/out.reader"); theirs=$(counts "$work/out.rg"); grepped=$(counts "$work/out.grep")
    expected[$scope]=$(total <<< "$ours")
    found=${expected[$scope]}
  else
    ours=$(cat "$work/out.reader"); theirs=$(cat "$work/out.rg"); grepped=$(cat "$work/out.grep")
    found=$ours
  fi
  label="$kind '$word' $( [ "$scope" = big ] && echo DATA.BIG || echo '70 books')"
  printf '%-30s %10s %10s %10s   %s' "$label" "$(median_ms "$work/us.$reader_fn")" \
    "$(median_ms "$work/us.$rg_fn")" "$(median_ms "$work/us.$grep_fn")" \
    "$(ratios "$reader_fn" "$rg_fn" 0.5)"
  # The reader's status is grep's: 0 when it found something, 1 when not, 2 after an error.
  local exit_status
  exit_status=$(cat "$work/status")
  if [ "$exit_status" != "$([ "$found" -gt 0 ] && echo 0 || echo 1)" ]; then
    printf '   EXIT STATUS %s with %s lines found\n' "$exit_status" "$found"
    status=1
  elif [ "$ours" != "$theirs" ] || [ "$ours" != "$grepped" ]; then
    printf '   COUNTS DIFFER: reader %s, rg %s, grep %s\n' "$(total <<< "$ours")" \
      "$(total <<< "$theirs")" "$(total <<< "$grepped")"
    status=1
  elif [ "$kind" = find ] && [ "$found" != "${expected[$scope]}" ]; then
    printf '   LINES DIFFER from the count: %s found, %s counted\n' "$found" "${expected[$scope]}"
    status=1
  else
    printf '   %s lines, the same for all three\n' "$found"
  fi
}

for word in market lantern zyzzyva; do
  cat "$book" "$text" "$library"/* "$library_text"/* > /dev/null  # all from the page cache
  search_case count big
  search_case find big
  search_case count 70
  search_case find 70
done

# --dump beside cat; the dump holds the book's text (the lines without their trailing blanks,
# a form-feed line between pages).
reader_dump
sed 's/ *\r$//' "$text" > "$shm/expected.txt"
dump_check="the book's text"
grep -v "$(printf '^\f$')" "$shm/reader.txt" | cmp -s - "$shm/expected.txt" ||
  { dump_check="NOT THE BOOK'S TEXT"; status=1; }
rm "$shm/expected.txt"
paired_runs reader_dump cat_copy
printf '%-30s %10s %10s %10s   %s   %s\n' "dump DATA.BIG > /dev/shm" \
  "$(median_ms "$work/us.reader_dump")" "cat $(median_ms "$work/us.cat_copy")" "" \
  "$(ratios reader_dump cat_copy 1.2)" "$dump_check"
echo "  (for dump the second column is cat BOOK > FILE, and the ratio is reader / cat)"
echo

# Peak memory: the maximum resident set of each command on the big book, from GNU time.
echo "peak memory (maximum resident set), DATA.BIG, 'market':"
printf '  %-34s %12s   rg -c %s\n' "reader --count" \
  "$(peak_pipe "$reader" --count market --book DATA.BIG "$books")" "$(peak_pipe rg -c -i -F market "$text")"
printf '  %-34s %12s   rg    %s\n' "reader --find" \
  "$(peak_pipe "$reader" --find market --book DATA.BIG "$books")" "$(peak_pipe rg -i -F market "$text")"
printf '  %-34s %12s   cat   %s\n' "reader --dump > /dev/shm/FILE" \
  "$(peak "$shm/reader.txt" "$reader" --dump DATA.BIG "$books")" "$(peak "$shm/cat.out" cat "$book")"
[ "$status" -eq 0 ] || echo "batch_bench: a count, a status or the dump is wrong (above)" >&2
exit $status
