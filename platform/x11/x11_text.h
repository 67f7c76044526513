// Fonts and colours for the menu and the message boxes. Loaded only when one
// of them first opens: a fly that nobody right-clicks never loads a font.
#pragma once

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <string_view>

namespace wingabout::x11 {

class X11Text {
 public:
  X11Text(Display* display, int screen);
  ~X11Text();
  X11Text(const X11Text&) = delete;
  X11Text& operator=(const X11Text&) = delete;

  XftFont* Regular() const { return regular_; }
  XftFont* Bold() const { return bold_; }
  // Width in pixels of UTF-8 text.
  int Width(XftFont* font, std::string_view text) const;
  // Height of one line of the regular font.
  int LineHeight() const { return regular_->ascent + regular_->descent; }
  // Draws UTF-8 text with its baseline at y.
  void Draw(XftDraw* draw, const XftColor& colour, XftFont* font, int x, int y, std::string_view text) const;

  // Colours on the screen's default visual.
  XftColor Face, Shadow, Highlight, HighlightText, Ink, GreyInk, Error;

 private:
  XftColor Alloc(unsigned short r, unsigned short g, unsigned short b);
  Display* display_;
  int screen_;
  XftFont* regular_ = nullptr;
  XftFont* bold_ = nullptr;
};

}  // namespace wingabout::x11
