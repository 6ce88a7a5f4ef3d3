// The keyboard negotiation as the terminal's answers move it on, with no
// terminal: the bytes it asks to send at each step.
#include "platform/keyboard_negotiation.h"

#include <gtest/gtest.h>

namespace {

using KeyboardNegotiation::Answers;
using KeyboardNegotiation::Negotiation;

constexpr Answers Protocol{.protocol = true};
constexpr Answers Attributes{.attributes = true};

TEST(KeyboardNegotiation, TheQueriesGoOutOnceAndNothingIsOnItsWayBefore) {
  Negotiation n;
  EXPECT_TRUE(n.QueriesUnsent());
  EXPECT_FALSE(n.AnswerOnItsWay());
  EXPECT_EQ(n.TakeQueries(), "\x1b[?u\x1b[c");
  EXPECT_FALSE(n.QueriesUnsent());
  EXPECT_TRUE(n.AnswerOnItsWay());
  EXPECT_EQ(n.TakeQueries(), "");
}

TEST(KeyboardNegotiation, TheProtocolIsPushedOnceWhereAnsweredAndPoppedAtTheClose) {
  Negotiation n;
  n.TakeQueries();
  EXPECT_EQ(n.Note(Protocol), "\x1b[>1u");
  EXPECT_EQ(n.Note(Protocol), "");  // a second answer pushes no second flag
  EXPECT_TRUE(n.AnswerOnItsWay());
  EXPECT_EQ(n.Note(Attributes), "");
  EXPECT_FALSE(n.AnswerOnItsWay());
  EXPECT_EQ(n.CloseBytes(), "\x1b[<u");
  EXPECT_EQ(n.Close(), "\x1b[<u");
}

TEST(KeyboardNegotiation, ATerminalWithoutTheProtocolGetsNothingPushedOrPopped) {
  Negotiation n;
  n.TakeQueries();
  EXPECT_EQ(n.Note(Attributes), "");
  EXPECT_EQ(n.Note(Answers{}), "");
  EXPECT_EQ(n.Close(), "");
}

// An answer that comes while the terminal is being given back must push
// nothing the close did not pop.
TEST(KeyboardNegotiation, AnAnswerAfterTheClosePushesNothing) {
  Negotiation n;
  n.TakeQueries();
  EXPECT_EQ(n.Close(), "");
  EXPECT_TRUE(n.AnswerOnItsWay());
  EXPECT_EQ(n.Note(Answers{.protocol = true, .attributes = true}), "");
  EXPECT_FALSE(n.AnswerOnItsWay());
}

}  // namespace
