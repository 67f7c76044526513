// When a full-screen window hides the fly: one rule for every shell.
#pragma once

#include "base/geometry.h"

namespace wingabout {

// Whether a full-screen window covering `area` is on the fly's monitor. A
// full-screen window covers its whole monitor, so the fly is on it when the
// middle of the fly's window lies inside; a fly across a seam belongs to the
// monitor that holds its middle. Right and bottom edges are exclusive.
bool FullScreenCoversFly(const Rect& area, const Rect& fly);

}  // namespace wingabout
