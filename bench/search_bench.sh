#!/usr/bin/env bash
# Times the reader's own Word Line Count and Find on the screen, whole process through
# `reader --script`, beside ripgrep and grep over the same books' text:
#   Word Line Count of TEXT in DATA.BIG    beside  rg -c -i -F TEXT TEXTFILE, grep -c -i -F
#   Find of a text DATA.BIG never holds    beside  the same
#   Find, All Books, of a text none of the 70 books holds
#                                          beside  rg -c -i -F (its default threads) and
#                                                  grep -c -i -F over their 70 texts
# for a common text ("market ", about one line in eight), a rare one ("lantern") and one that
# never occurs ("zyzzyva"), on the generated books of make_bench_books.sh: one of more than
# 60,000 pages and 70 of about 8,000 pages. Every output goes through a pipe (GNU grep stops at
# the first match when its output is /dev/null). Word Line Count must count what rg and grep
# count, and the text that is never found must be found by neither, or the benchmark fails.
# Then the peak memory of a Word Line Count and of the All Books Find.
#
# usage: bench/search_bench.sh [BUILD_DIR [RUNS]]
# BUILD_DIR holds the reader and bookc (build/ by default). RUNS (default 7) paired runs of each
# case, the order of the programs turned round every other run; printed: the medians, and the
# ratio reader / rg as min / median / max over the runs, beside the target for its median.
# ripgrep and GNU time are installed with apt-get when missing (sudo when not root).
#
# The text rg and grep read is the book's dump: every page's 18 lines of 60 characters, blanks
# kept, ended by CR LF, as Book Dump writes it. So a text with a trailing blank matches the same
# lines for all three (a line that ends with the word matches through the blanks that fill it).
#
# The timed commands are shell functions called by name:
# shellcheck disable=SC2317
set -eu
build=${1:-build}
runs=${2:-7}
reader="$build/reader"
bookc="$build/bookc"
for p in "$reader" "$bookc"; do
  [ -x "$p" ] || { echo "no $p; build the reader and bookc first" >&2; exit 1; }
done
export LC_ALL=C

# The timing, the statistics and the set-up shared with batch_bench.sh.
# shellcheck source-path=SCRIPTDIR source=bench_lib.sh
. "$(dirname "$0")/bench_lib.sh"
bench_tools

