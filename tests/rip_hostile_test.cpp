// Files no board would send, drawn within bounds: numbers far off the
// screen, a flood fill of everything, commands cut off, megabytes of one
// command, polygons of thousands of points, deep continuations, noise.
// Each must end with the one 640 × 350 picture and short notes; the
// sanitizers of the test build catch any read or write out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "rip/rip_picture.h"

namespace {

// Runs a table of byte streams through Rip::Draw, holds each picture to the same limits, then
// applies the row's own check. Rows store their input as a function, so the megabytes exist only
// while that row is being drawn, not while the table is registered. Repeated and Noise build the
// bulk of it, Noise from fixed seeds so that a failure comes back on the next run. Rows share
// nothing but a constant alphabet and can run alone or in any order.
std::string Repeated(std::string_view piece, std::size_t times) {
  std::string bytes;
  // One allocation for the whole result: "word " repeated 1 << 20 times is 5,242,880 bytes.
  bytes.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) bytes += piece;
  return bytes;
}

// The standard fixes the output of mt19937 but not that of its distributions, so the plain
// remainder gives the same bytes with every library. The alphabet must not be empty, as the
// remainder would then divide by zero.
std::string Noise(std::size_t size, unsigned seed, std::string_view alphabet) {
  std::mt19937 random(seed);
  std::string bytes(size, ' ');
  for (char& c : bytes) c = alphabet[random() % alphabet.size()];
  return bytes;
}

struct HostileCase {
  const char* what;
  std::function<std::string()> bytes;
  std::function<void(const Rip::Picture&)> check;
};

// GoogleTest finds this by argument lookup; without it a failing row would be shown as a dump of
// the struct's raw bytes.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.what; }

// For rows that rest on the common limits alone. An empty std::function in its place would throw
// when the test calls it.
void Nothing(const Rip::Picture&) {}

class Hostile : public testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, DrawnWithinBounds) {
  const Rip::Picture picture = Rip::Draw(GetParam().bytes());
  // A fatal check, because the row's check reads single pixels and means nothing on a picture of
  // the wrong size. The limits below it are not fatal, so one run reports all that are broken.
  ASSERT_EQ(picture.pixels.size(), static_cast<std::size_t>(Rip::Width * Rip::Height));
  EXPECT_TRUE(std::all_of(picture.pixels.begin(), picture.pixels.end(), [](std::uint8_t p) { return p < 16; }));
  EXPECT_LE(picture.problems.size(), 65u);
  EXPECT_LE(picture.unsupported.size(), 65u);
  EXPECT_LE(picture.mouseRegions.size(), 128u);
  GetParam().check(picture);
}

