// Every way out of the program gives the terminal back: its modes as they
// were, the cursor visible, the colours and the keypad reset; and the end
// is told by the documented exit code. A hang-up writes nothing more.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/e2e/reliability_support.h"

namespace e2e::reliability {
namespace {

// Where the program waits when the case acts.
enum class Place { Target, Existing, Colour, Clear, MidLine };

enum class Shows { ExitScreen, CaretC, RuntimeError, Nothing, HungUp };

struct ExitCase {
  const char* name;
  Place place;
  bool bbsExists;       // WELCOME2.BBS and .CLR are there before the run
  bool ripExists;       // and WELCOME2.RIP
  char existingAnswer;  // at the file-exists question, when asked
  std::string_view keys;
  int signal;  // sent to the program instead of keys
  const char* end;
  Shows shows;
  int errorCode = 0;
};
void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

const std::string OldBbs = "an older screen\r\n";
const std::string OldClr = "an older colour screen\r\n";
const std::string OldRip = "an older graphics screen\r\n";

class ExitPath : public ::testing::TestWithParam<ExitCase> {
 protected:
  void SetUp() override {
    const ExitCase& c = GetParam();
    if (c.bbsExists) {
      WriteFileBytes(work_ / "WELCOME2.BBS", OldBbs);
      WriteFileBytes(work_ / "WELCOME2.CLR", OldClr);
    }
    if (c.ripExists) WriteFileBytes(work_ / "WELCOME2.RIP", OldRip);
  }

  // Walks the setup to the case's place.
  ::testing::AssertionResult Reach(PtySession& s) {
    const ExitCase& c = GetParam();
    if (auto r = AwaitQuestion(s, TargetQuestion()); !r || c.place == Place::Target) return r;
    s.Send("2");
    if (c.bbsExists) {
      if (auto r = AwaitQuestion(s, ExistingQuestion()); !r || c.place == Place::Existing) return r;
      s.Send(std::string(1, c.existingAnswer));
    }
    if (auto r = AwaitQuestion(s, ColourQuestion(c.bbsExists)); !r || c.place == Place::Colour) return r;
    s.Send("3");
    if (auto r = AwaitQuestion(s, ClearQuestion(c.bbsExists)); !r || c.place == Place::Clear) return r;
    s.Send("n");
    if (auto r = AwaitEditor(s); !r) return r;
    return TypeLine(s, "half a li", 1);
  }

