#!/bin/sh
# Writes the books the search benchmarks read, into DIR:
#   DIR/books/DATA.BIG     a dictionary-sized book of more than 60,000 pages, made with bookc
#   DIR/dump.txt           its text: every page's 18 lines of 60 characters, blanks kept, CR LF
#   DIR/library/DATA.001 .. DATA.070
#                          70 books of about 8,000 pages each (the big book's first 50 chapters,
#                          each under its own name; each file is a whole copy of the big book,
#                          77 MB, so the 70 take 5.4 GB)
#   DIR/library-text/DATA.001 .. DATA.070   (with --texts only)
#                          the text of each of the 70 books, laid out as dump.txt
# and prints the big book's size, chapters and pages, and the size of its text.
#
# usage: bench/make_bench_books.sh [--texts] BUILD_DIR DIR
# BUILD_DIR holds bookc; DIR exists and is empty.
#
# The text keeps the blanks that fill each line to 60 characters, so a word with a trailing
# blank matches the same lines in the text as in the reader (a line that ends with the word
# matches through the blanks that fill it), and grep's counts are the reader's.
set -eu
texts=no
if [ "${1:-}" = --texts ]; then texts=yes; shift; fi
[ $# -eq 2 ] || { echo "usage: $0 [--texts] BUILD_DIR DIR" >&2; exit 2; }
bookc="$1/bookc"
work=$2
[ -x "$bookc" ] || { echo "no $bookc; build bookc first" >&2; exit 1; }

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
mkdir "$work/books" "$work/library"
"$bookc" -q "$work/big.src" -o "$work/books" > /dev/null
rm "$work/big.src"
[ "$texts" = yes ] && mkdir "$work/library-text"

# The text: each chapter's pages in order, 18 lines of 60 characters with CR LF. The 70 books
# are copies of the big book whose trailer claims only its first 50 chapters (the pages stay
# where they are); their text is the big book's text up to the end of chapter 50.
python3 - "$work/books/DATA.BIG" "$work" "$texts" <<'EOF'
import struct, sys
book, work, texts = sys.argv[1], sys.argv[2], sys.argv[3] == 'yes'
data = bytearray(open(book, 'rb').read())
trailer_at = (round(len(data) / 200) - 1) * 200
chapter_base, total_pages, page_base = struct.unpack_from('<iii', data, trailer_at)
chapters = struct.unpack_from('<i', data, trailer_at + 78)[0]
library_chapters = 50
pages = 0
library_text_size = 0
with open(work + '/dump.txt', 'wb') as out:
    for c in range(1, chapters + 1):
        at = (chapter_base + c - 1) * 200
        first, last = struct.unpack_from('<ii', data, at)
        for p in range(first + 1, last + 1):
            at = (p - 1) * 1200 + 98
            out.write(b''.join(data[at + 60 * k:at + 60 * (k + 1)] + b'\r\n' for k in range(18)))
            pages += 1
        if c == library_chapters:
            library_text_size = out.tell()
print(f"book: {len(data)} bytes, {chapters} chapters, {pages} pages")

struct.pack_into('<i', data, trailer_at + 78, library_chapters)
if texts:
    with open(work + '/dump.txt', 'rb') as text:
        library_text = text.read(library_text_size)
for b in range(1, 71):
    name = 'DATA.%03d' % b
    data[trailer_at + 12:trailer_at + 24] = name.ljust(12).encode()
    open(work + '/library/' + name, 'wb').write(data)
    if texts:
        open(work + '/library-text/' + name, 'wb').write(library_text)
EOF
echo "dump: $(wc -c < "$work/dump.txt") bytes, $(wc -l < "$work/dump.txt") lines"
