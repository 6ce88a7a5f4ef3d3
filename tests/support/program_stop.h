// What ended a piece of the program on the headless console: an action that
// stops the program (the exit screen, a run-time error) ends in
// HeadlessConsole::Ended, which this turns into a value to check.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "platform/headless_console.h"

struct Stop {
  int exitCode = -1;  // -1: the action returned
  std::string message;
  std::string reason;  // the line for standard error
};

inline Stop StopOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const HeadlessConsole::Ended& ended) {
    return {ended.exitCode, ended.message, ended.reason};
  }
  return {};
}

// The message on standard output, and a reason for standard error that
// names the file and says why.
inline void ExpectRuntimeError(const Stop& stop, int code) {
  EXPECT_EQ(stop.exitCode, code);
  EXPECT_TRUE(std::regex_match(stop.message,
                               std::regex("Runtime error " + std::to_string(code) + " at [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << stop.message;
  EXPECT_TRUE(std::regex_match(stop.reason, std::regex("vantrel: [^:\n]+: [^\n]+\n"))) << stop.reason;
}
