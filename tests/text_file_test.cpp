// The buffered text file: when bytes reach the disk, the end-of-file mark
// an append cuts, and the stop for every error the program can meet.
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless_console.h"
#include "tests/support/program_stop.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/process.h"
#include "tests/support/resource_limit.h"
#include "tests/support/run_state_test.h"

namespace {

namespace fs = std::filesystem;

// The one handle of these tests, as the screen-file set holds its own.
TextFile::Handle TestFile;

// Asks the file system, not the handle, so bytes still in the buffer do not count. The file must
// exist: this form of file_size throws for a missing one.
std::uintmax_t SizeOnDisk(const char* name) { return fs::file_size(name); }

class TextFileTest : public RunStateTest {
 protected:
  // Each test is a run of its own: nothing known of files from before.
  TextFileTest() { TextFile::ForgetEnds(); }
  HeadlessConsole console;
  ScratchFolder folder;
};

// ---- buffering ----

struct BufferStep {
  std::string bytes;  // empty: end a line
  // The size of the whole file after this step, not the growth the step caused.
  std::uintmax_t onDisk;
};

// The running totals are 100, 102 (the line end is two bytes), 127, 128, 255 and 328. The disk
// gets whole blocks of 128: nothing up to 127, 128 bytes once "c" fills the first block, and 256
// at 328 with 72 bytes still waiting.
TEST_F(TextFileTest, BytesReachTheDiskOnlyInFullBuffersAndAtClose) {
  const std::vector<BufferStep> steps = {
      {std::string(100, 'a'), 0},
      {"", 0},  // a line end writes nothing out
      {std::string(25, 'b'), 0},
      {"c", 128},
      {std::string(127, 'd'), 128},
      {std::string(73, 'e'), 256},
  };
  TextFile::Assign(TestFile, "BUFFER.TXT");
  TextFile::Create(TestFile);
  std::string everything;
  for (const BufferStep& step : steps) {
    if (step.bytes.empty()) {
      TextFile::EndLine(TestFile);
      everything += "\r\n";
    } else {
      TextFile::Write(TestFile, step.bytes);
      everything += step.bytes;
    }
    EXPECT_EQ(SizeOnDisk("BUFFER.TXT"), step.onDisk) << "after " << everything.size() << " bytes";
  }
  // One more byte makes 329 in all, so 73 wait in the buffer and the size on disk stays at 256.
  // The close has to write those 73, which the comparison with everything then shows.
  TextFile::Write(TestFile, 'f');
  everything += 'f';
  EXPECT_EQ(SizeOnDisk("BUFFER.TXT"), 256u);
  TextFile::Close(TestFile);
  EXPECT_EQ(ReadBytes("BUFFER.TXT"), everything);
  // A handle with no open file has descriptor -1; the later tests use this to tell that nothing
  // was left open.
  EXPECT_EQ(TestFile.fd, -1);
}

// ---- appending ----

struct AppendCase {
  const char* name;
  std::string before;
  std::string after;  // once "NEW" is appended
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AppendCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const AppendCase& c, std::ostream* out) { *out << c.name; }

// TextFileTest is a plain fixture, so the parameter comes in through WithParamInterface; this way
// each case also gets its own console and scratch folder.
class AppendTest : public TextFileTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(AppendTest, CutsOnlyAnEndOfFileMarkThatEndsTheFile) {
  const AppendCase& c = GetParam();
  WriteBytes("OLD.TXT", c.before);
  TextFile::Assign(TestFile, "OLD.TXT");
  TextFile::OpenForAppend(TestFile);
  TextFile::Write(TestFile, "NEW");
  TextFile::Close(TestFile);
  EXPECT_EQ(ReadBytes("OLD.TXT"), c.after);
}

// At 300 bytes it is longer than two full buffers of 128, so a mark before or after it cannot
// share one buffer with the other end of the file.
const std::string Long(300, 'L');

// The literals are split after \x1A because a hex escape takes every hex digit that follows:
// "\x1Acd" would be read as one escape, not as Ctrl-Z and "cd". All marks in the unbroken run at
// the end go, however many, while one with text behind it stays.
INSTANTIATE_TEST_SUITE_P(
    Table, AppendTest,
    ::testing::Values(AppendCase{"Empty", "", "NEW"}, AppendCase{"NoMark", "line\r\n", "line\r\nNEW"},
                      AppendCase{"OneMark", "line\r\n\x1A", "line\r\nNEW"},
                      AppendCase{"SeveralMarks", "line\r\n\x1A\x1A\x1A", "line\r\nNEW"},
                      AppendCase{"OnlyAMark", "\x1A", "NEW"},
                      // A Ctrl-Z typed into the last line is text, not a mark.
                      AppendCase{"CtrlZInsideTheLastLine", "ab\x1A" "cd\r\n", "ab\x1A" "cd\r\nNEW"},
                      AppendCase{"CtrlZInTheLineAndAMark", "ab\x1A" "cd\r\n\x1A", "ab\x1A" "cd\r\nNEW"},
                      AppendCase{"MarkAfterALongFile", Long + "\x1A", Long + "NEW"},
                      AppendCase{"CtrlZFarFromTheEnd", "\x1A" + Long, "\x1A" + Long + "NEW"}),
    [](const auto& info) { return std::string(info.param.name); });

// A run opens each file again for every line: the end its own last close
// left is known without reading it, while the file is still the one it
// closed at the size it closed it; a mark of its own, or one another
// program put there meanwhile, is cut as at any open.
struct BetweenOpensCase {
  const char* name;
  std::string second;                  // what the run writes after its first line
  std::function<void()> meanwhile;     // another program, before the run's next open
  std::string after;
};
void PrintTo(const BetweenOpensCase& c, std::ostream* out) { *out << c.name; }

class BetweenOpens : public TextFileTest, public ::testing::WithParamInterface<BetweenOpensCase> {};

TEST_P(BetweenOpens, TheRunsOwnEndIsKnownAndAnyOtherIsRead) {
  const BetweenOpensCase& c = GetParam();
  TextFile::Assign(TestFile, "RUN.TXT");
  TextFile::Create(TestFile);
  TextFile::Write(TestFile, "line\r\n");
  TextFile::Close(TestFile);
  TextFile::OpenForAppend(TestFile);
  TextFile::Write(TestFile, c.second);
  TextFile::Close(TestFile);
  if (c.meanwhile) c.meanwhile();
  TextFile::OpenForAppend(TestFile);
  TextFile::Write(TestFile, "NEW");
  TextFile::Close(TestFile);
  EXPECT_EQ(ReadBytes("RUN.TXT"), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BetweenOpens,
    ::testing::Values(
        BetweenOpensCase{"NothingBetween", "more\r\n", nullptr, "line\r\nmore\r\nNEW"},
        BetweenOpensCase{"TheRunsOwnMark", "ab\x1A", nullptr, "line\r\nabNEW"},
        BetweenOpensCase{"AMarkAdded", "more\r\n", [] { std::ofstream("RUN.TXT", std::ios::binary | std::ios::app) << '\x1A'; }, "line\r\nmore\r\nNEW"},
        BetweenOpensCase{"WrittenOverAtTheSameSize", "more\r\n",
                         [] {
                           // Made again, later than the run made it: the
                           // same inode number, most likely, and the size.
                           ::usleep(20000);
                           fs::remove("RUN.TXT");
                           WriteBytes("RUN.TXT", std::string(11, 'x') + "\x1A");
                         },
                         std::string(11, 'x') + "NEW"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextFileTest, TheAppendCheckChangesNothing) {
  WriteBytes("MARKED.TXT", "text\x1A");
  TextFile::Assign(TestFile, "MARKED.TXT");
  // A real append would cut the mark here, as the OneMark case shows; the check must leave it in
  // place and close whatever it opened.
  TextFile::CheckAppendable(TestFile);
  EXPECT_EQ(ReadBytes("MARKED.TXT"), "text\x1A");
  EXPECT_EQ(TestFile.fd, -1);

  TextFile::Assign(TestFile, "ABSENT.TXT");
  // The lambda needs no capture because TestFile is at namespace scope. StopOf turns the program's
  // end into a value the test can compare.
  ExpectRuntimeError(StopOf([] { TextFile::CheckAppendable(TestFile); }), TextFile::FileNotFound);
  EXPECT_FALSE(fs::exists("ABSENT.TXT"));
}

TEST_F(TextFileTest, TheExistenceTestReportsWithoutStopping) {
  WriteBytes("THERE.TXT", "x");
  TextFile::Assign(TestFile, "THERE.TXT");
  // Unlike the opens for writing, a failed open for reading does not end the program. It leaves a
  // code for TakeErrorCode, which the caller has to collect; 0 means the open succeeded.
  TextFile::OpenForReading(TestFile);
  EXPECT_EQ(TextFile::TakeErrorCode(), 0);
  TextFile::Close(TestFile);

  TextFile::Assign(TestFile, "ABSENT.TXT");
  TextFile::OpenForReading(TestFile);
  EXPECT_EQ(TextFile::TakeErrorCode(), TextFile::FileNotFound);
  EXPECT_EQ(TextFile::TakeErrorCode(), 0) << "taking the code clears it";
  EXPECT_FALSE(fs::exists("ABSENT.TXT"));

  // A folder opens read-only on this system, but it cannot be read as a file.
  fs::create_directory("FOLDER.BBS");
  TextFile::Assign(TestFile, "FOLDER.BBS");
  // Counted before the open, because opening a folder for reading succeeds at system level: an
  // equal count afterwards shows that the descriptor was closed again when the folder was refused.
  const int descriptors = OpenDescriptorCount();
  TextFile::OpenForReading(TestFile);
  EXPECT_EQ(TextFile::TakeErrorCode(), TextFile::AccessDenied);
  EXPECT_EQ(TestFile.fd, -1);
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

TEST_F(TextFileTest, TheCreateCheckChangesNothing) {
  WriteBytes("KEPT.TXT", "text\x1A");
  TextFile::Assign(TestFile, "KEPT.TXT");
  // Returning at all is the pass: a refusal would end the program. The mark at the end of the text
  // would also show a check that cut the file as an append does.
  TextFile::CheckCreatable(TestFile);
  EXPECT_EQ(ReadBytes("KEPT.TXT"), "text\x1A") << "an existing file is not emptied";
  EXPECT_EQ(TestFile.fd, -1);

  TextFile::Assign(TestFile, "ABSENT.TXT");
  TextFile::CheckCreatable(TestFile);
  EXPECT_FALSE(fs::exists("ABSENT.TXT")) << "a missing file is not made";

  // A missing file in an existing folder passes the check, but a missing folder does not, since a
  // create could not succeed there.
  TextFile::Assign(TestFile, "NO-SUCH-FOLDER/ABSENT.TXT");
  ExpectRuntimeError(StopOf([] { TextFile::CheckCreatable(TestFile); }), TextFile::FileNotFound);
}

// ---- stops ----

struct ErrorCase {
  const char* name;
  // Runs before the descriptors are counted, so anything it leaves open on purpose is not taken
  // for a leak.
  std::function<void()> prepare;
  // Runs inside StopOf and is expected to end the program; a case that returns normally fails.
  std::function<void()> action;
  int code;
  // Without the "vantrel: " in front and the line end behind, which the test adds.
  const char* reason;  // the file and the system's own words, for standard error
};
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

// Joins the two steps in one function of the name, so that both the error table and the read-only
// table can use it.
void CreateNamed(const char* name) {
  TextFile::Assign(TestFile, name);
  TextFile::Create(TestFile);
}
void AppendNamed(const char* name) {
  TextFile::Assign(TestFile, name);
  TextFile::OpenForAppend(TestFile);
}

class ErrorTest : public TextFileTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorTest, StopsWithItsCodeAndLeavesNothingOpen) {
  const ErrorCase& c = GetParam();
  // Tested in the body, so without the device every case of the table is skipped, including those
  // that do not use it.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  c.prepare();
  // The order matters: prepare first, then the count, then the action. The count after the stop
  // must match this one, even where the failure came in the middle of a write or at the close.
  const int descriptors = OpenDescriptorCount();
  const Stop stop = StopOf(c.action);
  ExpectRuntimeError(stop, c.code);
  EXPECT_EQ(stop.reason, std::string("vantrel: ") + c.reason + "\n");
  EXPECT_EQ(TestFile.fd, -1);
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorTest,
    ::testing::Values(
        ErrorCase{"CreateOverADirectory", [] { fs::create_directory("SCREEN.BBS"); }, [] { CreateNamed("SCREEN.BBS"); },
                  TextFile::AccessDenied, "SCREEN.BBS: Is a directory"},
        ErrorCase{"AppendToADirectory", [] { fs::create_directory("SCREEN.BBS"); }, [] { AppendNamed("SCREEN.BBS"); },
                  TextFile::AccessDenied, "SCREEN.BBS: Is a directory"},
        ErrorCase{"AppendToAMissingFile", [] {}, [] { AppendNamed("SCREEN.BBS"); }, TextFile::FileNotFound, "SCREEN.BBS: No such file or directory"},
        ErrorCase{"FileTooLargeAtClose", [] {},
                  [] {
                    // The text is 12 bytes, more than the 5 allowed, but it fits in the buffer.
                    // Create and Write therefore succeed, and the error first shows when Close
                    // writes the buffer out.
                    e2e::ResourceLimit limit(RLIMIT_FSIZE, 5);
                    CreateNamed("SCREEN.BBS");
                    TextFile::Write(TestFile, "a short text");
                    TextFile::Close(TestFile);
                  },
                  TextFile::DiskWriteError, "SCREEN.BBS: File too large"},
        ErrorCase{"FileTooLargeWhenTheBufferFills", [] { WriteBytes("SCREEN.BBS", "old"); },
                  [] {
                    // Set before the open, but not reached by it: the file holds 3 bytes. A full
                    // buffer would bring it to 131, past the 64 allowed.
                    e2e::ResourceLimit limit(RLIMIT_FSIZE, 64);
                    AppendNamed("SCREEN.BBS");
                    // Exactly one full buffer, so the write to disk happens inside this call and
                    // not at a later close. The line after it is reached only if that write did
                    // not stop the program.
                    TextFile::Write(TestFile, std::string(TextFile::BufferSize, 'x'));
                    ADD_FAILURE() << "the full buffer was written without a stop";
                  },
                  TextFile::DiskWriteError, "SCREEN.BBS: File too large"},
        // Only a regular file is written: a device never, even one that
        // takes the bytes, and a link to one is the device.
        ErrorCase{"CreateOverADevice", [] {}, [] { CreateNamed("/dev/full"); }, TextFile::DriveNotReady,
                  "/dev/full: No such device or address"},
        ErrorCase{"AppendToALinkToADevice", [] { fs::create_symlink("/dev/null", "SCREEN.CLR"); },
                  [] { AppendNamed("SCREEN.CLR"); }, TextFile::DriveNotReady, "SCREEN.CLR: No such device or address"},
        ErrorCase{"CreateCheckOfALinkToADevice", [] { fs::create_symlink("/dev/full", "SCREEN.CLR"); },
                  [] {
                    // The check has to look through the link: the link itself is harmless, and the
                    // device behind it is what a create would write to.
                    TextFile::Assign(TestFile, "SCREEN.CLR");
                    TextFile::CheckCreatable(TestFile);
                  },
                  TextFile::DriveNotReady, "SCREEN.CLR: No such device or address"},
        // A link to a missing file would make the file wherever it points.
        ErrorCase{"CreateThroughALinkToNowhere", [] { fs::create_symlink("ELSEWHERE.RIP", "SCREEN.RIP"); },
                  [] {
                    // Opening a dangling link with O_CREAT would make ELSEWHERE.RIP, so the
                    // expected result is the same error as for a missing file, although a create
                    // normally accepts a missing name.
                    CreateNamed("SCREEN.RIP");
                    ADD_FAILURE() << "created through the link";
                  },
                  TextFile::FileNotFound, "SCREEN.RIP: No such file or directory"},
        ErrorCase{"CreateCheckOfALinkToNowhere", [] { fs::create_symlink("ELSEWHERE.RIP", "SCREEN.RIP"); },
                  [] {
                    TextFile::Assign(TestFile, "SCREEN.RIP");
                    TextFile::CheckCreatable(TestFile);
                  },
                  TextFile::FileNotFound, "SCREEN.RIP: No such file or directory"},
        // A pipe that is read now may stop being read at any write.
        ErrorCase{"AppendToAPipeSomeoneReads",
                  [] {
                    ::mkfifo("SCREEN.RIP", 0666);
                    // O_NONBLOCK lets this open return while there is no writer yet; a blocking
                    // one would hang here. The descriptor stays open after prepare so that the
                    // pipe has a reader while the action runs.
                    [[maybe_unused]] const int reader = ::open("SCREEN.RIP", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                  },
                  [] { AppendNamed("SCREEN.RIP"); }, TextFile::DriveNotReady, "SCREEN.RIP: No such device or address"},
        // A named pipe nobody reads would swallow the lines and close as if
        // they were kept: no reader is a device not ready, for an append
        // as for a create.
        ErrorCase{"AppendToAPipeNobodyReads", [] { ::mkfifo("SCREEN.CLR", 0666); }, [] { AppendNamed("SCREEN.CLR"); },
                  TextFile::DriveNotReady, "SCREEN.CLR: No such device or address"},
        ErrorCase{"AppendCheckOfAPipeNobodyReads", [] { ::mkfifo("SCREEN.CLR", 0666); },
                  [] {
                    // The expected text is that of ENXIO, which is also what the system gives for
                    // a non-blocking write open of a pipe without a reader. A blocking open would
                    // wait for one and hang the test.
                    TextFile::Assign(TestFile, "SCREEN.CLR");
                    TextFile::CheckAppendable(TestFile);
                  },
                  TextFile::DriveNotReady, "SCREEN.CLR: No such device or address"},
        ErrorCase{"CreateOverAPipeNobodyReads", [] { ::mkfifo("SCREEN.CLR", 0666); }, [] { CreateNamed("SCREEN.CLR"); },
                  TextFile::DriveNotReady, "SCREEN.CLR: No such device or address"},
        ErrorCase{"CreateCheckOfADirectory", [] { fs::create_directory("SCREEN.RIP"); },
                  [] {
                    TextFile::Assign(TestFile, "SCREEN.RIP");
                    TextFile::CheckCreatable(TestFile);
                  },
                  TextFile::AccessDenied, "SCREEN.RIP: Is a directory"},
        ErrorCase{"CreateCheckOfAPipeNobodyReads", [] { ::mkfifo("SCREEN.CLR", 0666); },
                  [] {
                    TextFile::Assign(TestFile, "SCREEN.CLR");
                    TextFile::CheckCreatable(TestFile);
                  },
                  TextFile::DriveNotReady, "SCREEN.CLR: No such device or address"},
        // The sanitizer checks the console's type through a pipe the first
        // time the program ends through it; with no descriptor free that
        // check would fail, so the program ends once before.
        ErrorCase{"TooManyOpenFiles", [] { StopOf([] { Console::EndProgram(0); }); },
                  [] {
                    // RLIMIT_NOFILE is one above the highest descriptor number that may be handed
                    // out. If 0 to 6 are in use, the lowest free one is 7, and a limit of 7 leaves
                    // none for the next open, while those already open keep working.
                    e2e::ResourceLimit noneFree(RLIMIT_NOFILE, e2e::LowestFreeDescriptor());
                    CreateNamed("SCREEN.BBS");
                  },
                  TextFile::TooManyOpenFiles, "SCREEN.BBS: Too many open files"}),
    [](const auto& info) { return std::string(info.param.name); });

// A read-only file or folder refuses writing even to root only when the
// process gives up root first, so these run in a child as nobody.
struct ReadOnlyCase {
  const char* name;
  // Takes the target's name because the test chooses it from the folder flag: one action can serve
  // both the locked file and the missing one.
  void (*action)(const char*);
  bool folder;  // a missing file in a read-only folder, not a read-only file
  // A file that can be written but not read: the lines after the header
  // open it for reading as well, so every open and check refuses it.
  bool writeOnly = false;
};
void PrintTo(const ReadOnlyCase& c, std::ostream* out) { *out << c.name; }

class ReadOnlyTest : public TextFileTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyTest, StopsWithAccessDenied) {
  const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const auto readAndSearch = readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  WriteBytes("LOCKED.BBS", "kept\r\n");
  const auto writeOnly = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  fs::permissions("LOCKED.BBS", GetParam().writeOnly ? writeOnly : readOnly);
  fs::permissions(folder.path, GetParam().folder ? readAndSearch : fs::perms::all);
  const char* target = GetParam().folder ? "NEW.BBS" : "LOCKED.BBS";
  const e2e::ChildAnswer answer = e2e::AskChild([&](std::string& said) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 200;
    const Stop stop = StopOf([&] { GetParam().action(target); });
    said = stop.message + '\0' + stop.reason;
    return stop.exitCode < 0 ? 201 : stop.exitCode;
  });
  fs::permissions(folder.path, fs::perms::all);
  const std::string& message = answer.said;
  const std::size_t split = message.find('\0');
  ASSERT_NE(split, std::string::npos) << message;
  const Stop stop{answer.status, message.substr(0, split), message.substr(split + 1)};
  ExpectRuntimeError(stop, TextFile::AccessDenied);
  EXPECT_EQ(stop.reason, std::string("vantrel: ") + target + ": Permission denied\n");
  // Readable again: a test run by its owner, not root, could not read a write-only file back.
  fs::permissions("LOCKED.BBS", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadBytes("LOCKED.BBS"), "kept\r\n");
  EXPECT_FALSE(fs::exists("NEW.BBS"));
}

// Several rows of the table below use this: the read-only file, the write-only file and the
// read-only folder.
void CheckCreatableNamed(const char* name) {
  TextFile::Assign(TestFile, name);
  TextFile::CheckCreatable(TestFile);
}

// The third value picks the missing file in a locked folder, the fourth the file without read
// permission. Left out, the fourth is false, so the file can be read but not written.
INSTANTIATE_TEST_SUITE_P(Table, ReadOnlyTest,
                         ::testing::Values(ReadOnlyCase{"Create", CreateNamed, false},
                                           ReadOnlyCase{"OpenForAppend", AppendNamed, false},
                                           ReadOnlyCase{"CheckAppendable",
                                                        [](const char* name) {
                                                          TextFile::Assign(TestFile, name);
                                                          TextFile::CheckAppendable(TestFile);
                                                        },
                                                        false},
                                           ReadOnlyCase{"CheckCreatable", CheckCreatableNamed, false},
                                           ReadOnlyCase{"CreateInAReadOnlyFolder", CreateNamed, true},
                                           ReadOnlyCase{"CreateOverAWriteOnlyFile", CreateNamed, false, true},
                                           ReadOnlyCase{"OpenForAppendWriteOnly", AppendNamed, false, true},
                                           ReadOnlyCase{"CheckCreatableWriteOnly", CheckCreatableNamed, false, true},
                                           ReadOnlyCase{"CheckCreatableInAReadOnlyFolder", CheckCreatableNamed, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- putting a file back ----

struct PutBackCase {
  const char* name;
  std::optional<std::string> now;      // nothing: no file
  // No value and an empty string differ: without a value there was no file and none may remain,
  // while an empty string means a file of zero bytes.
  std::optional<std::string> earlier;  // what is put back
};
void PrintTo(const PutBackCase& c, std::ostream* out) { *out << c.name; }

class PutBackTest : public TextFileTest, public ::testing::WithParamInterface<PutBackCase> {};

TEST_P(PutBackTest, LeavesTheEarlierBytesOrNoFile) {
  const PutBackCase& c = GetParam();
  if (c.now) WriteBytes("SCREEN.CLR", *c.now);
  const int descriptors = OpenDescriptorCount();
  // An empty result means success; otherwise PutBack returns the reason as text and does not stop
  // the program.
  EXPECT_EQ(TextFile::PutBack("SCREEN.CLR", c.earlier), "");
  if (c.earlier) {
    EXPECT_EQ(ReadBytes("SCREEN.CLR"), *c.earlier);
  } else {
    EXPECT_FALSE(fs::exists("SCREEN.CLR"));
  }
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

// The rows cover each way the lengths can compare: longer than before, shorter, equal with other
// bytes, and identical. ChangedInTheMiddle keeps its 6 bytes, so comparing sizes alone would miss
// it. RemovedSince has to make the file anew.
INSTANTIATE_TEST_SUITE_P(
    Table, PutBackTest,
    ::testing::Values(PutBackCase{"AppendedTo", "old\r\n\x1A" "new", "old\r\n\x1A"},
                      PutBackCase{"EmptiedAndPartWritten", "\x02\x03head", Long + "\x1A"},
                      PutBackCase{"ChangedInTheMiddle", "abcXef", "abcdef"},
                      PutBackCase{"Unchanged", "same", "same"},
                      PutBackCase{"WasEmpty", "header", ""},
                      PutBackCase{"MadeByTheRun", "header", std::nullopt},
                      PutBackCase{"MadeAndGoneAgain", std::nullopt, std::nullopt},
                      PutBackCase{"RemovedSince", std::nullopt, "old"}),
    [](const auto& info) { return std::string(info.param.name); });

// A write cut by a file-size limit leaves the file's head changed and its
// tail past the limit as it was: putting it back writes the head again and
// never reaches past the limit for bytes that are already right, so a file
// that is whole again is not said to be lost. The limit is the hard one
// too, which the put-back cannot raise: a child process takes it.
TEST_F(TextFileTest, PutBackUnderAFileSizeLimitWritesOnlyWhatDiffers) {
  const std::string earlier = std::string(1500, 'e');
  const std::string cut = std::string(1024, 'n') + earlier.substr(1024);
  WriteBytes("SCREEN.CLR", cut);
  const e2e::ChildAnswer answer = e2e::AskChild([&](std::string& said) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 200;
    said = TextFile::PutBack("SCREEN.CLR", earlier);
    return 0;
  });
  ASSERT_EQ(answer.status, 0);
  const std::string& why = answer.said;
  EXPECT_EQ(why, "");
  EXPECT_EQ(ReadBytes("SCREEN.CLR"), earlier);
}

// Before any file grows back, each gives up what it took past its earlier
// size: a file the run made goes, one that grew is cut, a shorter one waits.
TEST_F(TextFileTest, MakingRoomCutsWhatGrewAndRemovesWhatWasMade) {
  WriteBytes("GREW.BBS", "old and a new header");
  WriteBytes("MADE.CLR", "a new header");
  WriteBytes("SHORTER.RIP", "new");
  // The earlier content is 4 bytes, so the file is cut to its own first 4, "old " with the space.
  // The mark that belongs in the fourth place is not written at this stage; only the length is
  // dealt with.
  TextFile::MakeRoom("GREW.BBS", std::string("old\x1A"));
  TextFile::MakeRoom("MADE.CLR", std::nullopt);
  // The earlier 18 bytes are more than the 3 there now, so there is nothing to give up and the
  // file is left alone.
  TextFile::MakeRoom("SHORTER.RIP", std::string("the earlier screen"));
  EXPECT_EQ(ReadBytes("GREW.BBS"), "old ");
  EXPECT_FALSE(fs::exists("MADE.CLR"));
  EXPECT_EQ(ReadBytes("SHORTER.RIP"), "new");
}

TEST_F(TextFileTest, PutBackLeavesWhatIsNoFileOfTheRunsAndSaysSo) {
  fs::create_symlink("/dev/null", "SCREEN.RIP");
  // With no earlier file the usual step would be to remove the name, but a link to a device is not
  // a file the run made, so it stays. The second call is refused with the system's own words,
  // since a device is not written.
  EXPECT_EQ(TextFile::PutBack("SCREEN.RIP", std::nullopt), "not the file this run made");
  EXPECT_EQ(TextFile::PutBack("SCREEN.RIP", std::string("old")), "No such device or address");
  EXPECT_TRUE(fs::is_symlink("SCREEN.RIP"));
}

// A name that leads to another file than the check read (a link put in the
// screen's place during the run) is given neither the screen's earlier
// bytes nor a cut: that file is left as it is, and the put-back says so.
TEST_F(TextFileTest, PutBackLeavesAFilePutInTheCheckedOnesPlace) {
  // Longer than the screen's "old", so that both a cut to 3 bytes and an overwrite through the
  // link would show.
  WriteBytes("elsewhere", "another file's bytes, longer than the screen");
  // Both checks must record in the handle's checked field which file they found, as the put-back
  // relies on it after either one.
  for (const bool appending : {true, false}) {
    WriteBytes("SCREEN.CLR", "old");
    TextFile::Assign(TestFile, "SCREEN.CLR");
    if (appending) {
      TextFile::CheckAppendable(TestFile);
    } else {
      TextFile::CheckCreatable(TestFile);
    }
    // The name stays the same but now leads to another file, so comparing names would notice
    // nothing; what the check recorded is needed to tell them apart.
    fs::remove("SCREEN.CLR");
    fs::create_symlink("elsewhere", "SCREEN.CLR");
    TextFile::MakeRoom("SCREEN.CLR", std::string("old"), TestFile.checked);
    EXPECT_EQ(TextFile::PutBack("SCREEN.CLR", std::string("old"), TestFile.checked),
              "not the file this run found there");
    EXPECT_EQ(ReadBytes("elsewhere"), "another file's bytes, longer than the screen");
    // Takes the link away before the next round, whose first write would otherwise go through it
    // into "elsewhere".
    fs::remove("SCREEN.CLR");
  }
}

// A umask that takes read or write from the owner would make a file the
// lines after the header could not open again.
TEST_F(TextFileTest, AFileMadeUnderAStrictUmaskKeepsItsOwnersReadAndWrite) {
  // This mask takes read from the owner and everything from the others: a plain create with 0666
  // would give 0200. The umask belongs to the whole process, so the saved one is set again before
  // the assertions, where a failure could leave the test early.
  const mode_t saved = ::umask(0477);
  TextFile::Assign(TestFile, "SCREEN.BBS");
  TextFile::Create(TestFile);
  TextFile::Close(TestFile);
  ::umask(saved);
  struct stat info {};
  ASSERT_EQ(::stat("SCREEN.BBS", &info), 0);
  // Keeps just the permission bits, without the file type. 0600 shows both halves: the owner has
  // read and write again, and the others still get nothing, as the mask asked.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
