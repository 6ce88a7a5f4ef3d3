// The fixture of every test that drives a piece of the program in this
// process: the state the program keeps between calls starts afresh before
// each test, so that a test passes on its own and in any order beside the
// others (gtest --gtest_shuffle), not only because CTest gives it a process
// of its own.
#pragma once

#include <gtest/gtest.h>

#include "frontend/run_state.h"
#include "platform/console.h"
#include "platform/text_file.h"

class RunStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunState = RunStateRecord{};
    // A test's own HeadlessConsole installs itself and blanks the model; a
    // test with none starts from the blank model too.
    Console::Reset();
    // An earlier test's run keeps the screen's write lock until the next
    // one takes it, as a process does: the lock, and its descriptor, go.
    TextFile::ReleaseWriteLock();
    // A look-up's outcome an earlier test left untaken.
    TextFile::TakeErrorCode();
  }
};
