// Fonts and colours for the menu and the message boxes. Loaded only when one
// of them first opens: a fly that nobody right-clicks never loads a font, nor
// even the font libraries (libXft and through it fontconfig and freetype,
// some 0.6 MB of resident size), which come in with dlopen at that moment.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/draw/interaction.h"
#include "platform/draw/paint.h"
#include "platform/x11/x11_connection.h"

#include <X11/Xft/Xft.h>

namespace wingabout::x11 {

class X11Text {
 public:
  // The fonts and colours; nullptr with the reason in `error` when libXft
  // cannot be loaded. `dpi` sizes the fonts (0: Xft's own default).
  static std::unique_ptr<X11Text> Open(Display* display, int screen, double dpi, std::string& error);
  ~X11Text();
  X11Text(const X11Text&) = delete;
  X11Text& operator=(const X11Text&) = delete;

  XftFont* Regular() const { return regular_; }
  XftFont* Bold() const { return bold_; }
  // Width in pixels of UTF-8 text.
  int Width(XftFont* font, std::string_view text) const;
  // Height of one line of the regular font.
  int LineHeight() const { return regular_->ascent + regular_->descent; }
  // Something to draw text on a window of the screen's default visual.
  XftDraw* CreateDraw(Window window) const;
  void DestroyDraw(XftDraw* draw) const;
  // Draws UTF-8 text with its baseline at y.
  void Draw(XftDraw* draw, const XftColor& colour, XftFont* font, int x, int y, std::string_view text) const;

  // A colour of the menu and the boxes on the screen's default visual.
  const XftColor& Colour(draw::Colour colour) const { return colours_[static_cast<std::size_t>(colour)]; }
  Display* display() const { return display_; }
  int screen() const { return screen_; }

 private:
  struct Api;
  static const Api* LoadXft(std::string& error);
  X11Text(Display* display, int screen, double dpi, const Api& api);
  Display* display_;
  int screen_;
  const Api& xft_;
  XftFont* regular_ = nullptr;
  XftFont* bold_ = nullptr;
  XftColor colours_[draw::kColours] = {};
};

// The key of a key press as the menu and the boxes know it: Return, the
// keypad's Enter and the space bar are all Enter.
draw::DialogKey DialogKeyOf(XKeyEvent& press);

// Paints a menu's or a box's face (platform/draw/paint.h) on a window with
// the screen's default GC and the fonts' Xft drawable for that window.
class X11Painter final : public draw::Painter {
 public:
  X11Painter(const X11Text& text, Window window, XftDraw* draw);
  void Fill(int x, int y, int width, int height, draw::Colour colour) override;
  void Frame(int x, int y, int width, int height, draw::Colour colour) override;
  void Lines(std::span<const draw::Point> points, int thickness, draw::LineEnds ends, draw::Colour colour) override;
  void Disc(int x, int y, int diameter, draw::Colour colour) override;
  draw::FontMetrics Metrics(bool bold) const override;
  int TextWidth(bool bold, std::string_view text) override;
  void Text(bool bold, int x, int baseline, std::string_view text, draw::Colour colour) override;

 private:
  XftFont* Font(bool bold) const { return bold ? text_.Bold() : text_.Regular(); }
  void Pen(draw::Colour colour);
  const X11Text& text_;
  Display* d_;
  Window window_;
  XftDraw* draw_;
  GC gc_;
};

class Screens;

// The fonts as the menu and the message boxes get them: opened at the first
// use, and again at the next use after the DPI changed.
class TextCache {
 public:
  TextCache(X11Connection& connection, const Screens& screens) : connection_(connection), screens_(screens) {}
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The fonts and colours; nullptr (said once on stderr) when the font
  // libraries cannot be loaded.
  X11Text* Get();
  // Marks the fonts as in use by an open menu or box, so that a change of
  // DPI meanwhile does not close them under it.
  class InUse {
   public:
    explicit InUse(TextCache& cache) : cache_(cache) { ++cache_.users_; }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;
    ~InUse() { --cache_.users_; }

   private:
    TextCache& cache_;
  };

 private:
  X11Connection& connection_;
  const Screens& screens_;
  std::unique_ptr<X11Text> text_;
  bool failed_ = false;
  int users_ = 0;
  std::optional<double> dpi_;  // the one text_ was opened with
};

}  // namespace wingabout::x11
