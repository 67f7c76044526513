// Text for the menu and the message boxes: the desktop's sans-serif face
// (fontconfig picks it, as for the X11 program), rendered by FreeType into
// a Canvas. Both libraries are loaded at the first menu or box, so a walking
// fly never maps them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/draw/paint.h"
#include "platform/wayland/wl_canvas.h"

namespace wingabout::wayland {

class WaylandText {
 public:
  // The 10-point face (and its bold) at `scale` times 96 DPI; nullptr with
  // the reason in `error` when no font can be had.
  static std::unique_ptr<WaylandText> Open(double scale, std::string& error);
  ~WaylandText();
  WaylandText(const WaylandText&) = delete;
  WaylandText& operator=(const WaylandText&) = delete;

  int Ascent() const { return ascent_; }
  int Descent() const { return descent_; }
  // The advance of a line of UTF-8 text, in pixels.
  int Width(bool bold, std::string_view text);
  // Draws a line of UTF-8 text with its baseline at y.
  void Draw(Canvas& canvas, bool bold, int x, int baseline, std::string_view text, Argb colour);

 private:
  WaylandText() = default;
  struct Faces;
  std::unique_ptr<Faces> faces_;
  int ascent_ = 0, descent_ = 0;
};

// Paints a menu's or a box's face (platform/draw/paint.h) into a Canvas, its
// text in the regular face's metrics, bold or not.
class CanvasPainter final : public draw::Painter {
 public:
  CanvasPainter(Canvas& canvas, WaylandText& text) : canvas_(canvas), text_(text) {}
  void Fill(int x, int y, int w, int h, draw::Colour c) override { canvas_.Fill(x, y, w, h, ArgbOf(c)); }
  void Frame(int x, int y, int w, int h, draw::Colour c) override { canvas_.Frame(x, y, w, h, ArgbOf(c)); }
  void Lines(std::span<const draw::Point> points, int thickness, draw::LineEnds ends, draw::Colour colour) override;
  void Disc(int x, int y, int diameter, draw::Colour c) override { canvas_.Disc(x, y, diameter, ArgbOf(c)); }
  draw::FontMetrics Metrics(bool) const override { return {text_.Ascent(), text_.Descent()}; }
  int TextWidth(bool bold, std::string_view text) override { return text_.Width(bold, text); }
  void Text(bool bold, int x, int baseline, std::string_view text, draw::Colour c) override {
    text_.Draw(canvas_, bold, x, baseline, text, ArgbOf(c));
  }

 private:
  static Argb ArgbOf(draw::Colour colour) {
    const draw::Rgb rgb = draw::RgbOf(colour);
    return Opaque(rgb.R, rgb.G, rgb.B);
  }
  Canvas& canvas_;
  WaylandText& text_;
};

}  // namespace wingabout::wayland
