// The connection to the X server and what every part of the shell takes from
// it: the display, the screen and its root, the atoms, the optional
// extensions, the watch on errors of our own requests, the properties that
// name a window of ours, and whether a window manager runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// NOTE: Xlib defines Below, Status, None, Bool, True and False as macros; the
// core's headers come first so those names in them stay untouched. Every
// header of this shell that needs Xlib's types takes them from here, after
// the shell interface; a file that needs more of the core's headers includes
// those before any of this shell's.
#include "platform/platform.h"

#include <X11/Xlib.h>

namespace wingabout::x11 {

// The atoms the shell uses at every turn, interned once at the connection.
struct Atoms {
  Atom WmProtocols = 0, WmDeleteWindow = 0, MotifWmHints = 0, NetWmWindowType = 0, NetWmState = 0,
       NetWmStateAbove = 0, NetWmStateSkipTaskbar = 0, NetWmStateSkipPager = 0, NetWmPid = 0, NetWmName = 0,
       Utf8String = 0, NetWorkarea = 0, NetCurrentDesktop = 0, NetSupportingWmCheck = 0, CompositorSelection = 0,
       NetWmDesktop = 0, NetWmStateSticky = 0, NetWmIcon = 0, NetClientListStacking = 0,
       NetWmWindowTypeDesktop = 0, XRootPmapId = 0, NetWmStateBelow = 0;
};

// What a step of the walk cost on the wire, for the end-to-end tests: steps
// that showed a frame already on the server and the requests they sent, the
// events that came in once the first such step was shown, and the looks at
// the stack with the windows asked about in them.
struct WireStats {
  unsigned long Steps = 0, Requests = 0, Events = 0, Looks = 0, Asked = 0;
  unsigned long Renewals = 0;  // input shapes renewed for the compositor (x11_renewal.h)
};

class X11Connection {
 public:
  X11Connection() = default;
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  // Opens the display named by $DISPLAY; false when none could be opened.
  bool Open();
  // Open and not lost: requests may be sent.
  bool Usable() const { return display_ && !lost_; }
  Display* display() const { return display_; }
  int screen() const { return screen_; }
  Window root() const { return root_; }
  const Atoms& atoms() const { return atoms_; }
  bool HasShape() const { return shapeOk_; }
  // Whether XFixes keeps regions (version 2 on), so each frame's outline can
  // live on the server and a step only names it.
  bool HasRegions() const { return shapeOk_ && fixesRegions_; }
  // Whether the event says the compositor's selection changed hands.
  bool IsCompositorEvent(const XEvent& event) const;
  // The server went away: nothing may be sent to it any more.
  void MarkLost() { lost_ = true; }
  bool Lost() const { return lost_; }
  WireStats& Stats() { return stats_; }

  // Starts watching the requests sent from now on for errors.
  void WatchErrors();
  // Waits until the server has handled every watched request; the code of
  // the first error among them, 0 when all went through.
  unsigned char EndWatch();
  // An X error code as the form's error codes carry it, apart from errno's.
  static std::uint32_t TaggedError(unsigned char code);
  // The text for an error code: the server's words for an X error, the C
  // library's for an errno value.
  std::string ErrorText(std::uint32_t code) const;

  // Sets the name, class, pid and window type every window of ours carries.
  void SetCommonProperties(Window w, const char* name, const char* instance, const char* type);
  // Gives a window of ours the program's icon (_NET_WM_ICON).
  void SetIcon(Window w);

  // Whether a EWMH window manager runs; asked of the server once per change.
  bool WindowManagerRunning();
  // True when the event says the window manager may have come or gone; the
  // answer of WindowManagerRunning is then asked afresh.
  bool HandleWindowManagerEvent(const XEvent& event);
  // The running EWMH WM's _NET_WM_NAME ("Mutter", "Weston WM"); empty
  // without one, or when it gives no name.
  std::string WindowManagerName();
  // Whether the X server is Xwayland: it offers the XWAYLAND extension, or
  // (Xwayland 22, which has none) names its RandR outputs XWAYLAND0...
  bool IsXwayland();

 private:
  static int OnError(Display* display, XErrorEvent* event);

  Display* display_ = nullptr;
  int screen_ = 0;
  Window root_ = 0;
  Atoms atoms_;
  int xfixesEvent_ = -1;  // first XFixes event code, -1 without XFixes
  bool shapeOk_ = false;
  bool fixesRegions_ = false;
  bool lost_ = false;
  WireStats stats_;
  std::optional<bool> wmRunning_;
  std::optional<bool> xwayland_;  // IsXwayland's answer, once it had one
  Window wmCheckWindow_ = 0;  // the WM's check window we watch for its end
};

}  // namespace wingabout::x11
