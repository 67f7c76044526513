// What a Linux shell heard while it read its display, kept for the fly to
// hear once the reading is over. Both shells tell the fly this way.
//
// Why a queue and not a call from inside the reading: a handler may open
// the menu or a box, which runs the loop again; run from inside
// wl_display_dispatch_pending (or halfway through Xlib's queue) that nested
// loop would read the display while the outer read is still under way, and
// libwayland's dispatch does not take that. After the reading, nothing is
// half done, and the events still reach the fly in the order they came.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "platform/events.h"

namespace wingabout::posix {

class FlyQueue {
 public:
  // The fly to tell; nullptr (before the loop runs and after it) lets what
  // is heard go unheard.
  void Attach(FlyEvents* fly);
  FlyEvents* Fly() const { return fly_; }
  bool Empty() const { return pending_.empty(); }

  void MouseMoved(TShiftState shift, int x, int y) { Add({Kind::Moved, TMouseButton::mbLeft, shift, x, y}); }
  void MousePressed(TMouseButton button, TShiftState shift, int x, int y) { Add({Kind::Pressed, button, shift, x, y}); }
  void MouseReleased(TMouseButton button, TShiftState shift, int x, int y) { Add({Kind::Released, button, shift, x, y}); }
  void DoubleClicked() { Add({Kind::DoubleClicked}); }
  void ContextMenu(int screenX, int screenY) { Add({Kind::ContextMenu, TMouseButton::mbLeft, 0, screenX, screenY}); }
  void ScreensChanged() { Add({Kind::Screens}); }
  void DisplayScaleChanged() { Add({Kind::Scale}); }
  void FullScreenWindow(std::optional<Rect> area);
  void ScreenUnseen(Unseen cause, bool holds) {
    Event e{Kind::Unseen};
    e.Cause = cause;
    e.Covered = holds;
    Add(e);
  }
  // Whether a fly is attached to hear what comes.
  bool Attached() const { return fly_ != nullptr; }

  // Tells the fly everything heard so far, in order. A handler that runs
  // the loop again finds the queue empty and fills it anew; those events
  // are told by that inner round.
  void Deliver();

 private:
  enum class Kind : std::uint8_t {
    Moved,
    Pressed,
    Released,
    DoubleClicked,
    ContextMenu,
    Screens,
    Scale,
    FullScreen,
    Unseen
  };
  struct Event {
    Kind What;
    TMouseButton Button = TMouseButton::mbLeft;
    TShiftState Shift = 0;
    int X = 0, Y = 0;
    bool Covered = false;  // FullScreen: whether Area holds a window; Unseen: whether the cause holds
    Rect Area{};
    wingabout::Unseen Cause = wingabout::Unseen::ScreenSaver;
  };
  void Add(const Event& e) {
    if (fly_) pending_.push_back(e);
  }

  FlyEvents* fly_ = nullptr;
  std::vector<Event> pending_;
  std::vector<Event> spare_;  // the last round's list, kept: a step allocates nothing
};

}  // namespace wingabout::posix
