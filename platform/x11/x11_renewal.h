// When the fly's input shape is set again after the window last changed, for
// a compositor that forgets an X window's input shape at each new picture.
//
// mutter 43 (GNOME on Wayland, through Xwayland) takes an X window's input
// shape when a ShapeNotify tells it the shape changed, and applies it to the
// window's surface before its next paint. Each picture Xwayland then commits
// for that surface resets the surface's input to all of it, until the next
// change of shape. Xwayland commits a picture in its own time (at the
// compositor's next frame), so a step's new outline most often reaches mutter
// before the step's picture does: the fly held still would then catch clicks
// on its clear pixels. mutter also compares a new shape with the one it had
// and does nothing for the same one, so sending the outline again is not
// enough: the renewal takes one pixel of the outline out, then puts it back.
//
// The renewals follow the window's last change (a move, a picture, a map):
// the first once Xwayland has most often committed the step's picture, the
// others in case a loaded compositor took it later. A walk keeps pushing them
// back, so a walking fly sends none. Pure (times in nanoseconds of
// CLOCK_MONOTONIC).
#pragma once

#include <cstdint>
#include <optional>

namespace wingabout::x11 {

class ShapeRenewal {
 public:
  // After the change: 50 ms (three frames at 60 Hz: Xwayland has most often
  // committed the picture by then), then 150 ms, 400 ms and a second, for a
  // loaded compositor that takes the picture later. Four: the pixel is back
  // after the last.
  static constexpr std::int64_t kGapsNs[] = {50'000'000, 100'000'000, 250'000'000, 600'000'000};
  static constexpr int kRenewals = static_cast<int>(sizeof kGapsNs / sizeof kGapsNs[0]);

  // The window moved or showed a new picture at `now`.
  void Changed(std::int64_t now) {
    next_ = now + kGapsNs[0];
    made_ = 0;
  }
  // Nothing more to renew: the window is off the screen, or its shape is one
  // no renewal is wanted for.
  void Stop() { made_ = kRenewals; }
  // When the next renewal is due, if one is.
  std::optional<std::int64_t> Due() const {
    if (made_ >= kRenewals) return std::nullopt;
    return next_;
  }
  // Whether a renewal is due at `now`; if so, it counts as made. Each next
  // one keeps its gap from this one, however late this was: two shapes that
  // reach the compositor together count as the last one alone.
  bool Take(std::int64_t now) {
    if (made_ >= kRenewals || now < next_) return false;
    if (++made_ < kRenewals) next_ = now + kGapsNs[made_];
    return true;
  }

 private:
  std::int64_t next_ = 0;
  int made_ = kRenewals;
};

}  // namespace wingabout::x11
