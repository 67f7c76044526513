// Where the fly may stand on a desktop of one or more monitors, as plain
// functions over the monitors' rectangles: the allowed region, the nudge back
// into it, the way home for a fly that a change of screens left outside, and
// the places to start at.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "behaviour/movement.h"
#include "behaviour/random.h"
#include "base/geometry.h"

namespace wingabout {

// The fly's body within its window: the square from Inset to Extent pixels
// right of and below the window's top-left corner. In a 60-pixel frame that
// is 20..40, which makes the rule on one monitor at the origin read
// FlyX >= -20 and FlyX + 40 <= W. A scaled frame scales both.
struct BodyBox {
  double Inset = -LowestPosition;
  double Extent = AreaMargin;
};

// The body box of a frame `scale` times the 60-pixel one (the frame set's
// factor): 20..40 at 1.0, 40..80 at 2.0.
inline BodyBox BodyBoxOf(double scale) { return {-LowestPosition * scale, AreaMargin * scale}; }

struct Position {
  double X = 0.0;
  double Y = 0.0;
  friend bool operator==(const Position&, const Position&) = default;
};

// Whether a window position is allowed: the body lies inside the work areas,
// wholly inside one or across the shared edge of work areas that touch, never
// over a strip that no monitor shows. Every edge is inclusive.
bool InsideRegion(double flyX, double flyY, std::span<const Monitor> monitors, BodyBox body = {});

// Whether the body shares no pixel with any work area: the fly is lost (a
// monitor went away, the screen shrank) rather than a step too far.
bool WhollyOutside(double flyX, double flyY, std::span<const Monitor> monitors, BodyBox body = {});

// The index of the monitor the fly stands on: the one whose work area holds
// the body's centre, else the one nearest to it (the first of equals).
// 0 for an empty list.
std::size_t HomeMonitor(double flyX, double flyY, std::span<const Monitor> monitors, BodyBox body = {});

// Moves each coordinate whose body edge lies past the work area's edge back
// by `nudge` pixels, toward the inside of that area.
void NudgeToward(double& flyX, double& flyY, const Rect& workArea, BodyBox body = {}, double nudge = NudgeBack);

// The nearest position wholly inside one work area; nothing when no work
// area is big enough to hold the body.
std::optional<Position> NearestInside(double flyX, double flyY, std::span<const Monitor> monitors,
                                      BodyBox body = {});

// A random whole-pixel position wholly inside one work area. With several
// usable work areas the first draw picks one, in proportion to its room;
// then x and y are drawn, in that order. Nothing (and no draw) when no work
// area can hold the body.
std::optional<Position> DrawPlaceInside(Random& random, std::span<const Monitor> monitors, BodyBox body = {});

}  // namespace wingabout
