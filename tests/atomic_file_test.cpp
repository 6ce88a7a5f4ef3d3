// A file replaced whole by a rename, or in place where a rename cannot keep
// it; put back by a rename again; and the screen's lock that holds
// whatever happens to the files under their names.
#include "platform/atomic_file.h"
#include "platform/screen_lock.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/support/process.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using e2e::LockableByAnother;

// Everything in the folder, the hidden files included.
std::vector<std::string> AllEntries() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

ino_t InodeOf(const char* name) {
  struct stat info {};
  ::stat(name, &info);
  return info.st_ino;
}

// Runs `body` in a child as the user and group `id` (root only): its exit
// code, 0 when every check in it held.
int AsAnotherUser(uid_t id, const std::function<bool()>& body) {
  e2e::FlushBeforeFork();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) _exit(2);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

TEST(AtomicFile, ReplacesTheFileWholeWithItsModeAndLeavesNothingBeside) {
  ScratchFolder folder;
  WriteBytes("WELCOME5.BBS", "old");
  ::chmod("WELCOME5.BBS", 0640);
  AtomicFile::Pending pending;
  ASSERT_EQ(AtomicFile::Prepare("WELCOME5.BBS", "new bytes", pending), "");
  EXPECT_EQ(pending.way, AtomicFile::Way::Renamed);
  EXPECT_EQ(ReadBytes("WELCOME5.BBS"), "old");  // nothing in place before the commit
  EXPECT_TRUE(AtomicFile::IsLeftoverOf("WELCOME5.BBS", fs::path(pending.temporary).filename().string()));
  ASSERT_EQ(AtomicFile::Flush(pending), "");
  ASSERT_EQ(AtomicFile::Commit(pending), "");
  AtomicFile::Finish(pending);
  EXPECT_EQ(ReadBytes("WELCOME5.BBS"), "new bytes");
  struct stat info {};
  ::stat("WELCOME5.BBS", &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(AllEntries(), std::vector<std::string>{"WELCOME5.BBS"});

  EXPECT_EQ(AtomicFile::Replace("WELCOME5.BBS", "again"), "");
  EXPECT_EQ(ReadBytes("WELCOME5.BBS"), "again");
  EXPECT_EQ(AllEntries(), std::vector<std::string>{"WELCOME5.BBS"});
}

// Putting back is a rename of the old file's second name: the very file
// that was there (its inode), with no room on the disk needed.
TEST(AtomicFile, PutBackRenamesTheOldFileBack) {
  ScratchFolder folder;
  WriteBytes("WELCOME5.BBS", "old");
  const ino_t old = InodeOf("WELCOME5.BBS");
  AtomicFile::Pending pending;
  ASSERT_EQ(AtomicFile::Prepare("WELCOME5.BBS", "new", pending), "");
  ASSERT_EQ(AtomicFile::Commit(pending), "");
  EXPECT_EQ(ReadBytes("WELCOME5.BBS"), "new");
  EXPECT_EQ(AtomicFile::PutBack(pending), "");
  AtomicFile::Discard(pending);
  EXPECT_EQ(ReadBytes("WELCOME5.BBS"), "old");
  EXPECT_EQ(InodeOf("WELCOME5.BBS"), old);
  EXPECT_EQ(AllEntries(), std::vector<std::string>{"WELCOME5.BBS"});

  // A file that was not there goes again.
  ASSERT_EQ(AtomicFile::Prepare("WELCOME5.CLR", "new", pending), "");
  ASSERT_EQ(AtomicFile::Commit(pending, true), "");
  EXPECT_EQ(AtomicFile::PutBack(pending), "");
  AtomicFile::Discard(pending);
  EXPECT_EQ(AllEntries(), std::vector<std::string>{"WELCOME5.BBS"});
}

TEST(AtomicFile, AFileThatMustBeNewIsNotReplacedAndItsTemporaryGoes) {
  ScratchFolder folder;
  AtomicFile::Pending pending;
  ASSERT_EQ(AtomicFile::Prepare("WELCOME5.BBS", "mine", pending), "");
  WriteBytes("WELCOME5.BBS", "made meanwhile");
  EXPECT_EQ(AtomicFile::Commit(pending, true), "WELCOME5.BBS: made by someone else meanwhile");
  AtomicFile::Discard(pending);
  EXPECT_EQ(ReadBytes("WELCOME5.BBS"), "made meanwhile");
  EXPECT_EQ(AllEntries(), std::vector<std::string>{"WELCOME5.BBS"});
}

TEST(AtomicFile, AFailedPrepareSaysWhyAndLeavesNothing) {
  ScratchFolder folder;
  AtomicFile::Pending pending;
  EXPECT_EQ(AtomicFile::Prepare("missing/WELCOME5.BBS", "x", pending),
            "WELCOME5.BBS: cannot make its new version: No such file or directory");
  fs::create_directory("WELCOME6.BBS");
  EXPECT_EQ(AtomicFile::Prepare("WELCOME6.BBS", "x", pending), "WELCOME6.BBS: not a plain file");
  // A link to a missing file is refused, as the form refuses it, and stays.
  fs::create_symlink("gone/WELCOME7.CLR", "WELCOME7.CLR");
  EXPECT_EQ(AtomicFile::Prepare("WELCOME7.CLR", "x", pending), "WELCOME7.CLR: a link to a missing file");
  EXPECT_TRUE(fs::is_symlink("WELCOME7.CLR"));
  EXPECT_EQ(AllEntries(), (std::vector<std::string>{"WELCOME6.BBS", "WELCOME7.CLR"}));
  EXPECT_EQ(pending.fd, -1);
}

// A chain of links to a file in another folder: the file at its end is
// replaced from beside it, and both links stay. Its name, shown, never
// carries a raw control byte.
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
  AtomicFile::Finish(pending);
  EXPECT_TRUE(fs::is_symlink("WELCOME5.CLR"));
  EXPECT_TRUE(fs::is_symlink("middle"));
  EXPECT_EQ(ReadBytes("shared/WELCOME5.CLR"), "new bytes");
  EXPECT_EQ(fs::status("shared/WELCOME5.CLR").permissions(), fs::perms(0640));
  EXPECT_EQ(AllEntries(), (std::vector<std::string>{"WELCOME5.CLR", "middle", "shared"}));

  // A name with a control byte is shown as every message shows it.
  fs::create_directory("\x07.BBS");
  EXPECT_EQ(AtomicFile::Prepare("\x07.BBS", "y", pending), "$'\\a''.BBS': not a plain file");
}

