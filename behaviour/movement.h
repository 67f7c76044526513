// The fly's walk as plain functions: the heading table, the run planner's
// draws, rounding, the allowed area and the nudges back into it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
// width by height pixels (inclusive at every bound). The margins are the
// 60-pixel frame's times `scale` (the frame set's size over 60).
bool InsideArea(double flyX, double flyY, int width, int height, double scale = 1.0);

// Moves each coordinate that fails its bound back by 3 pixels times `scale`.
void NudgeInside(double& flyX, double& flyY, int width, int height, double scale = 1.0);

// --- frame sets for high-DPI screens ------------------------------------------

// The frame sets the program carries, in percent of the 60-pixel frames:
// each is drawn at its own size, none is a stretched copy of another.
inline constexpr int FrameSetPercents[] = {100, 125, 150, 175, 200};
inline constexpr int BaseFrameSize = 60;

// The set for a display scale (1.0 at 96 DPI): the nearest one, a scale
// halfway between two taking the larger; below 100 % the 60-pixel set, above
// 200 % the largest. A scale that is not a positive number counts as 1.0.
int FrameSetFor(double scale);

// A set's frame size in pixels: 60, 75, 90, 105, 120.
inline int FrameSizeOf(int setPercent) { return BaseFrameSize * setPercent / 100; }

// How much a set scales the walk: steps, margins and nudges (1.0 for 100).
inline double WalkScaleOf(int setPercent) { return setPercent / 100.0; }

// The name a frame of a set is carried under: "3_5" in the 60-pixel set,
// "3_5@150" in the 150 % set.
std::string FrameResourceName(std::string_view frameName, int setPercent);

// "3_5": heading, underscore, frame number.
std::string FrameNameOf(std::int32_t heading, std::int32_t frameNo);

// 1, 2, ... 6, 1, ...
inline std::int32_t NextFrameNo(std::int32_t frameNo) { return frameNo >= FramesPerHeading ? 1 : frameNo + 1; }

}  // namespace wingabout
