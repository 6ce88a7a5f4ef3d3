// The keyboard negotiation as the terminal's answers move it on, with no
// terminal: the bytes it asks to send at each step.
#include "platform/keyboard_negotiation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using KeyboardNegotiation::Answers;
using KeyboardNegotiation::Negotiation;

constexpr Answers Protocol{.protocol = true};
constexpr Answers Attributes{.attributes = true};

const std::string ProtocolPush = "\x1b[>1u";
const std::string ProtocolPop = "\x1b[<u";
const std::string XtermModesOn = "\x1b[?1036;1039s\x1b[?1036;1039h\x1b[>4;2m";
const std::string EscapeModesBack = "\x1b[?1036;1039r";
// The device attributes asked once more, alone, to time the round trip.
const std::string RoundTripQuestion = "\x1b[c";

TEST(KeyboardNegotiation, TheQueriesGoOutOnceAndNothingIsOnItsWayBefore) {
  Negotiation n;
  EXPECT_TRUE(n.QueriesUnsent());
  EXPECT_FALSE(n.AnswerOnItsWay());
  EXPECT_EQ(n.TakeQueries(), "\x1b[?u\x1b[?4m\x1b[>c\x1b[c");
  EXPECT_FALSE(n.QueriesUnsent());
  EXPECT_TRUE(n.AnswerOnItsWay());
  EXPECT_EQ(n.TakeQueries(), "");
  EXPECT_EQ(Negotiation(false).TakeQueries(), "\x1b[?u\x1b[c");
}

TEST(KeyboardNegotiation, TheProtocolIsPushedOnceWhereAnsweredAndPoppedAtTheClose) {
  Negotiation n;
  n.TakeQueries();
  EXPECT_EQ(n.Note(Protocol), ProtocolPush);
  EXPECT_EQ(n.Note(Protocol), "");  // a second answer pushes no second flag
  EXPECT_TRUE(n.AnswerOnItsWay());
  EXPECT_EQ(n.Note(Attributes), RoundTripQuestion) << "the protocol takes precedence over xterm's modes";
  EXPECT_FALSE(n.RoundTripAnswered());
  EXPECT_TRUE(n.AnswerOnItsWay());
  EXPECT_EQ(n.Note(Attributes), "");
  EXPECT_TRUE(n.RoundTripAnswered());
  EXPECT_FALSE(n.AnswerOnItsWay());
  EXPECT_EQ(n.Note(Attributes), "") << "an answer nobody asked for";
  EXPECT_FALSE(n.RoundTripAnswered());
  EXPECT_EQ(n.CloseBytes(), ProtocolPop);
  EXPECT_EQ(n.Close(), ProtocolPop);
  EXPECT_EQ(n.CloseBytes(), "") << "given back once";
}

// Without the protocol, xterm's modes go on once the device attributes
// tell that no protocol answer is coming; they come back off as the
// terminal had them: modifyOtherKeys at the level it gave, or else at its
// configured level.
TEST(KeyboardNegotiation, WithoutTheProtocolXtermsModesAreSetAndGivenBackAsFound) {
  struct Case {
    int levelFound;
    std::string modifyOtherKeysBack;
  };
  for (const Case& c : {Case{-1, "\x1b[>4m"}, Case{0, "\x1b[>4;0m"}, Case{1, "\x1b[>4;1m"}}) {
    Negotiation n;
    n.TakeQueries();
    EXPECT_EQ(n.Note(Answers{.modifyOtherKeys = c.levelFound}), "");
    EXPECT_EQ(n.Note(Attributes), XtermModesOn + RoundTripQuestion);
    EXPECT_EQ(n.Note(Attributes), "");
    EXPECT_EQ(n.Close(), c.modifyOtherKeysBack + EscapeModesBack) << c.levelFound;
  }
}

TEST(KeyboardNegotiation, BothAnswersInOneReadPushTheProtocolAlone) {
  Negotiation n;
  n.TakeQueries();
  EXPECT_EQ(n.Note(Answers{.protocol = true, .attributes = true}), ProtocolPush + RoundTripQuestion);
  EXPECT_EQ(n.Close(), ProtocolPop);
}

// A terminal that answers the protocol only after the device attributes:
// the protocol still wins, and xterm's modes are taken back at once.
TEST(KeyboardNegotiation, ALateProtocolAnswerTakesXtermsModesBack) {
  Negotiation n;
  n.TakeQueries();
  EXPECT_EQ(n.Note(Attributes), XtermModesOn + RoundTripQuestion);
  EXPECT_EQ(n.Note(Protocol), ProtocolPush + "\x1b[>4m" + EscapeModesBack);
  EXPECT_EQ(n.Close(), ProtocolPop);
}

TEST(KeyboardNegotiation, ATerminalWithoutEitherGetsNothingSet) {
  Negotiation n(false);
  n.TakeQueries();
  EXPECT_EQ(n.Note(Attributes), RoundTripQuestion);
  EXPECT_EQ(n.Note(Answers{}), "");
  EXPECT_EQ(n.Close(), "");
}

// An answer that comes while the terminal is being given back must set
// nothing the close did not take back.
TEST(KeyboardNegotiation, AnAnswerAfterTheCloseSetsNothing) {
  Negotiation n;
  n.TakeQueries();
  EXPECT_EQ(n.Close(), "");
  EXPECT_TRUE(n.AnswerOnItsWay());
  EXPECT_EQ(n.Note(Answers{.protocol = true, .attributes = true}), "");
  EXPECT_FALSE(n.AnswerOnItsWay());
}

}  // namespace
