#include "platform/x11/x11_text.h"
#include "platform/draw/font_libraries.h"
#include "platform/posix/symbols.h"
#include "platform/x11/x11_monitors.h"

#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace wingabout::x11 {

// The few libXft entry points the menu and the message boxes use.
struct X11Text::Api {
  decltype(&XftFontOpenName) FontOpenName = nullptr;
  decltype(&XftFontClose) FontClose = nullptr;
  decltype(&XftColorAllocValue) ColorAllocValue = nullptr;
  decltype(&XftColorFree) ColorFree = nullptr;
  decltype(&XftTextExtentsUtf8) TextExtentsUtf8 = nullptr;
  decltype(&XftDrawStringUtf8) DrawStringUtf8 = nullptr;
  decltype(&XftDrawCreate) DrawCreate = nullptr;
  decltype(&XftDrawDestroy) DrawDestroy = nullptr;
};

// Loads libXft once; it stays loaded for the life of the process.
const X11Text::Api* X11Text::LoadXft(std::string& error) {
  return draw::LoadOnce<Api>(error, [](Api& api, std::string& failure) {
    void* lib = draw::OpenLibrary("libXft.so.2", failure);
    if (!lib) return;
    const auto get = [&](auto& fn, const char* name) { posix::BindSymbol(lib, fn, name, failure); };
    get(api.FontOpenName, "XftFontOpenName");
    get(api.FontClose, "XftFontClose");
    get(api.ColorAllocValue, "XftColorAllocValue");
    get(api.ColorFree, "XftColorFree");
    get(api.TextExtentsUtf8, "XftTextExtentsUtf8");
    get(api.DrawStringUtf8, "XftDrawStringUtf8");
    get(api.DrawCreate, "XftDrawCreate");
    get(api.DrawDestroy, "XftDrawDestroy");
  });
}

// libXft and the fonts; nullptr with the reason when either cannot be had.
std::unique_ptr<X11Text> X11Text::Open(Display* display, int screen, double dpi, std::string& error) {
  const Api* api = LoadXft(error);
  if (!api) return nullptr;
  std::unique_ptr<X11Text> text(new X11Text(display, screen, dpi, *api));
  if (!text->regular_) {
    error = "no font could be opened";
    return nullptr;
  }
  return text;
}

// Opens the two faces of the menu's font; falls back to whatever fontconfig has.
X11Text::X11Text(Display* display, int screen, double dpi, const Api& api)
    : display_(display), screen_(screen), xft_(api) {
  // NOTE: Xft reads Xft.dpi once per connection; a DPI set later (xrdb, a
  // settings daemon) reaches the fonts only when named in the pattern.
  const std::string size = dpi > 0 ? ":dpi=" + std::to_string(dpi) : std::string();
  regular_ = xft_.FontOpenName(display_, screen_, ("sans-serif:size=10" + size).c_str());
  bold_ = xft_.FontOpenName(display_, screen_, ("sans-serif:size=10:weight=bold" + size).c_str());
  if (!regular_) regular_ = xft_.FontOpenName(display_, screen_, "fixed");
  if (!bold_) bold_ = regular_;
  for (int i = 0; i < draw::kColours; ++i) {
    const draw::Rgb rgb = draw::RgbOf(static_cast<draw::Colour>(i));
    XRenderColor rc{static_cast<unsigned short>(rgb.R * 257), static_cast<unsigned short>(rgb.G * 257),
                    static_cast<unsigned short>(rgb.B * 257), 0xffff};
    xft_.ColorAllocValue(display_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_), &rc,
                         &colours_[i]);
  }
}

// Frees the colours and closes the fonts (the bold one may be the regular).
X11Text::~X11Text() {
  Visual* visual = DefaultVisual(display_, screen_);
  Colormap colormap = DefaultColormap(display_, screen_);
  for (XftColor& c : colours_) xft_.ColorFree(display_, visual, colormap, &c);
  if (bold_ && bold_ != regular_) xft_.FontClose(display_, bold_);
  if (regular_) xft_.FontClose(display_, regular_);
}

// The pen's advance over the text.
int X11Text::Width(XftFont* font, std::string_view text) const {
  XGlyphInfo info{};
  xft_.TextExtentsUtf8(display_, font, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()),
                       &info);
  return info.xOff;
}

// A drawable for Xft on the default visual and colormap.
XftDraw* X11Text::CreateDraw(Window window) const {
  return xft_.DrawCreate(display_, window, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_));
}