// A file of more than one name is written in place, so that every name
// shows the new bytes; put back the same way.
TEST(AtomicFile, AFileOfTwoNamesIsWrittenInPlaceAndPutBackThere) {
  ScratchFolder folder;
  WriteBytes("WELCOME5.RIP", "old screens|newest");
  fs::create_hard_link("WELCOME5.RIP", "OTHER.RIP");
  AtomicFile::Pending pending;
  ASSERT_EQ(AtomicFile::Prepare("WELCOME5.RIP", "old screens|mine", pending), "");
  EXPECT_EQ(pending.way, AtomicFile::Way::InPlace);
  EXPECT_EQ(pending.why, "it has more than one name");
  ASSERT_EQ(AtomicFile::Commit(pending), "");
  EXPECT_EQ(ReadBytes("OTHER.RIP"), "old screens|mine");
  EXPECT_EQ(AtomicFile::PutBack(pending), "");
  AtomicFile::Discard(pending);
  EXPECT_EQ(ReadBytes("OTHER.RIP"), "old screens|newest");
  EXPECT_EQ(fs::hard_link_count("WELCOME5.RIP"), 2u);
  EXPECT_EQ(AllEntries(), (std::vector<std::string>{"OTHER.RIP", "WELCOME5.RIP"}));
}