  ScratchDirectory work_;
};

TEST_P(ExitPath, EndsWithItsCodeAndGivesTheTerminalBack) {
  const ExitCase& c = GetParam();
  WrappedRun run(WrappedRun::In(work_.Path()));
  PtySession& s = run.S();
  ASSERT_TRUE(Reach(s));
  auto program = run.Program();
  ASSERT_TRUE(program.has_value()) << "the program's process was not found\n" << s.Dump();
  ASSERT_TRUE(AwaitIdle(s, *program, "at the case's place"));
  s.Pump(50ms);  // whatever is still on its way
  const std::size_t shownBefore = s.RawOutput().size();

  if (c.signal != 0) {
    ::kill(*program, c.signal);
  } else {
    s.Send(c.keys);
  }
  auto end = run.End();
  ASSERT_TRUE(end.has_value()) << "the program did not end\n" << s.Dump();
  EXPECT_EQ(*end, c.end);
  EXPECT_TRUE(run.ModesRestored());
  EXPECT_TRUE(OnlyMeantBytes(s.RawOutput()));

  switch (c.shows) {
    case Shows::ExitScreen:
      EXPECT_TRUE(ExitScreenShown(s)) << s.Dump();
      break;
    case Shows::CaretC:
      EXPECT_TRUE(s.ScreenContains("^C")) << s.Dump();
      break;
    case Shows::RuntimeError:
      EXPECT_TRUE(RuntimeErrorShown(s, c.errorCode)) << s.Dump();
      break;
    case Shows::Nothing:
    case Shows::HungUp:
      break;
  }
  if (c.shows == Shows::HungUp) {
    // A hang-up: not a byte more to the terminal, not even to tidy it.
    EXPECT_EQ(s.RawOutput().size(), shownBefore)
        << "written after the hang-up: " << HexDump(std::string_view(s.RawOutput()).substr(shownBefore));
  } else {
    EXPECT_TRUE(TerminalGivenBack(s.RawOutput()));
  }

  // Leaving during the setup, or stopping before the headers, touches no file.
  if (c.place != Place::MidLine) {
    std::vector<std::string> files;
    if (c.bbsExists) files = {"WELCOME2.BBS", "WELCOME2.CLR"};
    if (c.ripExists) files.push_back("WELCOME2.RIP");
    EXPECT_EQ(work_.Entries(), files);
    if (c.bbsExists) {
      EXPECT_EQ(ReadOr(work_ / "WELCOME2.BBS"), OldBbs);
      EXPECT_EQ(ReadOr(work_ / "WELCOME2.CLR"), OldClr);
    }
    if (c.ripExists) {
      EXPECT_EQ(ReadOr(work_ / "WELCOME2.RIP"), OldRip);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ExitPath,
    ::testing::Values(
        ExitCase{"EscapeEndsTheText", Place::MidLine, false, false, 'O', Escape, 0, "exit 0", Shows::ExitScreen},
        ExitCase{"EscapeAtTheFirstQuestion", Place::Target, false, false, 'O', Escape, 0, "exit 0",
                 Shows::ExitScreen},
        ExitCase{"ExitAtTheFileExistsQuestion", Place::Existing, true, true, 'O', "e", 0, "exit 0",
                 Shows::ExitScreen},
        ExitCase{"CtrlCAtTheFirstQuestion", Place::Target, false, false, 'O', CtrlC, 0, "exit 255", Shows::CaretC},
        ExitCase{"CtrlCAtTheFileExistsQuestion", Place::Existing, true, true, 'O', CtrlC, 0, "exit 255",
                 Shows::CaretC},
        ExitCase{"CtrlCAtTheColourQuestion", Place::Colour, true, true, 'O', CtrlC, 0, "exit 255", Shows::CaretC},
        ExitCase{"CtrlCAtTheClearScreenQuestion", Place::Clear, false, false, 'O', CtrlC, 0, "exit 255",
                 Shows::CaretC},
        ExitCase{"CtrlCInTheMiddleOfALine", Place::MidLine, false, false, 'O', CtrlC, 0, "exit 255", Shows::CaretC},
        ExitCase{"TermAtTheFirstQuestion", Place::Target, false, false, 'O', "", SIGTERM, "exit 143",
                 Shows::Nothing},
        ExitCase{"TermInALine", Place::MidLine, false, false, 'O', "", SIGTERM, "exit 143", Shows::Nothing},
        ExitCase{"QuitAtTheColourQuestion", Place::Colour, false, false, 'O', "", SIGQUIT, "exit 131",
                 Shows::Nothing},
        ExitCase{"QuitInALine", Place::MidLine, false, false, 'O', "", SIGQUIT, "exit 131", Shows::Nothing},
        ExitCase{"InterruptAtTheFileExistsQuestion", Place::Existing, true, true, 'O', "", SIGINT, "exit 130",
                 Shows::Nothing},
        ExitCase{"StopFromOutsideInALine", Place::MidLine, false, false, 'O', "", SIGTSTP, "exit 148",
                 Shows::Nothing},
        ExitCase{"HangUpAtTheFirstQuestion", Place::Target, false, false, 'O', "", SIGHUP, "exit 129",
                 Shows::HungUp},
        ExitCase{"HangUpInALine", Place::MidLine, false, false, 'O', "", SIGHUP, "exit 129", Shows::HungUp},
        ExitCase{"RuntimeErrorWhenAnAppendFindsNoRip", Place::Clear, true, false, 'A', "n", 0, "exit 2",
                 Shows::RuntimeError, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e::reliability
