// Outside text in messages: whatever a name holds, what is printed has no
// raw control byte and reads back in a shell as the name itself.
#include "platform/shown_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

using namespace std::string_literals;

struct ShownCase {
  std::string text;
  std::string quoted;
  std::string name;
};

TEST(ShownText, QuotesAsTheShellReadsItBack) {
  const std::vector<ShownCase> cases = {
      {"WELCOME2.BBS", "'WELCOME2.BBS'", "WELCOME2.BBS"},
      {"/srv/bbs/display/WELCOME3.BBS", "'/srv/bbs/display/WELCOME3.BBS'", "/srv/bbs/display/WELCOME3.BBS"},
      {"Café", "'Café'", "Café"},
      {"", "''", "''"},
      {"my board", "'my board'", "'my board'"},
      {"it's", "'it'\\''s'", "'it'\\''s'"},
      {"$HOME", "'$HOME'", "'$HOME'"},
      {"a\x1b" "b", "'a'$'\\033''b'", "'a'$'\\033''b'"},
      {"\x1b]0;owned\a", "$'\\033'']0;owned'$'\\a'", "$'\\033'']0;owned'$'\\a'"},
      {"\x1b[6n", "$'\\033''[6n'", "$'\\033''[6n'"},
      {"tab\there\n", "'tab'$'\\t''here'$'\\n'", "'tab'$'\\t''here'$'\\n'"},
      {"\r\x7f", "$'\\r\\177'", "$'\\r\\177'"},
      {"c1\xC2\x9B" "31m", "'c1'$'\\302\\233''31m'", "'c1'$'\\302\\233''31m'"},  // CSI as one character
      {"caf\xE9", "'caf'$'\\351'", "'caf'$'\\351'"},                          // Latin-1, not UTF-8
      {"cut\xE2\x94", "'cut'$'\\342\\224'", "'cut'$'\\342\\224'"},
      {"abc\xE2\x80\xAE" "cba", "'abc'$'\\342\\200\\256''cba'", "'abc'$'\\342\\200\\256''cba'"},  // right-to-left
      {"\xEF\xBB\xBFsysop", "$'\\357\\273\\277''sysop'", "$'\\357\\273\\277''sysop'"},  // byte-order mark
      {"nul\0x"s, "'nul'$'\\000''x'", "'nul'$'\\000''x'"},
  };
  for (const ShownCase& c : cases) {
    EXPECT_EQ(ShownText::Quoted(c.text), c.quoted) << c.quoted;
    EXPECT_EQ(ShownText::Name(c.text), c.name) << c.quoted;
    // A field's text stands as it is unless something in it needs escaping.
    EXPECT_EQ(ShownText::Text(c.text), c.quoted.find("$'") == std::string::npos ? std::string(c.text) : c.quoted) << c.quoted;
    for (const std::string& shown : {ShownText::Quoted(c.text), ShownText::Name(c.text), ShownText::Text(c.text)})
      for (unsigned char byte : shown) EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << c.quoted;
  }
}

// bash reads each quoted form back as the very bytes it stands for.
TEST(ShownText, BashReadsTheQuotedFormBackAsTheText) {
  const std::vector<std::string> texts = {"plain", "it's", "a\x1b" "b'c", "\x01\x02 \xff\xfe", "\xC2\x9B" "x", "''"};
  ScratchFolder work;
  for (const std::string& text : texts) {
    WriteBytes("print.sh", "printf %s " + ShownText::Quoted(text) + "\n");
    FILE* pipe = ::popen("bash print.sh", "r");
    ASSERT_NE(pipe, nullptr);
    std::string back;
    for (int c; (c = std::fgetc(pipe)) != EOF;) back += static_cast<char>(c);
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(back, text) << ShownText::Quoted(text);
  }
}

}  // namespace
