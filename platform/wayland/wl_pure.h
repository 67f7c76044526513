// The Wayland shell's arithmetic that needs no compositor, kept apart so the
// unit tests reach it.
#pragma once

#include <optional>
#include <span>

#include "base/geometry.h"

namespace wingabout::wayland {

// What the compositor says of one output.
struct OutputFacts {
  int X = 0, Y = 0, W = 0, H = 0;  // logical place and size (xdg-output); W, H 0 when not told
  int ModeW = 0, ModeH = 0;        // the current mode, in screen pixels
  int Scale = 1;                   // wl_output's integer scale
  int FreeW = 0, FreeH = 0;        // the logical size panels leave free; 0 when not told
};

// The output's scale where no fractional-scale says: its mode over its
// logical size (how sway 1.7 scales by fractions without that protocol),
// to the 120th that protocol counts in, a turned output's mode turned with
// it; else its integer scale. Always within 0.5 .. 8.
double OutputScale(const OutputFacts& o);

// The output as a monitor in the core's pixels (logical ones times
// `scale`). Its work area is the free size from the output's corner: the
// compositor tells the size, not where it lies, and the fly's margins are
// measured from that corner. Nothing for an output of no known size.
std::optional<Monitor> MonitorOf(const OutputFacts& o, double scale);

// How many logical pixels apart the places are that a scale puts on whole
// screen pixels: 1 at 100 % and 200 %, 2 at 150 %, 4 at 125 % and 175 %.
// A scale no small step fits gets 1.
int WholePixelStep(double scale);

// How much the compositor grows X windows on their way to the screen: where
// the X screen is laid out in logical pixels (its size is the outputs'
// logical extent) while an output has a scale above 1, every X window is
// drawn that much larger. 1 where the X screen has the outputs' own pixels
// (GNOME at whole scales: X programs scale themselves there).
double XwaylandGrowth(std::span<const OutputFacts> outputs, int xScreenWidth, int xScreenHeight);

// The scale an output asks for that the compositor does not give X windows:
// where the X screen has the outputs' own pixels (each output's logical size
// is its mode, as mutter lays them out at whole scales) while an output's
// wl_output scale is above 1, the largest such scale; X programs are to grow
// by it themselves. 1 elsewhere, and where the logical sizes are not told.
double XwaylandUnappliedScale(std::span<const OutputFacts> outputs, int xScreenWidth, int xScreenHeight);

}  // namespace wingabout::wayland