// Another user's file in a folder both may write: the rename would make
// the file the writer's own, so it is written in place, owner, group and
// mode kept.
TEST(AtomicFile, AnotherUsersFileIsWrittenInPlaceItsOwnerKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of two users";
  ScratchFolder folder;
  ASSERT_EQ(::chmod(".", 0777), 0);
  WriteBytes("WELCOME5.BBS", "old");
  ASSERT_EQ(::chown("WELCOME5.BBS", 0, 65534), 0);
  ASSERT_EQ(::chmod("WELCOME5.BBS", 0664), 0);
  EXPECT_EQ(AsAnotherUser(65534, [] {
              AtomicFile::Pending pending;
              const bool ready = AtomicFile::Prepare("WELCOME5.BBS", "new", pending).empty() &&
                                 pending.way == AtomicFile::Way::InPlace && pending.why == "another user's file";
              const bool committed = ready && AtomicFile::Commit(pending).empty();
              AtomicFile::Finish(pending);
              return committed;
            }),
            0);
  struct stat info {};
  ::stat("WELCOME5.BBS", &info);
  EXPECT_EQ(ReadBytes("WELCOME5.BBS"), "new");
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
  EXPECT_EQ(AllEntries(), std::vector<std::string>{"WELCOME5.BBS"});
}

// A folder that takes no new file, where the form can still write in
// place: so can the replacement, and it puts back the same way.
TEST(AtomicFile, InAFolderThatTakesNoNewFileTheFileIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as a user the folder refuses";
  ScratchFolder folder;
  ASSERT_EQ(::chmod(".", 0755), 0);
  WriteBytes("WELCOME5.CLR", "old");
  ASSERT_EQ(::chown("WELCOME5.CLR", 65534, 65534), 0);
  EXPECT_EQ(AsAnotherUser(65534, [] {
              AtomicFile::Pending pending;
              const bool inPlace = AtomicFile::Prepare("WELCOME5.CLR", "new", pending).empty() &&
                                   pending.why == "its folder takes no new file";
              const bool written = inPlace && AtomicFile::Commit(pending).empty() && ReadBytes("WELCOME5.CLR") == "new";
              const bool putBack = written && AtomicFile::PutBack(pending).empty() && ReadBytes("WELCOME5.CLR") == "old";
              AtomicFile::Discard(pending);
              return putBack && AtomicFile::Replace("WELCOME5.CLR", "again").empty();
            }),
            0);
  EXPECT_EQ(ReadBytes("WELCOME5.CLR"), "again");
  EXPECT_EQ(AllEntries(), std::vector<std::string>{"WELCOME5.CLR"});
}

TEST(AtomicFile, TheLeftoversOfAStoppedReplacementAreRemovedWhereTheFileLives) {
  ScratchFolder folder;
  fs::create_directory("shared");
  WriteBytes("shared/WELCOME5.CLR", "x");
  fs::create_symlink("shared/WELCOME5.CLR", "WELCOME5.CLR");
  for (const char* name : {"shared/.WELCOME5.CLR.vantrel-new-abc123", "shared/.WELCOME5.CLR.vantrel-old-abc123",
                           ".WELCOME5.BBS.vantrel-new-zzzzzz", "shared/.OTHER.CLR.vantrel-new-abc123"})
    WriteBytes(name, "left");
  const std::vector<std::string> names = {"WELCOME5.CLR", "WELCOME5.BBS"};
  AtomicFile::RemoveLeftovers(names);
  EXPECT_EQ(AllEntries(), (std::vector<std::string>{"WELCOME5.CLR", "shared"}));
  std::vector<std::string> shared;
  for (const auto& entry : fs::directory_iterator("shared")) shared.push_back(entry.path().filename().string());
  std::sort(shared.begin(), shared.end());
  EXPECT_EQ(shared, (std::vector<std::string>{".OTHER.CLR.vantrel-new-abc123", "WELCOME5.CLR"}));
}

