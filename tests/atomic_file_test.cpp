// A file replaced whole by a rename, and the screen lock that holds across
// such renames.
#include "platform/atomic_file.h"
#include "platform/screen_lock.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Whether a process other than this one can take the lock on `path` now.
bool LockableByAnother(const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(AtomicFile, ReplacesTheFileWholeWithItsModeAndLeavesNothingBeside) {
  ScratchFolder folder;
  WriteBytes("WELCOME5.BBS", "old");
  ::chmod("WELCOME5.BBS", 0640);
  AtomicFile::Pending pending;
  ASSERT_EQ(AtomicFile::Prepare("WELCOME5.BBS", "new bytes", pending), "");
  EXPECT_EQ(ReadBytes("WELCOME5.BBS"), "old");  // nothing in place before the commit
  EXPECT_TRUE(AtomicFile::IsTemporaryOf("WELCOME5.BBS", fs::path(pending.temporary).filename().string()));
  ASSERT_EQ(AtomicFile::Commit(pending), "");
  AtomicFile::Discard(pending);
  EXPECT_EQ(ReadBytes("WELCOME5.BBS"), "new bytes");
  struct stat info {};
  ::stat("WELCOME5.BBS", &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"WELCOME5.BBS"});
}

TEST(AtomicFile, AFileThatMustBeNewIsNotReplacedAndItsTemporaryGoes) {
  ScratchFolder folder;
  AtomicFile::Pending pending;
  ASSERT_EQ(AtomicFile::Prepare("WELCOME5.BBS", "mine", pending), "");
  WriteBytes("WELCOME5.BBS", "made meanwhile");
  EXPECT_EQ(AtomicFile::Commit(pending, true), "WELCOME5.BBS: made by someone else meanwhile");
  AtomicFile::Discard(pending);
  EXPECT_EQ(ReadBytes("WELCOME5.BBS"), "made meanwhile");
  EXPECT_EQ(Entries(), std::vector<std::string>{"WELCOME5.BBS"});
}

TEST(AtomicFile, AFailedPrepareSaysWhyAndLeavesNothing) {
  ScratchFolder folder;
  AtomicFile::Pending pending;
  EXPECT_EQ(AtomicFile::Prepare("missing/WELCOME5.BBS", "x", pending),
            "WELCOME5.BBS: cannot make its new version: No such file or directory");
  fs::create_directory("WELCOME6.BBS");
  EXPECT_EQ(AtomicFile::Prepare("WELCOME6.BBS", "x", pending), "WELCOME6.BBS: not a plain file");
  EXPECT_EQ(Entries(), std::vector<std::string>{"WELCOME6.BBS"});
  EXPECT_EQ(pending.fd, -1);
}

// A chain of links to a file in another folder: the file at its end is
// replaced from beside it, and both links stay.
TEST(AtomicFile, ALinkedFileIsReplacedWhereItLivesAndTheLinksStay) {
  ScratchFolder folder;
  fs::create_directory("shared");
  WriteBytes("shared/WELCOME5.CLR", "old");
  ::chmod("shared/WELCOME5.CLR", 0640);
  fs::create_symlink("shared/WELCOME5.CLR", "middle");
  fs::create_symlink("middle", "WELCOME5.CLR");
  AtomicFile::Pending pending;
  ASSERT_EQ(AtomicFile::Prepare("WELCOME5.CLR", "new bytes", pending), "");
  EXPECT_EQ(fs::path(pending.temporary).parent_path(), fs::canonical("shared"));
  ASSERT_EQ(AtomicFile::Commit(pending), "");
  AtomicFile::Discard(pending);
  EXPECT_TRUE(fs::is_symlink("WELCOME5.CLR"));
  EXPECT_TRUE(fs::is_symlink("middle"));
  EXPECT_EQ(ReadBytes("shared/WELCOME5.CLR"), "new bytes");
  EXPECT_EQ(fs::status("shared/WELCOME5.CLR").permissions(), fs::perms(0640));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"WELCOME5.CLR", "middle", "shared"}));
}

TEST(ScreenLock, HoldsTheFileUnderTheNameAcrossARename) {
  ScratchFolder folder;
  EXPECT_EQ(ScreenLock::Hold("WELCOME5.BBS"), ScreenLock::Outcome::Missing);
  WriteBytes("WELCOME5.BBS", "old");
  ASSERT_EQ(ScreenLock::Hold("WELCOME5.BBS"), ScreenLock::Outcome::Held);
  EXPECT_FALSE(LockableByAnother("WELCOME5.BBS"));
  EXPECT_FALSE(ScreenLock::HeldElsewhere("WELCOME5.BBS"));

  AtomicFile::Pending pending;
  ASSERT_EQ(AtomicFile::Prepare("WELCOME5.BBS", "new", pending), "");
  ScreenLock::Adopt(pending.fd);
  ASSERT_EQ(AtomicFile::Commit(pending), "");
  EXPECT_FALSE(LockableByAnother("WELCOME5.BBS"));
  EXPECT_FALSE(ScreenLock::HeldElsewhere("WELCOME5.BBS"));

  ScreenLock::Release();
  EXPECT_TRUE(LockableByAnother("WELCOME5.BBS"));
}

TEST(ScreenLock, AScreenLockedElsewhereIsBusy) {
  ScratchFolder folder;
  WriteBytes("WELCOME5.BBS", "old");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open("WELCOME5.BBS", O_RDONLY);
    ::flock(fd, LOCK_EX);
    char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) _exit(1);
    ::pause();
    _exit(0);
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(ScreenLock::Hold("WELCOME5.BBS"), ScreenLock::Outcome::Busy);
  EXPECT_TRUE(ScreenLock::HeldElsewhere("WELCOME5.BBS"));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(ScreenLock::Hold("WELCOME5.BBS"), ScreenLock::Outcome::Held);
  ScreenLock::Release();
}

}  // namespace
