// The bash completion shipped with the program, run in bash against the
// built binary: the options its --help lists, the values of the options
// that take a few, folders for -C, and screen files after --show.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"

namespace e2e {
namespace {

// Worked out from this source file's own path, two folders up from tests/e2e. lexically_normal
// only folds the ".." parts and does not make the path absolute, so __FILE__ must be absolute for
// bash to find the script from the scratch folder.
const std::string CompletionFile =
    (std::filesystem::path(__FILE__).parent_path() / "../../packaging/bash-completion/vantrel").lexically_normal();

struct CompletionCase {
  std::vector<std::string> words;  // after the program, as bash splits them ("=" a word of its own)
  std::string offered;             // COMPREPLY, sorted, one a line
};

// A word in bash's single quotes.
std::string InQuotes(const std::string& word) {
  // Nothing can be escaped inside single quotes, so a quote in the word closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

TEST(BashCompletion, OffersOptionsValuesFoldersAndScreenFiles) {
  ScratchDirectory work;
  for (const char* name : {"WELCOME2.BBS", "welcome3.clr", "SFNWSLTR.RIP", "notes.txt"}) WriteFileBytes(work / name, "");
  ASSERT_EQ(::mkdir((work / "display").c_str(), 0755), 0);
  WriteFileBytes(work / "display/WELCOME9.CLR", "");
  const std::vector<CompletionCase> cases = {
      {{"--s"}, "--screen=\n--show\n--sysop=\n"},
      {{"--col"}, "--color=\n--colour=\n"},
      {{"--w"}, "--wrap\n"},
      {{"--t"}, "--text=\n--translit\n--true-year\n"},
      {{"--mode", "=", ""}, "append\noverwrite\nreplace\n"},
      {{"--encoding", "=", ""}, "cp437\nutf-8\n"},
      {{"--edit", "=", "W"}, "WELCOME2\nWELCOME3\nWELCOME4\nWELCOME5\nWELCOME6\nWELCOME7\nWELCOME8\nWELCOME9\n"},
      {{"-"}, "--batch\n--bbs-name=\n--clear\n--color=\n--colour=\n--directory=\n--edit=\n--encoding=\n--help\n--list\n"
              "--mode=\n--no-clear\n--output=\n--render\n--screen=\n--show\n--sysop=\n--text=\n--translit\n--true-year\n"
              "--verbose\n--version\n--wrap\n-C\n-V\n-h\n-o\n"},
      {{"--screen", "="}, "2\n3\n4\n5\n6\n7\n8\n9\nN\n"},
      {{"--screen", "=", "N"}, "N\n"},
      {{"--batch", "--screen", ""}, "2\n3\n4\n5\n6\n7\n8\n9\nN\n"},
      {{"--screen=9"}, "--screen=9\n"},
      {{"--edit", "=", ""}, "2\n3\n4\n5\n6\n7\n8\n9\nN\n"},
      {{"--text=N"}, "--text=N\n"},
      {{"--color", "=", ""}, "0\n1\n2\n3\n4\n5\n"},
      {{"--mode", "=", "o"}, "overwrite\n"},
      {{"-C", ""}, "display\n"},
      {{"--directory", "=", "d"}, "display\n"},
      {{"--sysop", ""}, ""},
      {{"--show", ""}, "SFNWSLTR.RIP\nWELCOME2.BBS\ndisplay\nwelcome3.clr\n"},
      {{"--show", "WELCOME2.BBS", "w"}, "welcome3.clr\n"},
      {{"-C", "display", "--show", ""}, "WELCOME9.CLR\n"},
      {{"--render", "S"}, "SFNWSLTR.RIP\n"},
      {{"--render", "SFNWSLTR.RIP", "-o", "n"}, "notes.txt\n"},
      {{"--directory", "=", "display", "--show", "W"}, "WELCOME9.CLR\n"},
      {{"--show", "-"}, "--batch\n--bbs-name=\n--clear\n--color=\n--colour=\n--directory=\n--edit=\n--encoding=\n--help\n--list\n"
              "--mode=\n--no-clear\n--output=\n--render\n--screen=\n--show\n--sysop=\n--text=\n--translit\n--true-year\n"
              "--verbose\n--version\n--wrap\n-C\n-V\n-h\n-o\n"},
  };
  for (const CompletionCase& c : cases) {
    std::string words = InQuotes(VANTREL_BINARY);
    for (const std::string& word : c.words) words += " " + InQuotes(word);
    WriteFileBytes(work / "complete.sh", "source " + InQuotes(CompletionFile) + "\nCOMP_WORDS=(" + words +
                                             ")\nCOMP_CWORD=" + std::to_string(c.words.size()) +
                                             "\n_vantrel\nprintf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort | grep .\n");
    const DetachedRun run = RunWithoutTerminal({"bash", "complete.sh"}, work.Path());
    ASSERT_TRUE(run.status.has_value());
    EXPECT_EQ(run.standardError, "") << c.words.front();
    EXPECT_EQ(run.standardOutput, c.offered) << words;
  }
}

}  // namespace
}  // namespace e2e