// B, L, C, P, F, S, 1, U and M stand here twice and so are drawn twice as often as the rest.
const std::string Everything = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ|!\\\r\n\x1B[;m@#*=vwBLCcPpFSs1UM";

INSTANTIATE_TEST_SUITE_P(
    RipHostile, Hostile,
    testing::Values(
        HostileCase{"huge coordinates and radii",
                    [] {
                      // ZZ is 1295, past both 639 and 349. The |1U button runs from (0,0) to
                      // (1295,1295), so the screen's last pixel must show its face, colour 3, and
                      // the off-screen commands after it must leave that alone.
                      return std::string("!|=00000003|LZZZZ0000|RZZZZ0000|B0000ZZZZ|CZZZZZZ|oHR9PZZZZ|CHR9PZZ"
                                         "|IZZZZ00ZZZZ|iHR9P00ZZZZZZ|VHR9P00ZZZZZZ|ZZZ00ZZ00ZZ00ZZ00ZZ"
                                         "|1B0000020PWE"
                                         "ZZ0F080B080300020407000000|1U0000ZZZZ0000<>label<>x|FZZZZ0F|1CZZ00ZZ000"
                                         "|@ZZZZfar away|wZZZZZZZZ11|gZZZZ|vZZZZZZZZ\r\nText\r\n");
                    },
                    [](const Rip::Picture& p) { EXPECT_EQ(p.At(639, 349), 3); }},
        HostileCase{"a flood fill of the whole screen",
                    [] { return std::string("!|S0102|F000001\r\n!|S080E|F000001\r\n"); },
                    [](const Rip::Picture& p) {
                      // Cross-hatched from corner to corner over the green of the first.
                      EXPECT_EQ(p.At(0, 0), 14);
                      // The pattern's clear bits paint 0; they do not let the first fill's green,
                      // 2, show through.
                      EXPECT_EQ(p.At(1, 0), 0);
                      // 637 and 349 both leave 5 when divided by 8, so this pixel lies on the same
                      // pattern diagonal as (0,0).
                      EXPECT_EQ(p.At(637, 349), 14);
                    }},
        HostileCase{"a flood fill with a pattern of the border colour, again and again",
                    [] { return Repeated("!|S080F|F1111" "0F\r\n", 200); }, Nothing},
        HostileCase{"unterminated commands",
                    [] {
                      // Among these, |P0A0000 announces 10 points and brings one, and the last
                      // command has no line end.
                      return std::string("!|L0000\r\n!|\r\n!|1\r\n!|@00\r\n!|P0A0000\r\n!|1U00\r\n!|1B00\r\n"
                                         "!|Q0001\r\n!|w00\r\n\x1B[1;3\r\n!|s01\r\n!|c");
                    },
                    [](const Rip::Picture& p) { EXPECT_GE(p.problems.size(), 5u); }},
        HostileCase{"megabytes of one text command",
                    [] { return "!|c0F|@0000" + std::string(4 << 20, 'W') + "\r\n"; },
                    [](const Rip::Picture& p) { EXPECT_EQ(p.At(1, 1), 15); }},
        HostileCase{"megabytes of one line's numbers", [] { return "!|L" + std::string(4 << 20, '1') + "\r\n"; },
                    Nothing},
        HostileCase{"megabytes of full-screen bars",
                    [] { return "!" + Repeated("|S0101|B0000HR9P|S0102|B0000HR9P", 100000) + "\r\n"; },
                    [](const Rip::Picture& p) {
                      // The bars alternate between colours 1 and 2, and where the drawing stops
                      // decides which lies on top, so only black is ruled out. In full they would
                      // be 200,000 bars of 224,000 pixels.
                      EXPECT_NE(p.At(300, 300), 0);
                      EXPECT_FALSE(p.problems.empty());  // the drawing was cut short, and said so
                    }},
        HostileCase{"megabytes of text-window text",
                    [] { return Repeated("\x1B[1;33mA line of text in the window, again and again.\r\n", 60000); },
                    Nothing},
        HostileCase{"megabytes of a button's label, centred far off the screen",
                    [] {
                      // The button spans (10,10) to (630,330). At 8 pixels a letter the label is
                      // 33,554,432 wide, so centring starts it near x = -16.8 million. The pixel
                      // checked, at y 100, is well above the label's row at about 170.
                      return "!|1B0000020PWE060F080B080300020407000000|1U0A0AHI960000<>" + std::string(4 << 20, 'W') +
                             "<>x\r\n";
                    },
                    [](const Rip::Picture& p) { EXPECT_EQ(p.At(320, 100), 3); }},
        HostileCase{"megabytes of a justified region text",
                    [] { return "!|1T0000HR9P00|1t1" + Repeated("word ", 1 << 20) + "|1E\r\n"; }, Nothing},
        HostileCase{"megabytes of escaped bars",
                    [] { return "!|@0000" + Repeated("\\|", 1 << 20) + "\r\n"; }, Nothing},
        HostileCase{"a polygon of thousands of points",
                    [] {
                      std::string points;
                      for (int i = 0; i < 5000; ++i) {
                        // Two base-36 digits for x, two for y, and a zero byte so the array can be
                        // appended as a string. For i = 5 they are H, T, 5, J: the point
                        // (641,199), just past the right edge.
                        const char x[] = {"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[(i * 7) % 18],
                                          "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[(i * 13) % 36],
                                          "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[(i * 3) % 10],
                                          "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[(i * 11) % 36], '\0'};
                        points += x;
                      }
                      // ZZ, 1295, is the highest count two digits can hold, so each command
                      // carries far more points than it announces.
                      return "!|S0104|pZZ" + points + "|PZZ" + points + "|lZZ" + points + "\r\n";
                    },
                    Nothing},
        HostileCase{"deep continuation",
                    [] { return "!|c0F|L00" + Repeated("\\\r\n", 200000) + "001E1E\r\n"; },
                    [](const Rip::Picture& p) { EXPECT_EQ(p.At(25, 25), 15); }},
        HostileCase{"thousands of mouse fields",
                    [] { return Repeated("!|1M00001122331100000x\r\n", 3000); },
                    [](const Rip::Picture& p) { EXPECT_EQ(p.mouseRegions.size(), 128u); }},
        HostileCase{"thousands of different unknown commands",
                    [] {
                      std::string bytes = "!";
                      for (int i = 0; i < 20000; ++i) bytes += "|" + std::to_string(100000 + i) + "x";
                      return bytes + "\r\n";
                    },
                    Nothing},
        HostileCase{"RIPscrip noise", [] { return Noise(1 << 20, 1, Everything); }, Nothing},
        HostileCase{"every byte at random", [] {
                      std::string all;
                      // Byte 0 goes in too; the string keeps its length, so the zero does not end
                      // the alphabet.
                      for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
                      return Noise(1 << 20, 2, all);
                    }, Nothing}),
    [](const testing::TestParamInfo<HostileCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
