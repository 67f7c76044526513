// What one flush of the fly's surfaces sends the compositor, decided without
// one: which outputs get a surface, which surfaces go or are made again, and
// what each kept surface's commit sets (size, margins, layer, frame). The
// fly's surfaces (wl_fly) carry the plan out; the unit tests read it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/geometry.h"

namespace wingabout::wayland {

// One output as a flush sees it: its monitor in the core's pixels (empty for
// an output of no known size, which no square touches) and its logical corner.
struct CommitOutput {
  Rect Bounds;
  int LogicalX = 0, LogicalY = 0;
};

// What a surface of the fly is, or is to be, on its output.
struct SurfaceState {
  int W = 0, H = 0;                   // logical size
  int MarginLeft = 0, MarginTop = 0;  // logical, from the output's corner
  std::uint32_t Layer = 0;
  std::uint64_t Frame = 0;  // the frame attached (its serial); 0: none yet
};

struct CommitFacts {
  Rect Square;  // the fly's square, in the core's pixels
  int Middle = 0;  // the output of the square's middle, an index into Outputs
  double Scale = 1;
  std::uint32_t Layer = 0;    // the layer the fly is to be in
  bool LayerInPlace = false;  // the layer shell moves a surface to another layer (version 2 on)
  std::uint64_t Frame = 0;    // the frame to show
  int FrameWidth = 0, FrameHeight = 0;
  std::span<const CommitOutput> Outputs;
  // The surfaces there are now: the output of each, and its layer.
  struct Surface {
    int Output = -1;
    std::uint32_t Layer = 0;
  };
  std::span<const Surface> Surfaces;
};

struct CommitPlan {
  std::vector<int> Wanted;   // the outputs the square touches, the middle's first
  std::vector<bool> Remove;  // per surface: it goes (its output left, or its layer cannot change in place)
  std::vector<int> Create;   // the wanted outputs left with no surface: one is made on each
};

// Fills `plan` (its vectors keep their room: a step allocates nothing).
void PlanCommit(const CommitFacts& facts, CommitPlan& plan);

// What a surface on that output is to be: the frame at one pixel per screen
// pixel (at least 1 x 1 logical), its corner where the square's is, on a
// whole screen pixel (LogicalPlace).
SurfaceState TargetOn(const CommitFacts& facts, int output);

// A place in the core's pixels as the logical one the compositor puts on a
// whole screen pixel: at 150 % only every other logical pixel does, so the
// fly keeps to those and its frames stay crisp.
int LogicalPlace(int corePixels, double scale);

// What a commit must set to bring a surface from `now` to `target`; none of
// it: no commit at all.
struct SurfaceUpdate {
  bool Size = false, Margin = false, Layer = false, Attach = false;
  bool Any() const { return Size || Margin || Layer || Attach; }
};
SurfaceUpdate UpdateOf(const SurfaceState& now, const SurfaceState& target);

}  // namespace wingabout::wayland
