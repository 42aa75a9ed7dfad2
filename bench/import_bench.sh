#!/usr/bin/env bash
# Times bookc --import dictd on a real dictionary, whole process, beside reading the same
# dictionary's text once:
#   bookc --import dictd NAME -o DIR    beside    zcat NAME.dict.dz | wc -l -w
# The dictionary comes from a Debian package (dict-foldoc by default, or dict-vera ...), fetched
# with apt-get download and unpacked with dpkg-deb -x into a temporary directory; nothing is
# installed. Printed: the dictionary and the book made of it, the medians, the ratio
# bookc / (zcat | wc) as min / median / max over RUNS paired runs (the order turned round every
# other run) beside the target (at most 3), and the peak memory of the import.
#
# usage: bench/import_bench.sh [BUILD_DIR [RUNS [PACKAGE]]]
# BUILD_DIR holds bookc (build/ by default); RUNS defaults to 9. GNU time (for the peak memory)
# is installed with apt-get when missing, with ripgrep, which the other benchmarks use.
#
# The timed commands are shell functions called by name:
# shellcheck disable=SC2317
set -eu
build=${1:-build}
runs=${2:-9}
package=${3:-dict-foldoc}
bookc="$build/bookc"
[ -x "$bookc" ] || { echo "no $bookc; build the bookc target first" >&2; exit 1; }
export LC_ALL=C

# The timing and the statistics shared with the other whole-process benchmarks.
# shellcheck source-path=SCRIPTDIR source=bench_lib.sh
. "$(dirname "$0")/bench_lib.sh"
bench_tools

work=$(mktemp -d "${TMPDIR:-/tmp}/import-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

(cd "$work" && apt-get download -q "$package" > /dev/null 2>&1) ||
  { echo "import_bench: apt-get download $package failed" >&2; exit 1; }
dpkg-deb -x "$work"/*.deb "$work/package"
index=$(find "$work/package/usr/share/dictd" -name '*.index' | sort | head -n 1)
[ -n "$index" ] || { echo "import_bench: $package holds no dictd index" >&2; exit 1; }
name=${index%.index}
data="$name.dict.dz"
[ -f "$data" ] || { echo "import_bench: no $data" >&2; exit 1; }
mkdir "$work/out"

import_dictd() { "$bookc" -q --import dictd "$name" -o "$work/out"; }
zcat_wc() { zcat "$data" | wc -l -w > "$work/wc.out"; }

import_dictd || { echo "import_bench: the import failed" >&2; exit 1; }
zcat_wc
book=$(find "$work/out" -name 'DATA.*' | head -n 1)
echo "$package: $(basename "$name"), $(wc -l < "$index") index lines, $(stat -c %s "$data") bytes" \
  "compressed, $(zcat "$data" | wc -c) bytes of text ($(awk '{ print $1 " lines, " $2 " words" }' "$work/wc.out"))"
"$bookc" --check "$book" | awk -v hrk="$(find "$work/out" -name '*.HRK' -printf '%s')" '
  $1 == "title" && $2 != "line" { sub(/^ *title +/, ""); title = $0 }
  $1 == "chapters" { chapters = $2 + 0 }
  $1 == "pages" { pages = $2 + 0 }
  END { printf "book: \"%s\", %s chapters, %s pages, %d named targets\n", title, chapters, pages, hrk / 112 }'
echo "$(nproc) cores; $runs paired runs; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo

paired_runs import_dictd zcat_wc
printf '%-32s %10s %12s   %-23s %s\n' case "bookc ms" "zcat|wc ms" "ratio min/med/max" "target for the median"
printf '%-32s %10s %12s   %s\n' "import dictd $(basename "$name")" "$(median_ms "$work/us.import_dictd")" \
  "$(median_ms "$work/us.zcat_wc")" "$(ratios import_dictd zcat_wc 3.0)"
echo
echo "peak memory (maximum resident set): bookc --import $(peak "$work/peak.out" "$bookc" -q --import dictd "$name" -o "$work/out")," \
  "zcat $(peak "$work/zcat.out" zcat "$data")"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
