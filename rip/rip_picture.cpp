#include "rip/rip_picture.h"

#include <algorithm>
#include <string>

#include "rip/rip_command.h"
#include "rip/rip_palette.h"
#include "rip/rip_parser.h"
#include "rip/rip_scene.h"

namespace Rip {

namespace {

using RipScene::Scene;

// A command's letters as standard error can show them: "|1U", "|1<ESC>".
std::string Shown(std::string_view letters) {
  std::string shown = "|";
  for (unsigned char c : letters) {
    if (c == 0x1B) {
      shown += "<ESC>";
    } else if (c < 0x20 || c >= 0x7F) {
      static const char hex[] = "0123456789ABCDEF";
      shown += std::string("<") + hex[c >> 4] + hex[c & 15] + ">";
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

const RipCommand::Command* Find(std::string_view letters) {
  for (auto table : {RipLevel0Commands::Table(), RipLevel1Commands::Table()})
    for (const RipCommand::Command& command : table)
      if (command.letters == letters) return &command;
  return nullptr;
}

// The numeric parameters by their widths; the last may be cut short, as
// RIPscrip lets a final number have fewer digits.
bool Read(Scene& scene, const RipCommand::Command& command, std::string_view text, RipCommand::Arguments& out) {
  out.numbers.clear();
  for (std::size_t i = 0; i < command.widths.size(); ++i) {
    const auto width = static_cast<std::size_t>(command.widths[i] - '0');
    const bool last = i + 1 == command.widths.size();
    if (text.size() < width && !(last && !command.trailing && !text.empty())) {
      scene.Problem(Shown(command.letters) + " " + std::string(command.name) +
                    " cut off before its parameters end (not drawn)");
      return false;
    }
    const std::string_view digits = text.substr(0, std::min(width, text.size()));
    const std::optional<int> value = RipParser::MegaNum(digits);
    if (!value) {
      scene.Problem(Shown(command.letters) + " " + std::string(command.name) +
                    " with a parameter that is no MegaNum (not drawn)");
      return false;
    }
    out.numbers.push_back(*value);
    text.remove_prefix(digits.size());
  }
  out.rest = text;
  return true;
}

void Run(Scene& scene, const RipParser::Command& parsed) {
  const RipCommand::Command* command = Find(parsed.name);
  if (!command) {
    scene.Problem("unknown command " + Shown(parsed.name) + " (skipped)");
    return;
  }
  if (!command->run) {
    scene.Unsupported(Shown(command->letters) + " " + std::string(command->name));
    return;
  }
  RipCommand::Arguments arguments;
  if (Read(scene, *command, parsed.arguments, arguments)) command->run(scene, arguments);
}

// The bytes a terminal shows: up to the first SAUCE record art tools put
// at a file's end (an end-of-file byte, any comment block, the record),
// which describes the file and is no part of the picture. A file appended
// to after its record carries it inside; from there on nothing is drawn.
std::string_view WithoutSauce(std::string_view bytes) {
  const std::size_t record = bytes.find("\x1ASAUCE00");
  if (record == std::string_view::npos) return bytes;
  const std::size_t comments = bytes.find("\x1A" "COMNT");
  return bytes.substr(0, std::min(record, comments));
}

}  // namespace

Picture Draw(std::string_view fileBytes) { return Draw(fileBytes, nullptr); }

Picture Draw(std::string_view fileBytes, const AfterCommand& afterEach) {
  fileBytes = WithoutSauce(fileBytes);
  // Where the newest screen starts: the last reset of the windows, which
  // clears the screen, so that nothing drawn before it can show.
  std::size_t commands = 0, lastReset = 0;
  RipParser::Sink scan;
  scan.command = [&](const RipParser::Command& command) {
    if (command.name == "*") lastReset = commands;
    ++commands;
  };
  scan.text = [](std::string_view) {};
  scan.problem = [](std::string_view) {};
  RipParser::Parse(fileBytes, scan);

  Picture picture;
  Scene scene(picture);
  scene.palette = RipPalette::DefaultEntries;
  std::size_t index = 0;
  bool skipping = false;  // the file's budget spent: on to the newest screen
  RipParser::Sink sink;
  sink.command = [&](const RipParser::Command& command) {
    const std::size_t at = index++;
    if (command.name == "*") {
      scene.canvas.NewScreen();
      if (at == lastReset) skipping = false;
    }
    if (skipping) return;
    if (at < lastReset && scene.canvas.FileExhausted()) {
      scene.Problem("more drawing in the earlier screens than a file needs: they are skipped up to the newest");
      skipping = true;
      return;
    }
    if (scene.canvas.Exhausted()) {
      scene.Problem("more drawing than any screen needs: the rest of that screen is not drawn");
      return;
    }
    scene.canvas.Charge(1);  // every command is work, a one-pixel one too
    Run(scene, command);
    if (afterEach) afterEach(command.name, command.arguments, picture);
  };
  sink.text = [&](std::string_view text) {
    if (!skipping) scene.window.Feed(text);
  };
  sink.problem = [&scene](std::string_view problem) { scene.Problem(problem); };
  RipParser::Parse(fileBytes, sink);
  for (std::size_t i = 0; i < scene.palette.size(); ++i) picture.palette[i] = RipPalette::Master(scene.palette[i]);
  return picture;
}

}  // namespace Rip
