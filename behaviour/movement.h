// The fly's walk as plain functions: the heading table, the run planner's
// draws, rounding, the allowed area and the nudges back into it.
#pragma once

#include <cstdint>
#include <string>

#include "behaviour/random.h"

namespace wingabout {

inline constexpr int HeadingCount = 8;
inline constexpr int FramesPerHeading = 6;
inline constexpr double LowestPosition = -20.0;
inline constexpr double AreaMargin = 40.0;
inline constexpr double NudgeBack = 3.0;

struct StepDelta {
  double Dx;
  double Dy;
};

// One step of a heading (1..8), in screen pixels; y grows downwards.
StepDelta HeadingStep(std::int32_t heading);

// Closes the ring of headings: 0 becomes 8, 9 becomes 1.
std::int32_t CloseRing(std::int32_t heading);

struct RunPlan {
  std::int32_t Steps = 0;    // 10..109 ticks
  std::int32_t Heading = 0;  // 1..8
  std::int32_t Delay = 0;    // 1..5999 milliseconds before the first tick
  friend bool operator==(const RunPlan&, const RunPlan&) = default;
};

// Draws the next run in the fixed order: new base (only when asked), length,
// neighbour, long-rest, delay. Updates baseHeading when newBase is true.
RunPlan DrawRunPlan(Random& random, std::int32_t& baseHeading, bool newBase);

// Nearest integer, halves to the even neighbour: 100.5 -> 100, 101.5 -> 102.
int RoundHalfEven(double value);

// Whether a window position lies in the allowed area of a work area that is
// width by height pixels (inclusive at every bound).
bool InsideArea(double flyX, double flyY, int width, int height);

// Moves each coordinate that fails its bound back by 3 pixels.
void NudgeInside(double& flyX, double& flyY, int width, int height);

// "3_5": heading, underscore, frame number.
std::string FrameNameOf(std::int32_t heading, std::int32_t frameNo);

// 1, 2, ... 6, 1, ...
inline std::int32_t NextFrameNo(std::int32_t frameNo) { return frameNo >= FramesPerHeading ? 1 : frameNo + 1; }

}  // namespace wingabout
