// The faces of the popup menu and the message boxes, painted once for every
// shell that draws them itself (X11, Wayland) through the few steps a
// Painter offers: each shell paints with its own means (Xlib and Xft, or a
// Canvas of shm pixels and FreeType), in the same colours at the same places.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/draw/layout.h"

namespace wingabout::draw {

// The colours the menu and the boxes are drawn in, all opaque.
enum class Colour { Face, Shadow, Highlight, HighlightText, Ink, GreyInk, Error };
inline constexpr int kColours = 7;

struct Rgb {
  std::uint8_t R, G, B;
};
Rgb RgbOf(Colour colour);

struct Point {
  int X, Y;
};

// How a thick line ends and where two meet: flat and mitred (the check
// mark), or rounded (the error glyph's cross).
enum class LineEnds { Flat, Round };

// What a face needs of a shell's drawing; pixels, with (0, 0) at the top
// left of the menu or box.
class Painter {
 public:
  virtual ~Painter() = default;
  virtual void Fill(int x, int y, int width, int height, Colour colour) = 0;
  // A one-pixel outline just inside the rectangle.
  virtual void Frame(int x, int y, int width, int height, Colour colour) = 0;
  // Joined lines through the points, `thickness` pixels wide.
  virtual void Lines(std::span<const Point> points, int thickness, LineEnds ends, Colour colour) = 0;
  // A filled disc inside the square at (x, y).
  virtual void Disc(int x, int y, int diameter, Colour colour) = 0;
  // The metrics of the face the text is drawn in, regular or bold.
  virtual FontMetrics Metrics(bool bold) const = 0;
  virtual int TextWidth(bool bold, std::string_view text) = 0;
  // A line of UTF-8 text with its baseline at `baseline`.
  virtual void Text(bool bold, int x, int baseline, std::string_view text, Colour colour) = 0;
};

// The menu on its face colour inside its border: separators as lines, the
// highlighted row (-1: none) in the highlight colour, disabled items in grey,
// the default one in bold, a check mark drawn with lines (no font needs to
// carry the glyph) before a checked one.
void PaintMenu(Painter& painter, const MenuLayout& layout, const MenuRows& rows, int highlighted);

// The box: the error glyph (a red disc with a white cross) where it has one,
// its lines of text, and the OK button, outlined in the highlight colour
// while it is held down.
void PaintMessageBox(Painter& painter, const MessageFace& face, bool pressed);

}  // namespace wingabout::draw