work=$(mktemp -d "${TMPDIR:-/tmp}/search-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

bench_books "$build"
echo "load average at the start: $(uptime | sed 's/.*load average: //')"
echo

# The scripts of the reader. Word Line Count (W) prints the screen with its RESULTS box, then
# closes the box; Find (F) of a text it never finds leaves the screen where it was.
# script NAME KEY TEXT [STEP]: the steps of KEY with TEXT, STEP (a click on All Books, say)
# before the Enter that starts it.
script() {
  local name=$1 key=$2 words=$3 step=${4:-}
  {
    echo "key $key"
    echo "type $words"
    [ -n "$step" ] && echo "$step"
    echo "key Enter"
    [ "$key" = W ] && echo "dump"
    echo "key Enter"
  } > "$work/$name.script"
}
script find F zyzzyva
script find_all F zyzzyva "click 53 12"

# The commands, each writing what it prints (through a pipe) to $work/out.NAME. $word is the
# text searched for. The status of a pipe is its last command's, so "nothing found" is no
# failure here; the counts tell a failed run.
word=
reader_count() { "$reader" --script "$work/count.script" "$books" | cat > "$work/out.reader"; }
reader_find() { "$reader" --script "$work/find.script" "$books" | cat > "$work/out.reader"; }
rg_big() { rg -c -i -F -- "$word" "$text" | cat > "$work/out.rg"; }
grep_big() { grep -c -i -F -- "$word" "$text" | cat > "$work/out.grep"; }
reader_find_all() { "$reader" --script "$work/find_all.script" "$library" | cat > "$work/out.reader"; }
rg_70() { rg -c -i -F -- "$word" "$library_text" | cat > "$work/out.rg"; }
grep_70() { grep -c -i -F -- "$word" "$library_text"/* | cat > "$work/out.grep"; }

# total FILE: the sum of the counts in FILE, lines of N or FILE:N (rg prints nothing for a file
# without a match).
total() { awk -F: '{ s += $NF } END { print s + 0 }' "$1"; }
# screen_count: the number in the RESULTS box of the screen Word Line Count printed.
screen_count() { sed -n 's/.*Finds──► \([0-9]*\).*/\1/p' "$work/out.reader" | head -n 1; }

printf '%-36s %10s %10s %10s   %-23s %s\n' case "reader ms" "rg ms" "grep ms" \
  "reader/rg min/med/max" "target for the median"
status=0

# timed_case LABEL READER RG GREP TARGET [AIM]: the paired runs of the three and the line of
# their times, without its end (what the case checks follows).
timed_case() {
  local label=$1 reader_fn=$2 rg_fn=$3 grep_fn=$4
  "$reader_fn"  # once first, so that its pages are in memory
  paired_runs "$reader_fn" "$rg_fn" "$grep_fn"
  printf '%-36s %10s %10s %10s   %s' "$label" "$(median_ms "$work/us.$reader_fn")" \
    "$(median_ms "$work/us.$rg_fn")" "$(median_ms "$work/us.$grep_fn")" \
    "$(ratios "$reader_fn" "$rg_fn" "${@:5}")"
}

# count_case: Word Line Count of $word in the big book, which must count what rg and grep count.
count_case() {
  script count W "$word"
  timed_case "Word Line Count '$word'" reader_count rg_big grep_big 0.5
  local ours theirs grepped
  ours=$(screen_count); theirs=$(total "$work/out.rg"); grepped=$(total "$work/out.grep")
  if [ -n "$ours" ] && [ "$ours" = "$theirs" ] && [ "$ours" = "$grepped" ]; then
    printf '   %s lines, the same for all three\n' "$ours"
  else
    printf '   COUNTS DIFFER: reader %s, rg %s, grep %s\n' "${ours:-(none)}" "$theirs" "$grepped"
    status=1
  fi
}

# never_case LABEL READER RG GREP TARGET [AIM]: a Find of $word, which rg and grep must not find.
never_case() {
  timed_case "$@"
  local theirs grepped
  theirs=$(total "$work/out.rg"); grepped=$(total "$work/out.grep")
  if [ "$theirs" = 0 ] && [ "$grepped" = 0 ]; then
    printf '   in no line (rg, grep)\n'
  else
    printf '   FOUND: rg %s lines, grep %s\n' "$theirs" "$grepped"
    status=1
  fi
}

cat "$book" "$text" > /dev/null  # from the page cache
for word in "market " lantern zyzzyva; do count_case; done
word=zyzzyva
never_case "Find '$word' DATA.BIG" reader_find rg_big grep_big 0.5
cat "$library"/* "$library_text"/* > /dev/null
never_case "Find '$word' All Books (70)" reader_find_all rg_70 grep_70 1.0 0.5
echo

# Peak memory: the maximum resident set, from GNU time, beside rg's on the same text.
echo "peak memory (maximum resident set), at most 16 MB for the reader:"
# memory_case LABEL SCRIPT BOOKS TEXT TEXTS: the reader's SCRIPT over BOOKS, beside rg's count
# of TEXT in TEXTS.
memory_case() {
  local ours theirs
  ours=$(peak_pipe "$reader" --script "$2" "$3")
  theirs=$(peak_pipe rg -c -i -F -- "$4" "$5")
  printf '  %-36s %8s %-4s   rg -c %s\n' "$1" "$ours" \
    "$(awk -v m="${ours% MB}" 'BEGIN { print (m <= 16) ? "ok" : "OVER" }')" "$theirs"
}
script count W "market "
memory_case "Word Line Count 'market ' DATA.BIG" "$work/count.script" "$books" "market " "$text"
memory_case "Find 'zyzzyva' All Books (70)" "$work/find_all.script" "$library" zyzzyva "$library_text"
echo "load average at the end: $(uptime | sed 's/.*load average: //')"
[ "$status" -eq 0 ] || echo "search_bench: a count is wrong or a text never found was found (above)" >&2
exit $status
