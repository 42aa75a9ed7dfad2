// The help and information boxes, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "screens/help_screens.hpp"
#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"

namespace help_screens_test {

using namespace testing_support;

namespace {

// Byte C4 is the horizontal line of code page 850. The expected texts are compared as raw bytes of
// that page, before any conversion for the screen; the help box is ruled 26 wide and the
// information box 27.
const std::string kRule26(26, '\xC4');
const std::string kRule27(27, '\xC4');

}  // namespace

// Lines are parted by a lone carriage return. The bytes 18, 19, 1A and 1B are the up, down, right
// and left arrows of code page 850.
TEST(HelpScreens, HelpText) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Help", {2}));
  r.script.check([&](const forms::Screen&) {
    EXPECT_EQ(r.app().help_screens().help_text(),
              "    H = Quick Key Help   \r" + kRule26 + "\r=   =  Foreground Color\r-   =  Background Color\r" +
                  kRule26 + "\rSpace       = Line Marker\r\x1B or Return = Next Chapter\r\x19 or \x1A      = Next Page\r"
                  "\x18 = Previous Page or Chap\rTab = Chap or Page Toggle\r" + kRule26 +
                  "\rPg Dn / Pg Up / Home / End\r" + kRule26 + "\rClick on Word  = HypSearch\r" + kRule26 +
                  "\r[Esc-Exit]  [Alt/M - Menu]");
  });
  r.run();
}

// The process date shown, 0497, is the number that closes the book's title line, so changing
// title_line here changes the expected text too.
TEST(HelpScreens, InformationTextNamesTheProgramAndTheBook) {
  ScriptedReader r;
  BookSpec book = BookSpec::simple("DATA.ABC", "Info", {2});
  book.title_line = "ZEB(c) Info Book 0497  ";
  write_book(r.dir.path(), book);
  r.script.check([&](const forms::Screen&) {
    EXPECT_EQ(r.app().help_screens().information_text(),
              "         Program \r    reader Copyright (c) 2026 The Reader Developers\r"
              "Book Reader   \xC4\x10 Read V-8.3\rData Version  \xC4\x10 2\r" +
                  kRule27 + "\r           Data            \r  Covered by Separate (c)\r"
                  "    Process Date\xC4\x10 0497\r" + kRule27);
  });
  r.run();
}

}  // namespace help_screens_test
