// The Wayland shell's arithmetic that needs no compositor, kept apart so the
// unit tests reach it.
#pragma once

namespace wingabout::wayland {

// How many logical pixels apart the places are that a scale puts on whole
// screen pixels: 1 at 100 % and 200 %, 2 at 150 %, 4 at 125 % and 175 %.
// A scale no small step fits gets 1.
int WholePixelStep(double scale);

}  // namespace wingabout::wayland
