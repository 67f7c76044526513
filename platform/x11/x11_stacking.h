// Where the fly stands in the stack of windows. No WM stacks an
// override-redirect window, so the shell does it: raised over a window that
// covers the fly while OnTop is on, or laid beneath every ordinary window
// while it is off. What a look at the stack remembers between looks is
// StackMemory's (x11_stack.h), which needs no display.
#pragma once

#include <cstdint>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_stack.h"

namespace wingabout::x11 {

class Stacking {
 public:
  explicit Stacking(X11Connection& connection) : connection_(connection) {}
  Stacking(const Stacking&) = delete;
  Stacking& operator=(const Stacking&) = delete;

  // Raises `fly` when an ordinary window lies above it.
  void RaiseIfCovered(Window fly);
  // Lays `fly` beneath every ordinary window, above the desktop's own.
  void LowerBeneathWindows(Window fly);
  // Asks the WM to keep a managed `fly` above ordinary windows, or beneath them.
  void AskForLayer(Window fly, bool topmost);
  // When the next look at the stack is due (CLOCK_MONOTONIC, ns), for a
  // window that the server does not tell of being covered.
  std::int64_t NextLook() const { return nextLook_; }
  // Looks at the stack above `fly` if the time for a look has come.
  void LookIfDue(Window fly);

 private:
  enum class Cover { Yes, Never, NotNow };
  Cover Covers(Window w);
  bool IsOurs(Window w, int depth);

  X11Connection& connection_;
  StackMemory memory_;        // windows above the fly that never cover it
  std::int64_t nextLook_ = 0;
};

}  // namespace wingabout::x11
