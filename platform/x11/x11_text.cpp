#include "platform/x11/x11_text.h"

#include <X11/Xft/Xft.h>

#include <string>

namespace wingabout::x11 {

// Opens the two faces of the menu's font; falls back to whatever fontconfig has.
X11Text::X11Text(Display* display, int screen) : display_(display), screen_(screen) {
  regular_ = XftFontOpenName(display_, screen_, "sans-serif:size=10");
  bold_ = XftFontOpenName(display_, screen_, "sans-serif:size=10:weight=bold");
  if (!regular_) regular_ = XftFontOpenName(display_, screen_, "fixed");
  if (!bold_) bold_ = regular_;
  Face = Alloc(0xf0, 0xf0, 0xf0);
  Shadow = Alloc(0x80, 0x80, 0x80);
  Highlight = Alloc(0x30, 0x70, 0xc0);
  HighlightText = Alloc(0xff, 0xff, 0xff);
  Ink = Alloc(0x10, 0x10, 0x10);
  GreyInk = Alloc(0x90, 0x90, 0x90);
  Error = Alloc(0xd0, 0x20, 0x20);
}

X11Text::~X11Text() {
  Visual* visual = DefaultVisual(display_, screen_);
  Colormap colormap = DefaultColormap(display_, screen_);
  for (XftColor* c : {&Face, &Shadow, &Highlight, &HighlightText, &Ink, &GreyInk, &Error})
    XftColorFree(display_, visual, colormap, c);
  if (bold_ && bold_ != regular_) XftFontClose(display_, bold_);
  if (regular_) XftFontClose(display_, regular_);
}

// One colour from 8-bit components.
XftColor X11Text::Alloc(unsigned short r, unsigned short g, unsigned short b) {
  XRenderColor rc{static_cast<unsigned short>(r * 257), static_cast<unsigned short>(g * 257),
                  static_cast<unsigned short>(b * 257), 0xffff};
  XftColor c{};
  XftColorAllocValue(display_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_), &rc, &c);
  return c;
}

int X11Text::Width(XftFont* font, std::string_view text) const {
  XGlyphInfo info{};
  XftTextExtentsUtf8(display_, font, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()),
                     &info);
  return info.xOff;
}

void X11Text::Draw(XftDraw* draw, const XftColor& colour, XftFont* font, int x, int y, std::string_view text) const {
  XftDrawStringUtf8(draw, &colour, font, x, y, reinterpret_cast<const FcChar8*>(text.data()),
                    static_cast<int>(text.size()));
}

}  // namespace wingabout::x11
