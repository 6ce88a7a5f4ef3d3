// What is measured for one program, and how the bench is run.
#pragma once

#include "bench/bench_session.h"

#ifndef VANTREL_BINARY
#define VANTREL_BINARY ""
#endif
#ifndef PEER_BINARY
#define PEER_BINARY ""
#endif
#ifndef LAUNCH_BINARY
#define LAUNCH_BINARY ""
#endif

namespace Bench {

// ---------------------------------------------------------------------------
// What is measured for one program.

struct Figures {
  std::string name;
  std::vector<double> escapeQuestionMs, escapeEditorMs, csiMs, ss3Ms, charMs, charBytes;
  std::vector<double> paintBytes, paintMs;
  std::vector<double> cpuMs, wallMs, rssKiB, runBytes;
  std::vector<double> paintWrites, charWrites, csiWrites, ss3Writes;
  // Before the first key, what the terminal's answers to the queries call for.
  std::vector<double> answerWrites;
  // The screen editor: a typed character's reply, and opening and saving a
  // 15-line screen against a plain copy of its three files.
  std::vector<double> editCharMs, editCharBytes, editCharWrites, openMs, saveMs, copyMs;
  // The status bar's figures, sent once the keys stop.
  std::vector<double> editStatusBytes, editStatusWrites;
  int splitCsiOne = 0, splitCsiRuns = 0, splitSs3One = 0, splitSs3Runs = 0;
  std::vector<double> protocolEscapeMs;
  // Over a link that brings what the terminal sends 100 ms late.
  std::vector<double> slowEscapeMs;
  int slowSplitOne = 0, slowSplitRuns = 0;
  std::vector<double> exitBytes, exitBoundBytes;
  // Modified keys in the line editor, sent whole and split: [key][split].
  int modifiedOne[3][2] = {}, modifiedRuns[3][2] = {};
  int wholeRunsEndedByThemselves = 0, wholeRuns = 0;
  bool tracedWrites = false;
  std::optional<Picture> paintPicture;
  std::map<std::string, int> problems;  // what went wrong, and how often

  void Problem(const std::string& what) { ++problems[what]; }
};

struct Options {
  std::string program = VANTREL_BINARY;
  std::string peer = PEER_BINARY;
  std::string launcher = LAUNCH_BINARY;
  std::string strace;
  int runs = 20;
  int straceRuns = 3;
};

using e2e::Escape;
const std::string ArrowCsi = "\x1b[D";
const std::string ArrowSs3 = "\x1bOD";


}  // namespace Bench
