// A quick look at a Wayland compositor's outputs from outside the Wayland
// shell: the X11 program under Xwayland asks it how the compositor scales
// X windows, so as not to grow the fly a second time.
#pragma once

#include <span>
#include <vector>

#include "platform/wayland/wl_pure.h"

namespace wingabout::wayland {

// The outputs of the compositor at $WAYLAND_DISPLAY, or none when there is
// no such compositor. Connects, asks, and lets go.
std::vector<OutputFacts> ReadOutputs();

// How much the compositor grows X windows on their way to the screen: where
// the X screen is laid out in logical pixels (its size is the outputs'
// logical extent) while an output has a scale above 1, every X window is
// drawn that much larger. 1 where the X screen has the outputs' own pixels
// (GNOME at whole scales: X programs scale themselves there).
double XwaylandGrowth(std::span<const OutputFacts> outputs, int xScreenWidth, int xScreenHeight);

}  // namespace wingabout::wayland
