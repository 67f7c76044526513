#include "platform/x11/x11_text.h"
#include "platform/posix/symbols.h"
#include "platform/x11/x11_monitors.h"

#include <X11/Xft/Xft.h>
#include <dlfcn.h>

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

// Loads libXft once; it stays loaded for the life of the process (fontconfig
// keeps state that an unload would pull from under it).
const X11Text::Api* X11Text::LoadXft(std::string& error) {
  static X11Text::Api api;
  static bool tried = false;
  static std::string failure;
  if (tried) {
    error = failure;
    return failure.empty() ? &api : nullptr;
  }
  tried = true;
  void* lib = dlopen("libXft.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    failure = why ? why : "libXft.so.2 could not be loaded";
    error = failure;
    return nullptr;
  }
  const auto get = [&](auto& fn, const char* name) { posix::BindSymbol(lib, fn, name, failure); };
  get(api.FontOpenName, "XftFontOpenName");
  get(api.FontClose, "XftFontClose");
  get(api.ColorAllocValue, "XftColorAllocValue");
  get(api.ColorFree, "XftColorFree");
  get(api.TextExtentsUtf8, "XftTextExtentsUtf8");
  get(api.DrawStringUtf8, "XftDrawStringUtf8");
  get(api.DrawCreate, "XftDrawCreate");
  get(api.DrawDestroy, "XftDrawDestroy");
  error = failure;
  return failure.empty() ? &api : nullptr;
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
  Face = Alloc(0xf0, 0xf0, 0xf0);
  Shadow = Alloc(0x80, 0x80, 0x80);
  Highlight = Alloc(0x30, 0x70, 0xc0);
  HighlightText = Alloc(0xff, 0xff, 0xff);
  Ink = Alloc(0x10, 0x10, 0x10);
  GreyInk = Alloc(0x90, 0x90, 0x90);
  Error = Alloc(0xd0, 0x20, 0x20);
}

// Frees the colours and closes the fonts (the bold one may be the regular).
X11Text::~X11Text() {
  Visual* visual = DefaultVisual(display_, screen_);
  Colormap colormap = DefaultColormap(display_, screen_);
  for (XftColor* c : {&Face, &Shadow, &Highlight, &HighlightText, &Ink, &GreyInk, &Error})
    xft_.ColorFree(display_, visual, colormap, c);
  if (bold_ && bold_ != regular_) xft_.FontClose(display_, bold_);
  if (regular_) xft_.FontClose(display_, regular_);
}

// One colour from 8-bit components.
XftColor X11Text::Alloc(unsigned short r, unsigned short g, unsigned short b) {
  XRenderColor rc{static_cast<unsigned short>(r * 257), static_cast<unsigned short>(g * 257),
                  static_cast<unsigned short>(b * 257), 0xffff};
  XftColor c{};
  xft_.ColorAllocValue(display_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_), &rc, &c);
  return c;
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
