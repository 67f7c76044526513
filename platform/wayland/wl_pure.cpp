#include "platform/wayland/wl_pure.h"

#include <cmath>

namespace wingabout::wayland {

int WholePixelStep(double scale) {
  for (int step = 1; step <= 8; ++step) {
    const double screen = scale * step;
    if (std::abs(screen - std::round(screen)) < 0.01) return step;
  }
  return 1;
}

}  // namespace wingabout::wayland
