#include "platform/x11/x11_fullscreen.h"

#include <X11/Xatom.h>

#include <vector>

namespace wingabout::x11 {
namespace {

// The items of a 32-bit property of the given type, at most `limit` of them;
// empty when the property is missing or of another type or format.
std::vector<unsigned long> ReadItems(Display* d, Window w, Atom property, Atom type, long limit) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  const int rc = XGetWindowProperty(d, w, property, 0, limit, False, type, &actualType, &format, &count, &after, &data);
  if (rc == Success && data && actualType == type && format == 32 && count <= static_cast<unsigned long>(limit)) {
    // Xlib hands 32-bit items as longs, whatever the size of a long.
    const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
    out.assign(items, items + count);
  }
  if (data) XFree(data);
  return out;
}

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
  const std::vector<unsigned long> active = ReadItems(display_, root_, netActiveWindow_, XA_WINDOW, 1);
  const Window now = active.empty() ? 0 : static_cast<Window>(active[0]);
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
  for (unsigned long state : ReadItems(display_, active_, netWmState_, XA_ATOM, kMaxStates))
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
