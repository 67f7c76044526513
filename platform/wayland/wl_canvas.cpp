/*
 * Draws into pixels the caller owns. Fill clips its rectangle and overwrites, and Frame is built
 * from it. ThickLine and Disc turn each pixel centre's distance from the shape into a coverage and
 * leave clipping and mixing to Blend.
 */
#include "platform/wayland/wl_canvas.h"

#include <algorithm>
#include <cmath>

namespace wingabout::wayland {

void Canvas::Fill(int x, int y, int width, int height, Argb colour) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, w_), y1 = std::min(y + height, h_);
  // Wholly off the left, x = -10 and width 4 give x0 = 0 and x1 = -6; max(x0, x1) makes that an
  // empty run.
  for (int row = y0; row < y1; ++row)
    std::fill(px_.begin() + row * w_ + x0, px_.begin() + row * w_ + std::max(x0, x1), colour);
}

void Canvas::Frame(int x, int y, int width, int height, Argb colour) {
  Fill(x, y, width, 1, colour);
  Fill(x, y + height - 1, width, 1, colour);
  Fill(x, y, 1, height, colour);
  Fill(x + width - 1, y, 1, height, colour);
}

void Canvas::Blend(int x, int y, Argb colour, unsigned coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage == 0) return;
  std::uint32_t& dst = px_[static_cast<std::size_t>(y * w_ + x)];
  if (coverage >= 255) {
    dst = colour;
    return;
  }
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const unsigned s = (colour >> shift) & 0xff, d = (dst >> shift) & 0xff;
    // Adding 127 rounds to nearest: 255 over 0 at coverage 128 gives 32767 / 255 = 128. Alpha is
    // mixed too, and 255 over 255 stays 255.
    out |= ((s * coverage + d * (255 - coverage) + 127) / 255) << shift;
  }
  dst = out;
}

// Coverage by distance from the segment: full within half the thickness,
// fading over one pixel beyond it.
void Canvas::ThickLine(double x0, double y0, double x1, double y1, double thickness, Argb colour) {
  const double half = thickness / 2;
  const int left = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
  const int right = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
  const int top = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
  const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
  const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      // Clamping t rounds the ends; a line of no length takes t = 0 and becomes a dot.
      const double t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0) : 0.0;
      const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
      const double d = std::sqrt(ex * ex + ey * ey) - half;
      // d is the distance outside the edge: full coverage at -0.5, 127 at 0, none from 0.5 on.
      if (d < 1) Blend(x, y, colour, static_cast<unsigned>(255 * std::clamp(0.5 - d, 0.0, 1.0)));
    }
}

void Canvas::Disc(int x, int y, int diameter, Argb colour) {
  const double r = diameter / 2.0, cx = x + r, cy = y + r;
  for (int row = y; row < y + diameter; ++row)
    for (int col = x; col < x + diameter; ++col) {
      const double ex = col + 0.5 - cx, ey = row + 0.5 - cy;
      const double d = std::sqrt(ex * ex + ey * ey) - r;
      if (d < 0.5) Blend(col, row, colour, static_cast<unsigned>(255 * std::clamp(0.5 - d, 0.0, 1.0)));
    }
}

}  // namespace wingabout::wayland
