/*
 * Gives each monitor its part of the desktop's work area, testing every overlap with Empty before
 * using it.
 */
#include "platform/x11/x11_screens.h"

#include <algorithm>

namespace wingabout::x11 {
namespace {

// Rectangles that do not meet come out inverted or with zero extent, and Empty catches both.
Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

bool Empty(const Rect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

}  // namespace

std::vector<Monitor> CombineMonitors(std::span<const Monitor> randr, const Rect& desktopWorkArea, int screenWidth,
                                     int screenHeight) {
  std::vector<Monitor> out;
  for (const Monitor& m : randr) {
    if (Empty(m.Bounds)) continue;
    const Rect share = Intersect(m.Bounds, desktopWorkArea);
    // Bounds 0 to 1920 across and a work area starting at 1920 give Left = Right = 1920, so the
    // bounds stay.
    out.push_back({m.Bounds, Empty(share) ? m.Bounds : share, m.Primary});
  }
  if (out.empty()) {
    const Rect screen{0, 0, screenWidth, screenHeight};
    const Rect share = Intersect(screen, desktopWorkArea);
    out.push_back({screen, Empty(share) ? screen : share, true});
  }
  return out;
}

}  // namespace wingabout::x11
