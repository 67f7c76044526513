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
// The two renewals follow the window's last change (a move, a picture, a
// map): the first once Xwayland has surely committed the step's picture, the
// second in case a loaded compositor took longer; the pixel is back after it. A walk keeps pushing them
// back, so a walking fly sends none. Pure (times in nanoseconds of
// CLOCK_MONOTONIC).
#pragma once

#include <cstdint>
#include <optional>

namespace wingabout::x11 {

class ShapeRenewal {
 public:
  // Three frames at 60 Hz after the change, then most of a second later.
  static constexpr std::int64_t kSoonNs = 50'000'000;
  static constexpr std::int64_t kAgainNs = 450'000'000;

  // The window moved or showed a new picture at `now`.
  void Changed(std::int64_t now) {
    next_ = now + kSoonNs;
    left_ = 2;
  }
  // Nothing more to renew: the window is off the screen, or its shape is one
  // no renewal is wanted for.
  void Stop() { left_ = 0; }
  // When the next renewal is due, if one is.
  std::optional<std::int64_t> Due() const {
    if (left_ == 0) return std::nullopt;
    return next_;
  }
  // Whether a renewal is due at `now`; if so, it counts as made. The second
  // comes a while after the first, however late that was: two shapes that
  // reach the compositor together count as the last one alone.
  bool Take(std::int64_t now) {
    if (left_ == 0 || now < next_) return false;
    --left_;
    next_ = now + kAgainNs;
    return true;
  }

 private:
  std::int64_t next_ = 0;
  int left_ = 0;
};

}  // namespace wingabout::x11
