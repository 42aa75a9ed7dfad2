# The timing and the statistics the whole-process benchmarks share; sourced by bash scripts
# (batch_bench.sh, search_bench.sh), not run by itself.
#
# The script that sources it sets:
#   work   a directory of its own, where the times and the ratios are kept
#   runs   how many paired rounds paired_runs times
# shellcheck shell=bash disable=SC2154

# bench_tools: installs ripgrep (to compare with) and GNU time (for the peak memory) with
# apt-get when either is missing, with sudo when not root.
bench_tools() {
  local missing=() as_root=()
  command -v rg > /dev/null 2>&1 || missing+=(ripgrep)
  [ -x /usr/bin/time ] || missing+=(time)
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo > /dev/null 2>&1 || { echo "missing ${missing[*]}; run as root or install sudo" >&2; exit 1; }
    as_root=(sudo)
  fi
  echo "installing ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q > /dev/null
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}" > /dev/null
}

# bench_books BUILD_DIR: makes the benchmark books in $work (make_bench_books.sh --texts) and
# sets where they are: books (its DATA.BIG is book), text (the big book's dump), library (the
# 70 books) and library_text (their texts); then prints the tools' versions and the machine.
bench_books() {
  sh "$(dirname "${BASH_SOURCE[0]}")/make_bench_books.sh" --texts "$1" "$work"
  books="$work/books"
  book="$books/DATA.BIG"
  text="$work/dump.txt"
  library="$work/library"
  library_text="$work/library-text"
  echo "$(rg --version | head -n 1), $(grep --version | head -n 1); $(nproc) cores; $runs paired runs"
}

# usec COMMAND: one run's wall time in microseconds.
usec() {
  local start=${EPOCHREALTIME/./}
  "$@"
  local end=${EPOCHREALTIME/./}
  echo $((end - start))
}

# stats FILE: min, median and max of the numbers in FILE.
stats() {
  sort -g "$1" | awk '{ v[NR] = $1 } END {
    printf "%s %s %s", v[1], (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[NR] }'
}
median_ms() { stats "$1" | awk '{ printf "%.1f", $2 / 1000 }'; }

# paired_runs PROGRAM...: RUNS rounds of every PROGRAM, in the order given in even rounds and
# the other way round in odd ones; the times go to $work/us.PROGRAM.
paired_runs() {
  local program round order
  for program in "$@"; do : > "$work/us.$program"; done
  for ((round = 0; round < runs; round++)); do
    order=("$@")
    if ((round % 2)); then
      order=()
      for program in "$@"; do order=("$program" "${order[@]}"); done
    fi
    for program in "${order[@]}"; do usec "$program" >> "$work/us.$program"; done
  done
}

# ratios A B TARGET [AIM]: min / median / max over the rounds of A's time / B's, the target,
# "ok" when the median is within it (OVER when not), and the aim when one is given.
ratios() {
  paste "$work/us.$1" "$work/us.$2" | awk '{ printf "%.3f\n", $1 / ($2 > 0 ? $2 : 1) }' > "$work/ratios"
  stats "$work/ratios" | awk -v t="$3" -v aim="${4:-}" '{
    printf "%-23s <= %.2f %s", sprintf("%.2f / %.2f / %.2f", $1, $2, $3), t, ($2 <= t) ? "ok" : "OVER"
    if (aim != "") printf " (aim %.2f)", aim }'
}

# Peak memory: the maximum resident set of a command, from GNU time, as "N.N MB".
# peak FILE COMMAND...: COMMAND's output goes to FILE; peak_pipe COMMAND...: through a pipe.
peak() {
  local file=$1
  shift
  /usr/bin/time -v -o "$work/time.out" "$@" > "$file" 2> /dev/null || true
  awk -F': *' '/Maximum resident set size/ { printf "%.1f MB", $2 / 1024 }' "$work/time.out"
}
peak_pipe() {
  /usr/bin/time -v -o "$work/time.out" "$@" 2> /dev/null | cat > /dev/null
  awk -F': *' '/Maximum resident set size/ { printf "%.1f MB", $2 / 1024 }' "$work/time.out"
}
