// A quick look at a Wayland compositor's outputs from outside the Wayland
// shell: the X11 program under Xwayland asks it how the compositor scales
// X windows, so as not to grow the fly a second time.
#pragma once

#include <vector>

#include "platform/wayland/wl_pure.h"

namespace wingabout::wayland {

// The outputs of the compositor at $WAYLAND_DISPLAY, or none when there is
// no such compositor. Connects, asks, and lets go.
std::vector<OutputFacts> ReadOutputs();

// How much the compositor at $WAYLAND_DISPLAY grows the windows of an X
// screen of that size (XwaylandGrowth over its outputs); 1 where there is
// no such compositor.
double XwaylandScale(int xScreenWidth, int xScreenHeight);

}  // namespace wingabout::wayland
