// Whether the focused window is full screen, and where: followed through the
// root's _NET_ACTIVE_WINDOW and that window's _NET_WM_STATE, as the window
// manager changes them. Nothing is polled.
#pragma once

#include <optional>

#include "platform/platform.h"

#include <X11/Xlib.h>

namespace wingabout::x11 {

class FullScreenWatch {
 public:
  FullScreenWatch(Display* display, Window root);
  ~FullScreenWatch();
  FullScreenWatch(const FullScreenWatch&) = delete;
  FullScreenWatch& operator=(const FullScreenWatch&) = delete;

  // Starts following the active window. The root's PropertyChangeMask is
  // the caller's to select.
  void Start();
  bool Started() const { return started_; }
  // Takes an event that may concern the watch: the root's active window
  // changing, or the active window's state, size or end. True when it did;
  // FullScreenArea may then have changed.
  bool HandleEvent(const XEvent& event);
  // The screen area the active window covers while it is full screen.
  std::optional<Rect> FullScreenArea() const { return area_; }

 private:
  void Follow();
  void Refresh();

  Display* display_;
  Window root_;
  Atom netActiveWindow_, netWmState_, netWmStateFullscreen_;
  bool started_ = false;
  Window active_ = 0;
  bool selected_ = false;  // our PropertyChange/StructureNotify mask is on active_
  std::optional<Rect> area_;
};

}  // namespace wingabout::x11
