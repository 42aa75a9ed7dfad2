#!/usr/bin/env bash
# Times a burst of keys on a real terminal (tmux): 100 Down keys written to the reader at once,
# from the send until the screen shows the page they lead to, beside `less` with 100 PgDn on a
# text file. Each round times every program once, one after the other (paired runs); the
# bursts go forward and back by turns (100 Down then 100 Up, 100 PgDn then 100 PgUp). The
# time includes the tmux client that sends the keys and the polling of the screen, the same for
# every program. Prints min / median / max in milliseconds.
# usage: bench/burst_bench.sh [BUILD_DIR] [RUNS] [OTHER_READER ...]
# OTHER_READER: further reader binaries timed the same way (an older build, to compare).
set -euo pipefail
build=${1:-build}
runs=${2:-30}
shift $(($# < 2 ? $# : 2))
reader="$build/reader"
bookc="$build/bookc"
for program in "$reader" "$bookc" "$@"; do
  [[ -x $program ]] || { echo "no $program; build the reader and bookc targets first" >&2; exit 1; }
done
command -v tmux > /dev/null || { echo "tmux is not installed" >&2; exit 1; }
have_less=0
command -v less > /dev/null && have_less=1

work=$(mktemp -d "${TMPDIR:-/tmp}/burst-bench.XXXXXX")
socket="burst-bench-$$"
tmx() { TMUX= TMUX_TMPDIR="$work" tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmx kill-server > /dev/null 2>&1 || true; rm -rf "$work"' EXIT INT TERM

# A book of one chapter of 300 pages, each saying its number on its first line.
mkdir -p "$work/src" "$work/books"
{
  echo "@book DATA.BRS"
  echo "@title Burst Book"
  echo "@date 0526"
  echo "@chapter 1 Long chapter"
  for p in $(seq 1 300); do
    echo "Page marker $p of the long chapter."
    echo "@page"
  done
} > "$work/src/burst.book"
"$bookc" -q "$work/src/burst.book" -o "$work/books"
# 5,000 numbered lines for less.
seq -f "text line %.0f" 1 5000 > "$work/lines.txt"

# Sessions: s0 the reader of this build, s1.. the other readers, and "less".
readers=()
for program in "$reader" "$@"; do readers+=("$(realpath "$program")"); done
names=()
for i in "${!readers[@]}"; do
  dir="$work/books$i"
  cp -r "$work/books" "$dir"
  tmx new-session -d -s "s$i" -x 80 -y 25 \
    "cd '$dir' && exec env TERM=xterm-256color LC_ALL=C.UTF-8 '${readers[$i]}'"
  names+=("s$i")
done
if ((have_less)); then
  tmx new-session -d -s less -x 80 -y 25 \
    "exec env TERM=xterm-256color LC_ALL=C.UTF-8 LESS= less '$work/lines.txt'"
  names+=("less")
fi

# wait_for SESSION PATTERN: polls the screen until a line matches PATTERN (an extended regular
# expression; 10 s at most).
wait_for() {
  local deadline=$((SECONDS + 10))
  until tmx capture-pane -p -t "$1" | grep -qE -- "$2"; do
    ((SECONDS < deadline)) || { echo "$1 never showed \"$2\":" >&2; tmx capture-pane -p -t "$1" >&2; exit 1; }
  done
}

keys_of() { local k=$1 out=(); for ((n = 0; n < 100; n++)); do out+=("$k"); done; echo "${out[@]}"; }
down=$(keys_of Down)
up=$(keys_of Up)
pgdn=$(keys_of NPage)
pgup=$(keys_of PPage)

# burst_ms SESSION KEYS PATTERN: the milliseconds from sending KEYS until PATTERN is on the
# screen.
burst_ms() {
  local start end
  start=$EPOCHREALTIME
  # shellcheck disable=SC2086
  tmx send-keys -t "$1" $2
  wait_for "$1" "$3"
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) * 1000 }'
}

for s in "${names[@]}"; do
  if [[ $s == less ]]; then wait_for less "^text line 1$"; else wait_for "$s" "Page marker 1 of"; fi
done
# The first page of less shows lines 1..24; each PgDn moves on by 24 lines.
for ((r = 0; r < runs; r++)); do
  for s in "${names[@]}"; do
    if [[ $s == less ]]; then
      if ((r % 2 == 0)); then burst_ms less "$pgdn" "^text line 2401$"; else burst_ms less "$pgup" "^text line 1$"; fi
    else
      if ((r % 2 == 0)); then burst_ms "$s" "$down" "Page marker 101 of"; else burst_ms "$s" "$up" "Page marker 1 of"; fi
    fi >> "$work/times.$s"
  done
done

# summary FILE: min / median / max of the times in FILE.
summary() {
  sort -n "$1" | awk '{ t[NR] = $1 } END {
    m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "min %7.2f  median %7.2f  max %7.2f ms\n", t[1], m, t[NR] }'
}

echo "100 keys at once until the screen settles, $runs runs each (uptime:$(uptime | sed 's/.*load/ load/'))"
for i in "${!readers[@]}"; do
  printf '%-40s %s\n' "reader ${readers[$i]}, 100 Down/Up" "$(summary "$work/times.s$i")"
done
if ((have_less)); then
  printf '%-40s %s\n' "less, 100 PgDn/PgUp" "$(summary "$work/times.less")"
fi
