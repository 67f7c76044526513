// Whether the focused window is full screen, and where: followed through the
// root's _NET_ACTIVE_WINDOW and that window's _NET_WM_STATE, as the window
// manager changes them. Nothing is polled.
#pragma once

#include <optional>

#include "platform/x11/x11_connection.h"

namespace wingabout::x11 {

class FullScreenWatch {
 public:
  explicit FullScreenWatch(X11Connection& connection) : connection_(connection) {}
  FullScreenWatch(const FullScreenWatch&) = delete;
  FullScreenWatch& operator=(const FullScreenWatch&) = delete;

  // Starts following the active window, once; where a full-screen window
  // stands now, which the fly has then heard. The root's PropertyChangeMask
  // is the connection's to select.
  std::optional<Rect> Start();
  // Takes an event that may concern the watch: the root's active window
  // changing, or the active window's state, size or end. True when it did;
  // FullScreenArea may then have changed.
  bool HandleEvent(const XEvent& event);
  // The screen area the active window covers while it is full screen.
  std::optional<Rect> FullScreenArea() const { return area_; }
  // Whether FullScreenArea differs from what the fly last heard; it has
  // heard it once this answers true.
  bool TakeNews();

 private:
  void Follow();
  void Refresh();

  X11Connection& connection_;
  Atom netActiveWindow_ = 0, netWmStateFullscreen_ = 0;
  bool started_ = false;
  Window active_ = 0;
  bool selected_ = false;  // our PropertyChange/StructureNotify mask is on active_
  std::optional<Rect> area_;
  std::optional<Rect> told_;  // the area as the fly last heard it
};

}  // namespace wingabout::x11
