// The fixture of every test that drives a piece of the program in this
// process: the state the program keeps between calls starts afresh before
// each test, so that a test passes on its own and in any order beside the
// others (gtest --gtest_shuffle), not only because CTest gives it a process
// of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "frontend/run_state.h"
#include "platform/console.h"
#include "platform/screen_lock.h"
#include "platform/text_file.h"

class RunStateTest : public ::testing::Test {
 protected:
  // After the test's own members (a scratch folder, a console) are gone:
  // the directory the test started in is the current one again.
  ~RunStateTest() override {
    std::error_code error;
    if (std::filesystem::current_path(error) != startedIn_) {
      ADD_FAILURE() << "the test left the current directory elsewhere";
      std::filesystem::current_path(startedIn_, error);
    }
  }

  void SetUp() override {
    RunState = RunStateRecord{};
    // A test's own HeadlessConsole installs itself and blanks the model; a
    // test with none starts from the blank model too.
    Console::Reset();
    // An earlier test's run keeps the screen's write lock until the next
    // one takes it, as a process does: the lock, and its descriptor, go.
    ScreenLock::Release();
    // A look-up's outcome an earlier test left untaken.
    TextFile::TakeErrorCode();
  }

 private:
  std::filesystem::path startedIn_ = std::filesystem::current_path();
};