TEST(AtomicFile, AFileIsStillTheOneReadUntilAnotherProgramChangesIt) {
  ScratchFolder folder;
  WriteBytes("WELCOME5.BBS", "read");
  const AtomicFile::Stamp read = AtomicFile::StampOf(std::string("WELCOME5.BBS"));
  EXPECT_TRUE(AtomicFile::StillHolds("WELCOME5.BBS", read, "read"));
  ::chmod("WELCOME5.BBS", 0600);  // touched, the same bytes
  EXPECT_TRUE(AtomicFile::StillHolds("WELCOME5.BBS", read, "read"));
  WriteBytes("WELCOME5.BBS", "rewritten");
  EXPECT_FALSE(AtomicFile::StillHolds("WELCOME5.BBS", read, "read"));
  EXPECT_FALSE(AtomicFile::StillHolds("WELCOME5.CLR", read, "read")) << "removed";
  EXPECT_TRUE(AtomicFile::StillHolds("WELCOME5.CLR", AtomicFile::Stamp{}, ""));
  EXPECT_FALSE(AtomicFile::StillHolds("WELCOME5.BBS", AtomicFile::Stamp{}, "")) << "made since";
}

// ---- the screen's lock ----

TEST(ScreenLock, HoldsTheScreenWhateverHappensToItsFiles) {
  ScratchFolder folder;
  const ScreenLock::Taken taken = ScreenLock::Hold("WELCOME5");
  ASSERT_EQ(taken.outcome, ScreenLock::Outcome::Held);
  EXPECT_EQ(taken.name, ".WELCOME5.vantrel-lock");
  EXPECT_TRUE(ScreenLock::IsLockFile(taken.name));
  EXPECT_EQ(ReadBytes(".WELCOME5.vantrel-lock"), "");
  EXPECT_EQ(fs::status(".WELCOME5.vantrel-lock").permissions(), fs::perms(0664)) << "every user can lock it";
  EXPECT_FALSE(LockableByAnother(".WELCOME5.vantrel-lock")) << "a screen not made yet is locked";
  WriteBytes("WELCOME5.BBS", "made");
  ASSERT_EQ(AtomicFile::Replace("WELCOME5.BBS", "replaced"), "");
  fs::remove("WELCOME5.BBS");
  EXPECT_FALSE(LockableByAnother(".WELCOME5.vantrel-lock"));
  EXPECT_EQ(ScreenLock::Hold("WELCOME5").outcome, ScreenLock::Outcome::Held) << "a process's own lock";
  ScreenLock::Release();
  EXPECT_TRUE(LockableByAnother(".WELCOME5.vantrel-lock"));
  EXPECT_EQ(AllEntries(), std::vector<std::string>{".WELCOME5.vantrel-lock"});
}

TEST(ScreenLock, AScreenLockedElsewhereIsBusy) {
  ScratchFolder folder;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  e2e::FlushBeforeFork();
  const pid_t child = ::fork();
  if (child == 0) {
    if (ScreenLock::Hold("WELCOME5").outcome != ScreenLock::Outcome::Held) _exit(1);
    char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) _exit(1);
    ::pause();
    _exit(0);
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(ScreenLock::Hold("WELCOME5").outcome, ScreenLock::Outcome::Busy);
  EXPECT_FALSE(ScreenLock::Holding());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(ScreenLock::Hold("WELCOME5").outcome, ScreenLock::Outcome::Held);
  ScreenLock::Release();
}

// Where the folder takes no new file nothing can be renamed either: the
// .BBS carries the lock; with no .BBS either, the lock cannot be had.
TEST(ScreenLock, InAFolderThatTakesNoNewFileTheBbsCarriesIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as a user the folder refuses";
  ScratchFolder folder;
  WriteBytes("WELCOME5.BBS", "screen");
  ASSERT_EQ(::chmod(".", 0755), 0);
  EXPECT_EQ(AsAnotherUser(65534, [] {
              const ScreenLock::Taken bbs = ScreenLock::Hold("WELCOME5");
              const ScreenLock::Taken none = ScreenLock::Hold("WELCOME6");
              return bbs.outcome == ScreenLock::Outcome::Held && bbs.name == "WELCOME5.BBS" &&
                     none.outcome == ScreenLock::Outcome::Failed && none.error == EACCES;
            }),
            0);
  EXPECT_EQ(AllEntries(), std::vector<std::string>{"WELCOME5.BBS"});
}

}  // namespace
