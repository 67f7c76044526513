// At most one picture per refresh of the monitor, always the latest: the
// walk keeps its 10-ms steps, but a screen that shows 60 pictures a second
// is not sent 100. Pure (times in nanoseconds of CLOCK_MONOTONIC), so the
// unit tests reach it; a shell asks it at each step and holds back the
// steps it says wait.
#pragma once

#include <cstdint>
#include <optional>

namespace wingabout::draw {

class FramePacer {
 public:
  // 60 Hz where the monitor's rate is not known (Xvfb gives none).
  static constexpr std::int64_t kDefaultPeriodNs = 16'666'667;

  // The monitor's refresh rate in Hz; an unknown or absurd one is 60.
  void SetRate(double hz) { period_ = hz >= 1 && hz <= 1000 ? static_cast<std::int64_t>(1e9 / hz) : kDefaultPeriodNs; }
  std::int64_t Period() const { return period_; }

  // Whether a picture that is ready at `now` goes on the screen at once
  // (then it counts as shown): a whole refresh after the last one shown.
  // If not, the shell holds it, the latest replacing any held before,
  // until a later step is shown or Due comes.
  bool ShowNow(std::int64_t now) {
    if (last_ && now - *last_ < period_) return false;
    last_ = now;
    return true;
  }
  // When a held picture is due: a refresh after the last one shown.
  std::int64_t Due() const { return last_ ? *last_ + period_ : 0; }
  // A held picture shown at `now`, or one shown at once outside the pacing
  // (a show after a hide, a new frame's upload).
  void Shown(std::int64_t now) { last_ = now; }

 private:
  std::int64_t period_ = kDefaultPeriodNs;
  std::optional<std::int64_t> last_;
};

}  // namespace wingabout::draw
