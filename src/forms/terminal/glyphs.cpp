#include "forms/terminal/glyphs.hpp"

#include <string_view>

namespace forms::terminal {
namespace {

// One row of 16 per line, in code page order. Glyphs that stand side by side keep apart: the
// scroll bar's thumb (█ #) from its track (░ :), the overview's bars (▓ %) from its marks (█ #)
// and the reader's place (◘ @). The flags inside book text (§ $, ♦ +, ♥ *, ☺ @) are no letter or
// digit, so a link "§Second]" does not read as a word "SSecond]".
constexpr std::string_view kAscii =
    " @o*+**o@o#mfdd*"  // 00
    "><|!P$-|^v><L-^v"  // 10
    " !\"#$%&'()*+,-./"  // 20
    "0123456789:;<=>?"  // 30
    "@ABCDEFGHIJKLMNO"  // 40
    "PQRSTUVWXYZ[\\]^_"  // 50
    "`abcdefghijklmno"  // 60
    "pqrstuvwxyz{|}~^"  // 70
    "CueaaaaceeeiiiAA"  // 80
    "EaAooouuyOUoLOxf"  // 90
    "aiounNao?R-%%!<>"  // A0
    ":=%|+AAAc+|++cY+"  // B0
    "++++-+aA+++++=+*"  // C0
    "dDEEEiIII++##|I#"  // D0
    "OBOOoOupPUUUyY-'"  // E0
    "-+_%PS/,o\".132# ";  // F0
static_assert(kAscii.size() == 256);

}  // namespace

char ascii_glyph(unsigned char cp850) { return kAscii[cp850]; }

}  // namespace forms::terminal
