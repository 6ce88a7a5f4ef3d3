// Code page 437 bytes of every glyph the painted screen, the questions, the
// editor and the screen files draw, by name: in one place, on the code
// page's own layer, so that no caller spells a box corner as a bare number.
#pragma once

namespace Glyph {

inline constexpr char Vertical = '\xB3';           // │
inline constexpr char VerticalAndLeft = '\xB4';    // ┤
inline constexpr char DownAndLeft = '\xBF';        // ┐
inline constexpr char UpAndRight = '\xC0';         // └
inline constexpr char VerticalAndRight = '\xC3';   // ├
inline constexpr char Horizontal = '\xC4';         // ─
inline constexpr char UpAndLeft = '\xD9';          // ┘
inline constexpr char DownAndRight = '\xDA';       // ┌
inline constexpr char FullBlock = '\xDB';          // █
inline constexpr char UpperHalfBlock = '\xDF';     // ▀
inline constexpr char MediumShade = '\xB1';        // ▒
inline constexpr char BlackSquare = '\xFE';        // ■
inline constexpr char IdenticalTo = '\xF0';        // ≡
inline constexpr char RightDoubleAngle = '\xAF';   // »
inline constexpr char LeftDoubleAngle = '\xAE';    // «

}  // namespace Glyph
