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

FullScreenWatch::FullScreenWatch(Display* display, Window root)
    : display_(display),
      root_(root),
      netActiveWindow_(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)),
      netWmState_(XInternAtom(display, "_NET_WM_STATE", False)),
      netWmStateFullscreen_(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)) {}

// Our selections end with the connection; nothing to undo here.
FullScreenWatch::~FullScreenWatch() = default;

void FullScreenWatch::Start() {
  if (started_) return;
  started_ = true;
  Follow();
}

// Moves our interest to the window the root now names as active. Only its
// property and structure changes are asked for, and only while it is active.
void FullScreenWatch::Follow() {
  const FetchedProperty active(display_, root_, netActiveWindow_, XA_WINDOW, 1);
  const Window now = ReadWindow(active.Reply(), XA_WINDOW).value_or(0);
  if (now != active_) {
    // NOTE: the old window may be gone; the BadWindow that brings is one of
    // the harmless errors the shell's handler drops.
    if (selected_) XSelectInput(display_, active_, NoEventMask);
    selected_ = false;
    active_ = now;
    XWindowAttributes attrs{};
    // A window we already take events from is one of ours (a menu, a box):
    // never full screen, and its own mask must stay as it is.
    if (active_ && active_ != root_ && XGetWindowAttributes(display_, active_, &attrs) && attrs.your_event_mask == 0) {
      XSelectInput(display_, active_, PropertyChangeMask | StructureNotifyMask);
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
  bool fullScreen = false;
  const FetchedProperty states(display_, active_, netWmState_, XA_ATOM, kMaxStates);
  for (std::uint32_t state : ReadItems32(states.Reply(), XA_ATOM, 0).value_or(std::vector<std::uint32_t>{}))
    if (state == netWmStateFullscreen_) fullScreen = true;
  if (!fullScreen) return;
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(display_, active_, &attrs) || attrs.map_state != IsViewable) return;
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display_, active_, root_, 0, 0, &x, &y, &child)) return;
  area_ = Rect{x, y, x + attrs.width, y + attrs.height};
}

bool FullScreenWatch::HandleEvent(const XEvent& event) {
  if (!started_) return false;
  if (event.xany.window == root_) {
    if (event.type != PropertyNotify || event.xproperty.atom != netActiveWindow_) return false;
    Follow();
    return true;
  }
  if (!selected_ || event.xany.window != active_) return false;
  switch (event.type) {
    case PropertyNotify:
      if (event.xproperty.atom != netWmState_) return true;  // a title, a user time: nothing for us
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
