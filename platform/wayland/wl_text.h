// Text for the menu and the message boxes: the desktop's sans-serif face
// (fontconfig picks it, as for the X11 program), rendered by FreeType into
// a Canvas. Both libraries are loaded at the first menu or box, so a walking
// fly never maps them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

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

}  // namespace wingabout::wayland
