#include "platform/posix/double_click.h"

#include "platform/posix/xdg_settings.h"

namespace wingabout::posix {

// Unsigned arithmetic: a press just after the clock wrapped is still a
// few milliseconds after the one before it.
bool DoubleClick::Press(std::uint32_t timeMs, std::uint32_t intervalMs) {
  if (last_ && static_cast<std::uint32_t>(timeMs - *last_) <= intervalMs) {
    last_.reset();
    return true;
  }
  last_ = timeMs;
  return false;
}

bool DoubleClick::Press(std::uint32_t timeMs) {
  static const std::uint32_t interval = static_cast<std::uint32_t>(DesktopDoubleClickMs());
  return Press(timeMs, interval);
}

}  // namespace wingabout::posix
