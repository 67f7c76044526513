/*
 * Turns the compositor's facts about its outputs into scales, monitor rectangles and the factors X
 * windows need, by arithmetic on the arguments alone. XwaylandGrowth builds on OutputScale, while
 * MonitorOf takes its scale from the caller. For the same input at most one of the two Xwayland
 * factors exceeds 1, since an output whose logical size equals its mode has an OutputScale of 1.
 */
#include "platform/wayland/wl_pure.h"

#include <cmath>
#include <algorithm>

namespace wingabout::wayland {

int WholePixelStep(double scale) {
  for (int step = 1; step <= 8; ++step) {
    const double screen = scale * step;
    // The tolerance absorbs scales that binary fractions cannot hold exactly. At 1.25 the products
    // are 1.25, 2.5, 3.75 and 5, so the step is 4.
    if (std::abs(screen - std::round(screen)) < 0.01) return step;
  }
  return 1;
}

double OutputScale(const OutputFacts& o) {
  double s = o.Scale;
  if (o.W > 0 && o.H > 0 && o.ModeW > 0 && o.ModeH > 0) {
    // A turned output keeps its mode's sides as they were.
    const bool turned = (o.W > o.H) != (o.ModeW > o.ModeH);
    // Rounding to a 120th undoes the whole-pixel rounding of the logical width: 2560 over 1707
    // gives 179.97, hence 180 / 120 = 1.5.
    s = std::round(120.0 * (turned ? o.ModeH : o.ModeW) / o.W) / 120.0;
  }
  return s >= 0.5 && s <= 8 ? s : 1.0;
}

std::optional<Monitor> MonitorOf(const OutputFacts& o, double scale) {
  int w = o.W, h = o.H;
  if (w <= 0 || h <= 0) {
    const int whole = o.Scale > 0 ? o.Scale : 1;
    w = o.ModeW / whole;
    h = o.ModeH / whole;
  }
  if (w <= 0 || h <= 0) return std::nullopt;
  const int freeW = o.FreeW > 0 ? std::min(o.FreeW, w) : w, freeH = o.FreeH > 0 ? std::min(o.FreeH, h) : h;
  const auto px = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  Monitor m;
  // Edges are scaled, not widths, so neighbours at one scale meet without a gap.
  m.Bounds = {px(o.X), px(o.Y), px(o.X + w), px(o.Y + h)};
  m.WorkArea = {px(o.X), px(o.Y), px(o.X + freeW), px(o.Y + freeH)};
  return m;
}

double XwaylandGrowth(std::span<const OutputFacts> outputs, int xScreenWidth, int xScreenHeight) {
  int right = 0, bottom = 0;
  double growth = 1.0;
  for (const OutputFacts& o : outputs) {
    if (o.W <= 0 || o.H <= 0) return 1.0;  // no logical sizes: nothing to compare
    right = std::max(right, o.X + o.W);
    bottom = std::max(bottom, o.Y + o.H);
    growth = std::max(growth, OutputScale(o));
  }
  if (outputs.empty() || right != xScreenWidth || bottom != xScreenHeight) return 1.0;
  return growth;
}

double XwaylandUnappliedScale(std::span<const OutputFacts> outputs, int xScreenWidth, int xScreenHeight) {
  int right = 0, bottom = 0, scale = 1;
  for (const OutputFacts& o : outputs) {
    if (o.W <= 0 || o.H <= 0 || o.ModeW <= 0 || o.ModeH <= 0) return 1.0;
    // Its logical size is its mode, turned or not: no scale applied.
    const bool own = (o.W == o.ModeW && o.H == o.ModeH) || (o.W == o.ModeH && o.H == o.ModeW);
    if (!own) return 1.0;
    right = std::max(right, o.X + o.W);
    bottom = std::max(bottom, o.Y + o.H);
    scale = std::max(scale, std::min(o.Scale, 8));
  }
  if (outputs.empty() || right != xScreenWidth || bottom != xScreenHeight) return 1.0;
  return scale;
}

}  // namespace wingabout::wayland
