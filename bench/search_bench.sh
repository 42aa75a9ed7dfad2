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

# English-like prose from a vocabulary of 400 words, with "market" put into about one line in
# eight, "lantern" into about one in 5,000 and nothing ever spelling "zyzzyva"; 400 chapters.
awk 'BEGIN {
  srand(20261224)
  split("a an the of and to in is was for on with as by at from that this it be are or not " \
        "his her their our your its which who whom whose what when where why how all any each " \
        "river stone bridge old town bells rang noon house garden field road hill wood water " \
        "light dark night morning evening winter summer spring autumn north south east west " \
        "king queen child mother father brother sister friend stranger soldier farmer priest " \
        "book page letter word line name story song tale voice sound silence answer question " \
        "red green blue white black grey golden silver bright pale deep high low long short " \
        "walk run stand sit speak hear see know think feel hold carry bring take give keep " \
        "fire smoke ash rain snow wind storm cloud sky sea shore ship sail harbour island " \
        "bread salt wine meat corn apple pear honey milk cheese table chair door window wall " \
        "iron copper lead tin glass paper cloth wool silk leather horse sheep cattle dog bird " \
        "always never often seldom soon late early again still already almost nearly only " \
        "first second third last next other same different whole half many few more most " \
        "great small little large wide narrow thick thin heavy light strong weak young aged " \
        "church tower castle wall gate street square well mill forge inn school hall court " \
        "law rule order peace war battle army council lord lady master servant guest host " \
        "said told asked answered called cried laughed smiled wept sang wrote read counted " \
        "under over above below between among through across along around behind beyond " \
        "happy sad angry quiet loud gentle cruel kind wise foolish brave afraid proud humble " \
        "gold coin price trade merchant shop cart wagon wheel rope nail hammer axe knife sword " \
        "cup bowl plate spoon pot kettle oven lamp candle bed blanket pillow coat hat boot " \
        "valley meadow forest marsh lake pond stream spring cliff cave rock sand dust mud " \
        "year month week day hour moment time age season dawn dusk midnight today tomorrow " \
        "because although unless while until since before after though whether either neither " \
        "perhaps indeed truly surely hardly scarcely quite rather very too also even just", w, " ")
  n = 0; for (i in w) n++
  print "@book DATA.BIG"; print "@title A Dictionary Sized Book"; print "@date 1226"
  chapters = 400; lines_per_chapter = 2800
  for (c = 1; c <= chapters; c++) {
    print "@chapter " c " Chapter number " c
    for (l = 0; l < lines_per_chapter; l++) {
      line = ""
      for (i = 0; i < 9; i++) line = line w[int(rand() * n) + 1] " "
      r = rand()
      if (r < 0.125) line = "market " line
      else if (r < 0.1252) line = line "lantern"
      print line
      if (rand() < 0.1) print ""
    }
  }
}' > "$work/big.src"
mkdir "$work/books"
"$bookc" -q "$work/big.src" -o "$work/books" > /dev/null
book="$work/books/DATA.BIG"

# The dump: each chapter's pages in order, 18 lines of 60 characters with CR LF.
python3 - "$book" "$work/dump.txt" <<'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = (round(len(data) / 200) - 1) * 200
trailer = data[at:at + 200]
chapter_base, total_pages, page_base = struct.unpack_from('<iii', trailer, 0)
chapters = struct.unpack_from('<i', trailer, 78)[0]
pages = 0
with open(sys.argv[2], 'wb') as out:
    for c in range(1, chapters + 1):
        at = (chapter_base + c - 1) * 200
        record = data[at:at + 200]
        first, last = struct.unpack_from('<ii', record, 0)
        for p in range(first + 1, last + 1):
            at = (p - 1) * 1200 + 98
            out.write(b''.join(data[at + 60 * k:at + 60 * (k + 1)] + b'\r\n' for k in range(18)))
            pages += 1
print(f"book: {len(data)} bytes, {chapters} chapters, {pages} pages")
EOF
echo "dump: $(wc -c < "$work/dump.txt") bytes, $(wc -l < "$work/dump.txt") lines"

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

# All Books over 70 books of about 1,000 pages each (copies of the big book's first 50
# chapters, each under its own name), beside 70 single-book Finds of one of them.
all_books() {
  mkdir "$work/library"
  python3 - "$book" "$work/library" <<'PYEOF'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
at = (round(len(data) / 200) - 1) * 200
chapter_base, total_pages, page_base = struct.unpack_from('<iii', data, at)
# The first 50 chapters: the trailer claims fewer chapters; the pages stay where they are.
struct.pack_into('<i', data, at + 78, 50)
for b in range(1, 71):
    name = ('DATA.%03d' % b).ljust(12).encode()
    data[at + 12:at + 24] = name
    open(sys.argv[2] + '/DATA.%03d' % b, 'wb').write(data)
PYEOF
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