// Frees a drawable; nullptr is ignored.
void X11Text::DestroyDraw(XftDraw* draw) const {
  if (draw) xft_.DrawDestroy(draw);
}

// One run of UTF-8 text in one colour and font.
void X11Text::Draw(XftDraw* draw, const XftColor& colour, XftFont* font, int x, int y, std::string_view text) const {
  xft_.DrawStringUtf8(draw, &colour, font, x, y, reinterpret_cast<const FcChar8*>(text.data()),
                      static_cast<int>(text.size()));
}

// By the unshifted keysym, as on every layout.
draw::DialogKey DialogKeyOf(XKeyEvent& press) {
  switch (XLookupKeysym(&press, 0)) {
    case XK_Escape: return draw::DialogKey::Escape;
    case XK_Up: return draw::DialogKey::Up;
    case XK_Down: return draw::DialogKey::Down;
    case XK_Return:
    case XK_KP_Enter:
    case XK_space: return draw::DialogKey::Enter;
    default: return draw::DialogKey::Other;
  }
}

X11Painter::X11Painter(const X11Text& text, Window window, XftDraw* draw)
    : text_(text), d_(text.display()), window_(window), draw_(draw), gc_(DefaultGC(d_, text.screen())) {}

void X11Painter::Pen(draw::Colour colour) { XSetForeground(d_, gc_, text_.Colour(colour).pixel); }

void X11Painter::Fill(int x, int y, int width, int height, draw::Colour colour) {
  Pen(colour);
  XFillRectangle(d_, window_, gc_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

// NOTE: X outlines a rectangle one pixel beyond the size it is given.
void X11Painter::Frame(int x, int y, int width, int height, draw::Colour colour) {
  Pen(colour);
  XDrawRectangle(d_, window_, gc_, x, y, static_cast<unsigned>(width - 1), static_cast<unsigned>(height - 1));
}

// The GC goes back to thin lines after, as every other drawing expects it.
void X11Painter::Lines(std::span<const draw::Point> points, int thickness, draw::LineEnds ends,
                       draw::Colour colour) {
  Pen(colour);
  const bool round = ends == draw::LineEnds::Round;
  XSetLineAttributes(d_, gc_, static_cast<unsigned>(thickness), LineSolid, round ? CapRound : CapButt,
                     round ? JoinRound : JoinMiter);
  // The faces draw three points at the most; none goes to the heap.
  std::array<XPoint, 8> xpoints{};
  const std::size_t n = std::min(points.size(), xpoints.size());
  for (std::size_t i = 0; i < n; ++i) xpoints[i] = {static_cast<short>(points[i].X), static_cast<short>(points[i].Y)};
  XDrawLines(d_, window_, gc_, xpoints.data(), static_cast<int>(n), CoordModeOrigin);
  XSetLineAttributes(d_, gc_, 0, LineSolid, CapButt, JoinMiter);
}

void X11Painter::Disc(int x, int y, int diameter, draw::Colour colour) {
  Pen(colour);
  XFillArc(d_, window_, gc_, x, y, static_cast<unsigned>(diameter), static_cast<unsigned>(diameter), 0, 360 * 64);
}

draw::FontMetrics X11Painter::Metrics(bool bold) const { return {Font(bold)->ascent, Font(bold)->descent}; }

int X11Painter::TextWidth(bool bold, std::string_view text) { return text_.Width(Font(bold), text); }

void X11Painter::Text(bool bold, int x, int baseline, std::string_view text, draw::Colour colour) {
  text_.Draw(draw_, text_.Colour(colour), Font(bold), x, baseline, text);
}

// Opens the fonts when there are none, or when the DPI changed and no menu
// or box holds the old ones.
X11Text* TextCache::Get() {
  // A new DPI gets fonts of its size, unless a menu or box still uses the old.
  if (text_ && dpi_ != screens_.Dpi() && users_ == 0) text_.reset();
  if (!text_ && !failed_) {
    std::string error;
    dpi_ = screens_.Dpi();
    text_ = X11Text::Open(connection_.display(), connection_.screen(), dpi_.value_or(0.0), error);
    if (!text_) {
      failed_ = true;
      std::fprintf(stderr, "wingabout: no menu or message boxes: %s\n", error.c_str());
    }
  }
  return text_.get();
}

}  // namespace wingabout::x11
