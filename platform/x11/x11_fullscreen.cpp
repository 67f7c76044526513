#include "platform/x11/x11_fullscreen.h"
#include "platform/x11/x11_fetch.h"

#include <X11/Xatom.h>

#include <cstdint>
#include <vector>

namespace wingabout::x11 {
namespace {

// A window manager lists a handful of states; anything past this is not a
// state list we want to read.
constexpr long kMaxStates = 64;

}  // namespace

// Interns the watch's own atoms and follows the active window from now on.
std::optional<Rect> FullScreenWatch::Start() {
  if (!started_) {
    Display* d = connection_.display();
    netActiveWindow_ = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    netWmStateFullscreen_ = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    started_ = true;
    Follow();
  }
  told_ = area_;
  return told_;
}

// Compares with what the fly heard last, and counts the area as heard.
bool FullScreenWatch::TakeNews() {
  if (area_ == told_) return false;
  told_ = area_;
  return true;
}

// Moves our interest to the window the root now names as active. Only its
// property and structure changes are asked for, and only while it is active.
void FullScreenWatch::Follow() {
  Display* display = connection_.display();
  const Window root = connection_.root();
  const FetchedProperty active(display, root, netActiveWindow_, XA_WINDOW, 1);
  const Window now = ReadWindow(active.Reply(), XA_WINDOW).value_or(0);
  if (now != active_) {
    // NOTE: the old window may be gone; the BadWindow that brings is one of
    // the harmless errors the shell's handler drops.
    if (selected_) XSelectInput(display, active_, NoEventMask);
    selected_ = false;
    active_ = now;
    XWindowAttributes attrs{};
    // A window we already take events from is one of ours (a menu, a box):
    // never full screen, and its own mask must stay as it is.
    if (active_ && active_ != root && XGetWindowAttributes(display, active_, &attrs) && attrs.your_event_mask == 0) {
      XSelectInput(display, active_, PropertyChangeMask | StructureNotifyMask);
      selected_ = true;
    }
  }
  Refresh();
}

// Reads whether the active window is full screen and, if so, the screen
// area it covers. Two round trips, only when something about it changed.
void FullScreenWatch::Refresh() {
  area_.reset();
  if (!selected_) return;
  Display* display = connection_.display();
  bool fullScreen = false;
  const FetchedProperty states(display, active_, connection_.atoms().NetWmState, XA_ATOM, kMaxStates);
  for (std::uint32_t state : ReadItems32(states.Reply(), XA_ATOM, 0).value_or(std::vector<std::uint32_t>{}))
    if (state == netWmStateFullscreen_) fullScreen = true;
  if (!fullScreen) return;
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(display, active_, &attrs) || attrs.map_state != IsViewable) return;
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, active_, connection_.root(), 0, 0, &x, &y, &child)) return;
  area_ = Rect{x, y, x + attrs.width, y + attrs.height};
}

// Follows a new active window, or reads the active one's state again.
bool FullScreenWatch::HandleEvent(const XEvent& event) {
  if (!started_) return false;
  if (event.xany.window == connection_.root()) {
    if (event.type != PropertyNotify || event.xproperty.atom != netActiveWindow_) return false;
    Follow();
    return true;
  }
  if (!selected_ || event.xany.window != active_) return false;
  switch (event.type) {
    case PropertyNotify:
      if (event.xproperty.atom != connection_.atoms().NetWmState) return true;  // a title, a user time: nothing for us
      Refresh();
      return true;
    case ConfigureNotify:
    case MapNotify:
    case UnmapNotify:
      Refresh();
      return true;
    case DestroyNotify:
      selected_ = false;
      area_.reset();
      return true;
    default:
      return true;
  }
}

}  // namespace wingabout::x11
