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

// How the compositor at $WAYLAND_DISPLAY scales the windows of an X screen
// of that size: how much it grows them (XwaylandGrowth over its outputs),
// and the output scale it leaves to the X program where it lays the screen
// out in the outputs' own pixels (XwaylandUnappliedScale); 1 and 1 where
// there is no such compositor.
struct XwaylandScaling {
  double Growth = 1.0;
  double Unapplied = 1.0;
};
XwaylandScaling XwaylandScale(int xScreenWidth, int xScreenHeight);

}  // namespace wingabout::wayland
