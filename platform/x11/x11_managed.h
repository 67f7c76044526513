// Which kind of X window the fly is: an override-redirect window that we
// place and stack ourselves, or a window the WM manages but cannot decorate
// or focus, stacked by the WM in the layer we ask for. Chosen once, at the
// window's creation, from what the session says of itself; needs no display.
#pragma once

#include <string_view>

namespace wingabout::x11 {

enum class FlyWindowKind { OverrideRedirect, Managed };

// What the choice is made from, read once at start.
struct SessionFacts {
  bool WaylandSession = false;  // WAYLAND_DISPLAY is set
  bool XwaylandServer = false;  // the X server is Xwayland (its XWAYLAND extension)
  std::string_view WmName;      // the WM's _NET_WM_NAME; empty without a EWMH WM
};

// The kind of window the fly takes in that session.
FlyWindowKind ChooseFlyWindowKind(const SessionFacts& facts);

}  // namespace wingabout::x11
