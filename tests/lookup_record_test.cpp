// The record of a look-up kept in a screen's lock file: it gives back what
// the read found only while the folder stands as the read found it,
// settled; anything torn, forged or naming another file is no record; and
// it is never written into a file that is not the program's own.
#include "platform/lookup_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

const std::vector<std::string> Asked = {"WELCOME2.BBS", "WELCOME2.CLR", "WELCOME2.RIP"};
constexpr const char* LockFile = ".WELCOME2.vantrel-lock";

std::vector<DosNames::Found> Found() {
  return {{"welcome2.bbs", ""},
          {"WELCOME2.CLR", "WELCOME2.CLR and welcome2.clr: names a DOS board takes for one file"},
          {"WELCOME2.RIP", ""}};
}

// The folder's stamps as a read two seconds after its last change gives them.
DosNames::FolderStamp SettledStamp() {
  DosNames::FolderStamp stamp = DosNames::StampNow(Asked.front()).value();
  stamp.trusted = stamp.settled = true;
  return stamp;
}

// The lock file as written two seconds and more after the folder's last
// change, by the file system's clock.
void AgeWrite(const char* name) {
  timespec later{};
  ::clock_gettime(CLOCK_REALTIME, &later);
  later.tv_sec += 10;
  const timespec times[2] = {later, later};
  ASSERT_EQ(::utimensat(AT_FDCWD, name, times, 0), 0);
}

class LookUpRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fd_ = ::open(LockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0664);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override { ::close(fd_); }
  std::optional<std::vector<DosNames::Found>> Recall() { return LookUpRecord::Recall(LockFile, Asked, nullptr); }
  ScratchFolder folder_;
  int fd_ = -1;
};

TEST_F(LookUpRecordTest, GivesBackTheReadWhileTheFolderStandsAsItWas) {
  const std::vector<DosNames::Found> found = Found();
  LookUpRecord::Keep(fd_, Asked, found, SettledStamp());
  AgeWrite(LockFile);
  const auto recalled = Recall();
  ASSERT_TRUE(recalled);
  ASSERT_EQ(recalled->size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*recalled)[i].name, found[i].name);
    EXPECT_EQ((*recalled)[i].clash, found[i].clash);
  }
  EXPECT_FALSE(LookUpRecord::Recall(LockFile, std::vector<std::string>{"WELCOME3.BBS", "WELCOME3.CLR", "WELCOME3.RIP"},
                                    nullptr))
      << "another screen's names";

  // Any entry made, even one the record does not name, and the folder is
  // read again. (Made in a later tick of the file system's clock than the
  // stamp forced settled above, as a settled stamp is.)
  ::usleep(20000);
  e2e::WriteFileBytes("MENU1.ANS", "");
  EXPECT_FALSE(Recall());
}

TEST_F(LookUpRecordTest, IsNoRecordWhenWrittenSoonAfterTheFolderChanged) {
  LookUpRecord::Keep(fd_, Asked, Found(), SettledStamp());
  ASSERT_GT(::lseek(fd_, 0, SEEK_END), 0) << "written";
  EXPECT_FALSE(Recall()) << "a clock that says two seconds have passed is not enough";
}

TEST_F(LookUpRecordTest, IsNeverWrittenIntoAnotherFile) {
  struct Case {
    const char* name;
    std::string before;
    bool twoLinks = false;
    bool readOnly = false;
    bool settled = true;
  };
  for (const Case& c : std::vector<Case>{{"OtherContent", "the SysOp's own notes\n"},
                                         {"LinkedElsewhere", "", true},
                                         {"OpenReadOnly", "", false, true},
                                         {"NotSettled", "", false, false, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::ftruncate(fd_, 0), 0);
    ASSERT_EQ(::pwrite(fd_, c.before.data(), c.before.size(), 0), static_cast<ssize_t>(c.before.size()));
    if (c.twoLinks) {
      ASSERT_EQ(::link(LockFile, "elsewhere"), 0);
    }
    DosNames::FolderStamp stamp = SettledStamp();
    stamp.settled = c.settled;
    const int fd = c.readOnly ? ::open(LockFile, O_RDONLY | O_CLOEXEC) : fd_;
    LookUpRecord::Keep(fd, Asked, Found(), stamp);
    if (c.readOnly) ::close(fd);
    EXPECT_EQ(e2e::ReadFileBytes(LockFile).value(), c.before);
    if (c.twoLinks) {
      ASSERT_EQ(::unlink("elsewhere"), 0);
    }
  }
}

// What cannot come from a read of the folder is no record.
TEST(LookUpRecordDecode, RefusesWhatIsTornChangedOrNamesAnotherFile) {
  DosNames::FolderStamp stamp;
  stamp.device = 2049;
  stamp.inode = 77;
  stamp.changedSeconds = stamp.statusSeconds = 1700000000;
  stamp.changedNanoseconds = stamp.statusNanoseconds = 5;
  const std::string whole = LookUpRecord::Encode(Asked, Found(), stamp);
  const auto decoded = LookUpRecord::Decode(whole);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->names, Asked);
  EXPECT_EQ(decoded->stamp.inode, 77u);
  EXPECT_EQ(decoded->stamp.changedNanoseconds, 5);
  EXPECT_EQ(decoded->found[0].name, "welcome2.bbs");

  auto encoded = [&](std::vector<DosNames::Found> found) { return LookUpRecord::Encode(Asked, found, stamp); };
  std::string flipped = whole;
  flipped[flipped.find("welcome2.bbs")] = 'W';
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c : std::vector<Case>{
           {"Torn", whole.substr(0, whole.size() / 2)},
           {"OneByteChanged", flipped},
           {"MoreAfterIt", whole + "vantrel look-up 1\n"},
           {"Empty", ""},
           {"AnotherFile", encoded({{"../WELCOME2.BBS", ""}, {"WELCOME2.CLR", ""}, {"WELCOME2.RIP", ""}})},
           {"AnotherName", encoded({{"WELCOME3.BBS", ""}, {"WELCOME2.CLR", ""}, {"WELCOME2.RIP", ""}})},
           {"EscapeInAClash", encoded({{"WELCOME2.BBS", "\x1b]0;PWN\x07"}, {"WELCOME2.CLR", ""}, {"WELCOME2.RIP", ""}})},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(LookUpRecord::Decode(c.bytes));
  }
}

}  // namespace
