/*
 * Stateless arithmetic for the walk: a plan draws the length, direction and wait of a run, its
 * heading selects a step, and the bounds test and nudge judge and correct the position. The
 * generator and base heading belong to the caller, and planning changes them. Separately, a
 * display scale is matched to a frame set, whose percentage then completes a frame's name.
 */
#include "behaviour/movement.h"

#include <cmath>

namespace wingabout {
namespace {

// Irregular on purpose: these steps are what the frames were drawn to face.
constexpr StepDelta kHeadingTable[HeadingCount] = {
    {-1.5, -3.0}, {+1.0, -3.0}, {+3.0, -2.0}, {+2.5, +1.0},
    {+2.0, +3.0}, {-1.0, +2.5}, {-3.0, +1.5}, {-3.0, -1.5},
};

}  // namespace

StepDelta HeadingStep(std::int32_t heading) {
  if (heading < 1 || heading > HeadingCount) return {0.0, 0.0};
  return kHeadingTable[heading - 1];
}

std::int32_t CloseRing(std::int32_t heading) {
  if (heading == 0) heading = 8;
  if (heading == 9) heading = 1;
  return heading;
}

RunPlan DrawRunPlan(Random& random, std::int32_t& baseHeading, bool newBase) {
  if (newBase) baseHeading = static_cast<std::int32_t>(random.Below(8)) + 1;
  RunPlan plan;
  plan.Steps = static_cast<std::int32_t>(random.Below(100)) + 10;
  // Turns the base by -1, 0 or +1: base 8 with draw 2 gives 9, closed to 1. The base itself stays
  // put, so later runs keep around it.
  plan.Heading = CloseRing(baseHeading + static_cast<std::int32_t>(random.Below(3)) - 1);
  if (random.Below(10) == 0)
    plan.Delay = static_cast<std::int32_t>(random.Below(5000)) + 1000;
  else
    plan.Delay = static_cast<std::int32_t>(random.Below(1000)) + 1;
  return plan;
}

int RoundHalfEven(double value) {
  // nearbyint follows the current rounding mode, which is to-nearest-even
  // unless someone changed it; do it by hand so nothing can.
  const double floor = std::floor(value);
  const double diff = value - floor;
  double result = floor;
  // An odd negative floor leaves -1 from fmod, hence the test against zero: -0.5 gives 0, -1.5
  // gives -2.
  if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0)) result = floor + 1.0;
  return static_cast<int>(result);
}

bool InsideArea(double flyX, double flyY, int width, int height, double scale) {
  const double lowest = LowestPosition * scale, margin = AreaMargin * scale;
  return flyX >= lowest && flyY >= lowest && flyX + margin <= width && flyY + margin <= height;
}

void NudgeInside(double& flyX, double& flyY, int width, int height, double scale) {
  const double lowest = LowestPosition * scale, margin = AreaMargin * scale, nudge = NudgeBack * scale;
  // One call moves one nudge only: at scale 1, -30 becomes -27, still outside.
  if (flyX < lowest) flyX += nudge;
  if (flyY < lowest) flyY += nudge;
  if (flyX + margin > width) flyX -= nudge;
  if (flyY + margin > height) flyY -= nudge;
}

int FrameSetFor(double scale) {
  if (!(scale > 0.0)) scale = 1.0;  // also NaN
  const double percent = scale * 100.0;
  int best = FrameSetPercents[0];
  // On a tie the later entry wins, which needs the list ascending: 112.5 picks 125.
  for (const int set : FrameSetPercents)
    if (std::fabs(percent - set) <= std::fabs(percent - best)) best = set;
  return best;
}

std::string FrameResourceName(std::string_view frameName, int setPercent) {
  std::string name(frameName);
  if (setPercent != 100) name += "@" + std::to_string(setPercent);
  return name;
}

std::string FrameNameOf(std::int32_t heading, std::int32_t frameNo) {
  return std::to_string(heading) + "_" + std::to_string(frameNo);
}

}  // namespace wingabout
