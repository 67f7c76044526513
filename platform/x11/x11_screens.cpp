#include "platform/x11/x11_screens.h"

#include <algorithm>

namespace wingabout::x11 {
namespace {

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
    out.push_back({m.Bounds, Empty(share) ? m.Bounds : share, m.Primary});
  }
  if (out.empty()) {
    const Rect screen{0, 0, screenWidth, screenHeight};
    const Rect share = Intersect(screen, desktopWorkArea);
    out.push_back({screen, Empty(share) ? screen : share, true});
  }
  return out;
}

Rect DesktopWorkArea(std::span<const long> values, long desktop, int screenWidth, int screenHeight) {
  const Rect screen{0, 0, screenWidth, screenHeight};
  if (desktop < 0) desktop = 0;
  const auto index = static_cast<std::size_t>(desktop);
  if (index >= values.size() / 4) return screen;
  const long* a = &values[index * 4];
  // Out-of-range values from a confused writer would overflow an int.
  const long limit = 1L << 20;
  for (int i = 0; i < 4; ++i)
    if (a[i] < -limit || a[i] > limit) return screen;
  if (a[2] <= 0 || a[3] <= 0) return screen;
  return {static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[0] + a[2]), static_cast<int>(a[1] + a[3])};
}

}  // namespace wingabout::x11
