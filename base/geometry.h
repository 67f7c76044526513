// Rectangles and monitors in screen pixels: the plain facts every layer
// shares, from the shells that report them to the rules that read them.
#pragma once

#include <algorithm>
#include <limits>
#include <span>

namespace wingabout {

// A rectangle in screen pixels; right and bottom are exclusive.
struct Rect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// One monitor as the system describes it.
struct Monitor {
  Rect Bounds;    // the whole monitor, in screen pixels
  Rect WorkArea;  // what taskbars, panels and docks leave free of it
  bool Primary = false;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// Squared distance from a point to a rectangle's closed area; 0 inside.
inline double DistanceSquared(double x, double y, const Rect& r) {
  const double dx = x < r.Left ? r.Left - x : (x > r.Right ? x - r.Right : 0.0);
  const double dy = y < r.Top ? r.Top - y : (y > r.Bottom ? y - r.Bottom : 0.0);
  return dx * dx + dy * dy;
}

// The primary monitor, else the first; an empty monitor when there is none.
inline Monitor PrimaryMonitor(std::span<const Monitor> monitors) {
  for (const Monitor& m : monitors)
    if (m.Primary) return m;
  return monitors.empty() ? Monitor{} : monitors.front();
}

// The monitor that holds the screen point, else the nearest one (the first
// of equals); an empty monitor when there is none.
inline Monitor MonitorAt(std::span<const Monitor> monitors, int x, int y) {
  if (monitors.empty()) return {};
  // Right and bottom are exclusive: a point on the seam belongs to the
  // monitor right of or below it.
  for (const Monitor& m : monitors)
    if (x >= m.Bounds.Left && x < m.Bounds.Right && y >= m.Bounds.Top && y < m.Bounds.Bottom) return m;
  const Monitor* best = &monitors.front();
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const Monitor& m : monitors) {
    const double d = DistanceSquared(x, y, m.Bounds);
    if (d < bestDistance) {
      best = &m;
      bestDistance = d;
    }
  }
  return *best;
}

// Where a box of that size, asked for at `wanted`, goes so that it stays on
// `area`: moved in along each axis, to the area's left or top edge when it
// is wider or taller than the area.
inline int KeepOnAxis(int wanted, int size, int low, int high) { return std::max(low, std::min(wanted, high - size)); }

}  // namespace wingabout
