// The key codes the console hands out, by name: the DOS character codes of
// the keys that send one, and the scan codes of the enhanced PC keyboard
// that an extended key (0, then the scan code) carries, the modified ones
// included. The key decoder's tables, the editor, the questions and the
// batch script all name keys from here.
#pragma once

namespace DosKeys {

// Character codes.
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int CtrlEnter = 10;  // LF, where Enter is CR
inline constexpr int Enter = 13;
inline constexpr int Escape = 27;
inline constexpr int CtrlBackspace = 127;
// Ctrl with a letter: the letter's place in the alphabet, 1 for A.
constexpr int Ctrl(char letter) { return letter - 'A' + 1; }

// Scan codes, read after a 0.
namespace Scan {
inline constexpr int AltEscape = 1, CtrlAt = 3, AltBackspace = 14, BackTab = 15, AltEnter = 28;

// Alt with a letter: the key's place on the PC keyboard.
inline constexpr int AltQ = 16, AltW = 17, AltE = 18, AltR = 19, AltT = 20, AltY = 21, AltU = 22, AltI = 23,
                     AltO = 24, AltP = 25;
inline constexpr int AltA = 30, AltS = 31, AltD = 32, AltF = 33, AltG = 34, AltH = 35, AltJ = 36, AltK = 37,
                     AltL = 38;
inline constexpr int AltZ = 44, AltX = 45, AltC = 46, AltV = 47, AltB = 48, AltN = 49, AltM = 50;
// Alt with the other character keys.
inline constexpr int AltLeftBracket = 26, AltRightBracket = 27, AltSemicolon = 39, AltQuote = 40,
                     AltBackquote = 41, AltBackslash = 43, AltComma = 51, AltPeriod = 52, AltSlash = 53;
inline constexpr int Alt1 = 120, Alt2 = 121, Alt3 = 122, Alt4 = 123, Alt5 = 124, Alt6 = 125, Alt7 = 126,
                     Alt8 = 127, Alt9 = 128, Alt0 = 129, AltMinus = 130, AltEquals = 131;

inline constexpr int F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
inline constexpr int F11 = 133, F12 = 134;
inline constexpr int ShiftF1 = 84, ShiftF2 = 85, ShiftF3 = 86, ShiftF4 = 87, ShiftF5 = 88, ShiftF6 = 89,
                     ShiftF7 = 90, ShiftF8 = 91, ShiftF9 = 92, ShiftF10 = 93, ShiftF11 = 135, ShiftF12 = 136;
inline constexpr int CtrlF1 = 94, CtrlF2 = 95, CtrlF3 = 96, CtrlF4 = 97, CtrlF5 = 98, CtrlF6 = 99, CtrlF7 = 100,
                     CtrlF8 = 101, CtrlF9 = 102, CtrlF10 = 103, CtrlF11 = 137, CtrlF12 = 138;
inline constexpr int AltF1 = 104, AltF2 = 105, AltF3 = 106, AltF4 = 107, AltF5 = 108, AltF6 = 109, AltF7 = 110,
                     AltF8 = 111, AltF9 = 112, AltF10 = 113, AltF11 = 139, AltF12 = 140;

inline constexpr int Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PageDown = 81,
                     Insert = 82, Delete = 83;
inline constexpr int CtrlHome = 119, CtrlUp = 141, CtrlPageUp = 132, CtrlLeft = 115, CtrlRight = 116,
                     CtrlEnd = 117, CtrlDown = 145, CtrlPageDown = 118, CtrlInsert = 146, CtrlDelete = 147;
inline constexpr int AltHome = 151, AltUp = 152, AltPageUp = 153, AltLeft = 155, AltRight = 157, AltEnd = 159,
                     AltDown = 160, AltPageDown = 161, AltInsert = 162, AltDelete = 163;
inline constexpr int CtrlTab = 148, AltTab = 165;

// The keypad's own keys with Ctrl or Alt, where the terminal tells the
// keypad apart from the main keys.
inline constexpr int AltKeypadStar = 55, AltKeypadMinus = 74, AltKeypadPlus = 78, AltKeypadSlash = 164,
                     AltKeypadEnter = 166;
inline constexpr int CtrlKeypadMinus = 142, CtrlKeypad5 = 143, CtrlKeypadPlus = 144, CtrlKeypadSlash = 149,
                     CtrlKeypadStar = 150;
}  // namespace Scan

}  // namespace DosKeys
