// How a piece of the program ended on the headless console, said one way:
// an action that ends the program (the exit screen, a break) ends in
// HeadlessConsole::Ended, a run-time error stop in TextFile::Stopped (on
// its way to main), one that asks for a key the script lacks in KeysRanOut,
// and this turns each into a value to check.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "platform/headless_console.h"
#include "platform/text_file.h"

struct Stop {
  int exitCode = -1;  // -1: the action returned, or the keys ran out
  std::string message;
  std::string reason;  // the line for standard error
  bool keysRanOut = false;
};

inline Stop StopOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const HeadlessConsole::Ended& ended) {
    return {ended.exitCode, ended.message, ended.reason};
  } catch (const TextFile::Stopped& stop) {
    return {stop.code, stop.message, stop.reason};
  } catch (const HeadlessConsole::KeysRanOut&) {
    Stop stop;
    stop.keysRanOut = true;
    return stop;
  }
  return {};
}

// The message on standard output, and a reason for standard error that
// names the file and says why; after a stop that put the screen files
// back, the lines typed follow it, one a line.
inline void ExpectRuntimeError(const Stop& stop, int code) {
  EXPECT_EQ(stop.exitCode, code);
  EXPECT_TRUE(std::regex_match(stop.message,
                               std::regex("Runtime error " + std::to_string(code) + " at [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << stop.message;
  EXPECT_TRUE(std::regex_match(stop.reason, std::regex("vantrel: [^:\n]+: [^\n]+\n([^\n]*\n)*"))) << stop.reason;
}
