#include "behaviour/fullscreen.h"

namespace wingabout {

bool FullScreenCoversFly(const Rect& area, const Rect& fly) {
  // Halved after adding, in 64 bits: no overflow, and the same middle pixel
  // whichever way the window faces.
  const long long x = (static_cast<long long>(fly.Left) + fly.Right) / 2;
  const long long y = (static_cast<long long>(fly.Top) + fly.Bottom) / 2;
  return x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom;
}

}  // namespace wingabout
