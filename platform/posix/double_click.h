// The double-click rule both Linux shells keep: a left press within the
// desktop's double-click time of the last one that began a click.
#pragma once

#include <cstdint>
#include <optional>

namespace wingabout::posix {

class DoubleClick {
 public:
  // A left press at `timeMs` (the display server's clock, which wraps at
  // 2^32 ms): true when it ends a double-click, which then begins no other.
  bool Press(std::uint32_t timeMs, std::uint32_t intervalMs);
  // The same with the desktop's own double-click time, read at the first click.
  bool Press(std::uint32_t timeMs);

 private:
  std::optional<std::uint32_t> last_;  // the press that began a click
};

}  // namespace wingabout::posix
