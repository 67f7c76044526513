// A premultiplied ARGB8888 picture in memory (what a wl_shm buffer of that
// format holds), and the few drawing steps the menu and the boxes need:
// filled rectangles, one-pixel lines, a filled disc and a thick line, and
// text through WaylandText. Pure, so the unit tests can look at the pixels.
#pragma once

#include <cstdint>
#include <span>

namespace wingabout::wayland {

// 0xAARRGGBB, premultiplied; every colour we draw with is opaque.
using Argb = std::uint32_t;
constexpr Argb Opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xff000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

class Canvas {
 public:
  // Pixels are width * height words, top row first; nothing is owned.
  Canvas(std::span<std::uint32_t> pixels, int width, int height) : px_(pixels), w_(width), h_(height) {}
  int Width() const { return w_; }
  int Height() const { return h_; }
  std::uint32_t At(int x, int y) const { return px_[static_cast<std::size_t>(y * w_ + x)]; }

  // Clipped to the picture.
  void Fill(int x, int y, int width, int height, Argb colour);
  void Frame(int x, int y, int width, int height, Argb colour);  // a one-pixel outline
  // Blends `colour` over a pixel with coverage 0..255.
  void Blend(int x, int y, Argb colour, unsigned coverage);
  // A line `thickness` pixels wide from (x0, y0) to (x1, y1), its edges soft.
  void ThickLine(double x0, double y0, double x1, double y1, double thickness, Argb colour);
  void Disc(int x, int y, int diameter, Argb colour);

 private:
  std::span<std::uint32_t> px_;
  int w_, h_;
};

}  // namespace wingabout::wayland
