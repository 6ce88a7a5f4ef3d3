// Names as a DOS board sees them: a file found in any case of a-z, two
// side by side refused, several names found with one read of the folder.
#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

struct DosNameCase {
  const char* name;
  std::vector<std::string> entries;  // files in the folder
  std::string found;                 // "" : two or more side by side
  std::string named;                 // the names the clash gives
};
void PrintTo(const DosNameCase& c, std::ostream* out) { *out << c.name; }

class FindsNames : public ::testing::TestWithParam<DosNameCase> {
 protected:
  ScratchFolder folder;
};

TEST_P(FindsNames, InAnyCaseAndRefusesTwoSideBySide) {
  const DosNameCase& c = GetParam();
  for (const std::string& entry : c.entries) WriteBytes(entry, entry);
  const DosNames::Found found = DosNames::Find("WELCOME2.BBS");
  if (c.found.empty()) {
    EXPECT_EQ(found.clash, c.named + ": names a DOS board takes for one file");
  } else {
    EXPECT_EQ(found.clash, "");
    EXPECT_EQ(found.name, c.found);
  }
  for (const std::string& entry : c.entries) EXPECT_EQ(ReadBytes(entry), entry) << "nothing is touched";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindsNames,
    ::testing::Values(DosNameCase{"None", {"WELCOME3.BBS", "WELCOME2.CLR"}, "WELCOME2.BBS", ""},
                      DosNameCase{"UpperCase", {"WELCOME2.BBS", "WELCOME2.CLR"}, "WELCOME2.BBS", ""},
                      DosNameCase{"LowerCase", {"welcome2.bbs"}, "welcome2.bbs", ""},
                      DosNameCase{"MixedCase", {"Welcome2.Bbs", "welcome2.clr"}, "Welcome2.Bbs", ""},
                      // Only a-z fold: a byte above 127 is a different name.
                      DosNameCase{"OnlyAsciiLettersFold", {"WELCOME2.BB\xD3"}, "WELCOME2.BBS", ""},
                      DosNameCase{"TwoSideBySide", {"welcome2.bbs", "WELCOME2.BBS"}, "", "WELCOME2.BBS and welcome2.bbs"},
                      DosNameCase{"ThreeSideBySide",
                                  {"welcome2.bbs", "WELCOME2.BBS", "Welcome2.bbs"},
                                  "",
                                  "WELCOME2.BBS, Welcome2.bbs and welcome2.bbs"}),
    [](const auto& info) { return std::string(info.param.name); });

// The three names of a screen in one read: each found or clashing on its
// own, in the order asked, in the folder their names give.
TEST(DosNamesTest, FindAllGivesEachNameItsOwnAnswer) {
  ScratchFolder folder;
  fs::create_directory("board");
  for (const char* entry : {"board/welcome2.bbs", "board/WELCOME2.RIP", "board/welcome2.rip", "WELCOME2.CLR"})
    WriteBytes(entry, "x");
  const std::vector<std::string> asked = {"board/WELCOME2.BBS", "board/WELCOME2.CLR", "board/WELCOME2.RIP"};
  const std::vector<DosNames::Found> found = DosNames::FindAll(asked);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].name, "board/welcome2.bbs");
  EXPECT_EQ(found[0].clash, "");
  EXPECT_EQ(found[1].name, "board/WELCOME2.CLR") << "the .CLR beside the folder is not in it";
  EXPECT_EQ(found[1].clash, "");
  EXPECT_EQ(found[2].clash, "board/WELCOME2.RIP and board/welcome2.rip: names a DOS board takes for one file");
  const DosNames::Found missing = DosNames::Find("no-such-folder/WELCOME2.BBS");
  EXPECT_EQ(missing.name, "no-such-folder/WELCOME2.BBS") << "the open judges what the folder cannot tell";
  EXPECT_EQ(missing.clash, "");
}

}  // namespace
