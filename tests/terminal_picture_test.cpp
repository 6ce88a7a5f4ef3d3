// Pictures in the terminal: what the terminal's answers choose, within the
// wait, with its modes given back; and what each way writes.
#include "view/terminal_picture.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/pty_session.h"

namespace {

using namespace std::chrono_literals;

struct AskCase {
  const char* what;
  std::string answer;  // what the terminal sends back once it has read the question
  TerminalPicture::Way way;
};

// The test is the terminal: it reads the program's question on the master
// side of a pty and answers.
TEST(TerminalPicture, TheTerminalsAnswersChooseTheWay) {
  const AskCase cases[] = {
      {"sixels among the attributes", "\x1b[?62;4;22c", TerminalPicture::Way::Sixels},
      {"no sixels", "\x1b[?62;22c", TerminalPicture::Way::Cells},
      {"a 4 that is part of a longer number", "\x1b[?64;44c", TerminalPicture::Way::Cells},
      {"the kitty graphics answer first", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4c", TerminalPicture::Way::Kitty},
      {"a kitty error is no kitty", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", TerminalPicture::Way::Cells},
      {"no answer at all", "", TerminalPicture::Way::Cells},
  };
  for (const AskCase& c : cases) {
    const e2e::PtyPair pty;
    const int master = pty.Master(), slave = pty.Terminal();
    termios before{};
    ::tcgetattr(slave, &before);
    std::string question;
    std::thread terminal([&] {
      char buffer[256];
      pollfd p{master, POLLIN, 0};
      while (question.find("\x1b[c") == std::string::npos && ::poll(&p, 1, 1000) > 0) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        question.append(buffer, static_cast<std::size_t>(n));
      }
      if (!c.answer.empty()) (void)!::write(master, c.answer.data(), c.answer.size());
    });
    const auto started = std::chrono::steady_clock::now();
    const TerminalPicture::Way way = TerminalPicture::Ask(slave);
    const auto took = std::chrono::steady_clock::now() - started;
    terminal.join();
    termios after{};
    ::tcgetattr(slave, &after);

    EXPECT_EQ(way, c.way) << c.what;
    EXPECT_TRUE(question.rfind("\x1b_G", 0) == 0 && question.find("a=q") != std::string::npos)
        << c.what << ": no kitty graphics query first";
    EXPECT_LT(took, 400ms) << c.what;
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << c.what << ": the modes were not given back";
  }
  EXPECT_EQ(TerminalPicture::Ask(-1), TerminalPicture::Way::Cells);
}

void DrawEachWay() {
  TerminalPicture::Image image;
  image.width = 64;
  image.height = 32;
  image.pixels.assign(64 * 32, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) image.pixels[static_cast<std::size_t>(y * 64 + x)] = 1;  // the top half blue
  image.palette[0] = {0, 0, 0};
  image.palette[1] = {0, 0, 170};

  const std::string cells = TerminalPicture::Draw(image, TerminalPicture::Way::Cells, 8);
  // 8 columns of 8 pixels, 32 pixels tall in rows of 16: two rows.
  EXPECT_EQ(std::count(cells.begin(), cells.end(), '\n'), 2);
  EXPECT_NE(cells.find("\xE2\x96\x84"), std::string::npos) << "no half block";
  // The DOS blue is the terminal's blue (index 4), not its bright blue;
  // both halves of row 1 blue, of row 2 black.
  EXPECT_NE(cells.find("\x1b[34;44m\xE2\x96\x84"), std::string::npos) << cells;
  EXPECT_NE(cells.find("\x1b[30;40m\xE2\x96\x84"), std::string::npos) << cells;
  EXPECT_EQ(cells.find("38;"), std::string::npos) << "no 256 or true colours in the cells form";
  EXPECT_TRUE(cells.ends_with("\x1b[0m\n"));

  EXPECT_EQ(TerminalPicture::Draw(image, TerminalPicture::Way::Sixels, 8).rfind("\x1bP", 0), 0u);
  EXPECT_EQ(TerminalPicture::Draw(image, TerminalPicture::Way::Kitty, 8).rfind("\x1b_G", 0), 0u);
}

// Drawing loads libchafa, which starts glib's threads; a child forked from
// this process after that (the terminal tests run the backend in one) has
// their memory but not the threads and reports it leaked at its end. So the
// drawing runs in a process of its own.
TEST(TerminalPicture, EachWayWritesItsOwnForm) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        DrawEachWay();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
