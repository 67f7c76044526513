// How often each monitor shows a new picture, from RandR's modes: what the
// fly's pacing keeps to on the monitor it is on (60 Hz where the server
// gives no rate, as Xvfb does).
#pragma once

#include <vector>

#include <X11/Xlib.h>

#include "base/geometry.h"

namespace wingabout::x11 {

struct MonitorRate {
  Rect Bounds;
  double Hz = 0;  // 0: not known
};

// A mode's refresh rate from its timings; 0 when they say nothing.
// Interlaced modes show twice the frames, doubled scan lines half.
inline double RateOfMode(unsigned long dotClock, unsigned hTotal, unsigned vTotal, bool interlace, bool doubleScan) {
  if (dotClock == 0 || hTotal == 0 || vTotal == 0) return 0;
  double lines = vTotal;
  if (doubleScan) lines *= 2;
  if (interlace) lines /= 2;
  return static_cast<double>(dotClock) / (static_cast<double>(hTotal) * lines);
}

// The active CRTCs' places and rates, or none where RandR says nothing.
std::vector<MonitorRate> ReadMonitorRates(Display* display, Window root);

// The rate at a point (the fly's middle), 0 where none is known.
inline double RateAt(const std::vector<MonitorRate>& rates, int x, int y) {
  for (const MonitorRate& r : rates)
    if (x >= r.Bounds.Left && x < r.Bounds.Right && y >= r.Bounds.Top && y < r.Bounds.Bottom) return r.Hz;
  return 0;
}

}  // namespace wingabout::x11
