// How the X11 shell turns what the server says about its screens into the
// monitors the fly walks: no display needed, so the unit tests reach it.
#pragma once

#include <span>
#include <vector>

#include "platform/platform.h"

namespace wingabout::x11 {

// The monitors from RandR's list (bounds and primary flag; their work areas
// are ignored) and the desktop's one work area (_NET_WORKAREA, or the whole
// screen without one). Each monitor's work area is its share of the desktop's;
// a monitor the desktop's work area leaves nothing of keeps its whole bounds,
// since the window manager then did not describe it. Monitors without area
// are dropped; with none left the whole screen is one primary monitor.
std::vector<Monitor> CombineMonitors(std::span<const Monitor> randr, const Rect& desktopWorkArea, int screenWidth,
                                     int screenHeight);

}  // namespace wingabout::x11
