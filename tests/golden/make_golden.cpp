// Writes the golden screen files from the expected-screen builder alone:
//   vantrel_make_golden tests/golden
// makes tests/golden/<set>/<BASE>.BBS, .CLR and .RIP for every answer set
// of tests/support/golden_screens.h. Run once when a set is added or the
// decoration or credit changes on purpose; the files are checked in, and
// the tests hold the program's bytes against them.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tests/support/golden_screens.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vantrel_make_golden FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  for (const Golden::Set& set : Golden::Sets()) {
    std::filesystem::create_directories(folder / set.name);
    for (const Expected::Form& form : Expected::Forms) {
      const std::filesystem::path path = folder / set.name / (set.BaseName() + form.extension);
      const std::string bytes = set.File(form);
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out.flush()) {
        std::cerr << "vantrel_make_golden: cannot write " << path << "\n";
        return 1;
      }
      std::cout << path.string() << ": " << bytes.size() << " bytes\n";
    }
  }
  // A glyph of a set that the code page lacks was reported above.
  return ::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed() ? 1 : 0;
}
