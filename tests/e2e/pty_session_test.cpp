// The harness itself, on small shell programs whose output is known, so
// that a fault of the harness never passes for a fault of the product.
#include "tests/support/pty_session.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

PtySession::Options Shell(const std::string& script) {
  PtySession::Options options;
  options.argv = {"/bin/sh", "-c", script};
  return options;
}

TEST(PtySession, ReadsGlyphsColoursAndCursorThroughTheEmulator) {
  // Bright blue on red, then the medium shade at column 5 of row 3, then
  // waits for a line of input and shows it.
  PtySession session(Shell(
      "printf '\\033[94;41mAB\\033[0m\\033[3;5H\\342\\226\\222'; read x; printf '\\033[10;1Hgot:%s' \"$x\""));
  ASSERT_TRUE(session.WaitFor([&] { return session.GlyphAt(5, 3) == U'\u2592'; })) << session.Dump();
  EXPECT_EQ(session.GlyphAt(1, 1), U'A');
  CellLook look = session.LookAt(2, 1);
  EXPECT_EQ(look.foreground, PaletteIndexOfDosColour(9));  // light blue
  EXPECT_EQ(look.background, PaletteIndexOfDosColour(4));  // red
  EXPECT_EQ(session.LookAt(3, 1).background, DefaultColour);
  EXPECT_EQ(session.CursorColumn(), 6);
  EXPECT_EQ(session.CursorRow(), 3);

  session.Send("hi\r");
  ASSERT_TRUE(session.WaitFor([&] { return session.TextAt(1, 10, 6) == "got:hi"; })) << session.Dump();
  auto status = session.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->signalled);
  EXPECT_EQ(status->code, 0);
}

TEST(PtySession, TellsExitCodesAndSignals) {
  PtySession exiting(Shell("exit 7"));
  auto code = exiting.WaitForExit();
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(code->Describe(), "exit code 7");

  PtySession sleeping(Shell("printf ready; exec sleep 30"));
  ASSERT_TRUE(sleeping.WaitFor([&] { return sleeping.TextAt(1, 1, 5) == "ready"; })) << sleeping.Dump();
  sleeping.Signal(SIGTERM);
  auto killed = sleeping.WaitForExit();
  ASSERT_TRUE(killed.has_value());
  EXPECT_TRUE(killed->signalled);
  EXPECT_EQ(killed->signal, SIGTERM);
}

TEST(PtySession, ResizeReachesTheProgram) {
  PtySession session(Shell("trap 'stty size; exit 0' WINCH; printf ready; while :; do sleep 0.05; done"));
  ASSERT_TRUE(session.WaitFor([&] { return session.TextAt(1, 1, 5) == "ready"; })) << session.Dump();
  session.Resize(100, 30);
  ASSERT_TRUE(session.WaitFor([&] { return session.ScreenContains("30 100"); })) << session.Dump();
  EXPECT_EQ(session.WaitForExit()->code, 0);
}

TEST(PtySession, RunsWithoutATerminalAndCatchesBothStreams) {
  ScratchDirectory work;
  auto run = RunWithoutTerminal({"/bin/sh", "-c", "[ -t 0 ] && echo tty; pwd; echo oops >&2; exit 3"}, work.Path());
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(run.status->code, 3);
  EXPECT_EQ(run.standardOutput, work.Path() + "\n");
  EXPECT_EQ(run.standardError, "oops\n");
}

}  // namespace
}  // namespace e2e
