// The one whole-file read: only a regular file, never waiting on a named
// pipe or reading a device, and never more than the caller's limit, which
// is looked at before a byte is read.
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/scratch_folder.h"

namespace {

constexpr std::size_t Limit = 100;

struct WholeCase {
  const char* name;
  std::function<void()> make;  // makes "FILE" in the scratch folder
  WholeFile::Refusal refusal;
  std::string bytes;  // when read
};

void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }

// A file this size on disk without its bytes written: the size is what
// counts, and a sparse file costs the test nothing.
void Sized(off_t size) {
  WriteBytes("FILE", "");
  ASSERT_EQ(::truncate("FILE", size), 0);
}

const WholeCase WholeCases[] = {
    {"ARegularFileWhole", [] { WriteBytes("FILE", "\x02\x03" "text\r\n\x1a"); }, WholeFile::Refusal::None,
     "\x02\x03" "text\r\n\x1a"},
    {"AnEmptyFile", [] { WriteBytes("FILE", ""); }, WholeFile::Refusal::None, ""},
    {"AFileOfTheLimit", [] { WriteBytes("FILE", std::string(Limit, 'x')); }, WholeFile::Refusal::None,
     std::string(Limit, 'x')},
    {"AFileOneBytePastTheLimit", [] { Sized(Limit + 1); }, WholeFile::Refusal::TooLarge, ""},
    {"AFileFarPastTheLimit", [] { Sized(off_t{1} << 40); }, WholeFile::Refusal::TooLarge, ""},
    {"AFolder", [] { std::filesystem::create_directory("FILE"); }, WholeFile::Refusal::Folder, ""},
    {"ANamedPipeNobodyWrites", [] { ASSERT_EQ(::mkfifo("FILE", 0600), 0); }, WholeFile::Refusal::NotRegular, ""},
    {"ALinkToADeviceThatNeverEnds", [] { std::filesystem::create_symlink("/dev/zero", "FILE"); },
     WholeFile::Refusal::NotRegular, ""},
    {"AMissingFile", [] {}, WholeFile::Refusal::System, ""},
};

class ReadWhole : public ::testing::TestWithParam<WholeCase> {};

TEST_P(ReadWhole, TakesOnlyARegularFileUpToItsLimit) {
  ScratchFolder folder;
  GetParam().make();
  // A named pipe or a device that were waited on or read would hold the
  // test here until its time runs out.
  const WholeFile::Reading reading = WholeFile::ReadWhole("FILE", Limit);
  EXPECT_EQ(reading.refusal, GetParam().refusal);
  EXPECT_EQ(reading.bytes, GetParam().bytes);
  if (reading.refusal == WholeFile::Refusal::System) {
    EXPECT_EQ(reading.error, ENOENT);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ReadWhole, ::testing::ValuesIn(WholeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
