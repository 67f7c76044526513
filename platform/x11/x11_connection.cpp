#include "platform/png_decode.h"
#include "platform/embedded_icons.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_fetch.h"
#include "platform/x11/x11_pure.h"

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace wingabout::x11 {
namespace {

// X errors of the requests being watched: those that make the fly's window
// and its frames' pixmaps. Xlib reports errors to one global handler.
struct ErrorWatch {
  bool Active = false;
  unsigned long First = 0;  // the serial of the first watched request
  unsigned char Code = 0;   // the first error's code; 0: none yet
};
ErrorWatch errorWatch;

// Error codes given to the form carry this tag, so ErrorText can tell an X
// error from an errno value.
constexpr std::uint32_t kXErrorTag = 0x58000000;

// Interns every atom of Atoms; the compositor's selection is the screen's own.
Atoms InternAtoms(Display* d, int screen) {
  const auto get = [d](const char* name) { return XInternAtom(d, name, False); };
  Atoms a;
  a.WmProtocols = get("WM_PROTOCOLS");
  a.WmDeleteWindow = get("WM_DELETE_WINDOW");
  a.MotifWmHints = get("_MOTIF_WM_HINTS");
  a.NetWmWindowType = get("_NET_WM_WINDOW_TYPE");
  a.NetWmState = get("_NET_WM_STATE");
  // The wallpaper's pixmap, as feh, nitrogen, hsetroot and the desktops set it.
  a.XRootPmapId = get("_XROOTPMAP_ID");
  a.NetWmStateAbove = get("_NET_WM_STATE_ABOVE");
  a.NetWmStateBelow = get("_NET_WM_STATE_BELOW");
  a.NetWmStateSkipTaskbar = get("_NET_WM_STATE_SKIP_TASKBAR");
  a.NetWmStateSkipPager = get("_NET_WM_STATE_SKIP_PAGER");
  a.NetWmPid = get("_NET_WM_PID");
  a.NetWmName = get("_NET_WM_NAME");
  a.Utf8String = get("UTF8_STRING");
  a.NetWorkarea = get("_NET_WORKAREA");
  a.NetCurrentDesktop = get("_NET_CURRENT_DESKTOP");
  a.NetSupportingWmCheck = get("_NET_SUPPORTING_WM_CHECK");
  a.CompositorSelection = get(("_NET_WM_CM_S" + std::to_string(screen)).c_str());
  a.NetWmDesktop = get("_NET_WM_DESKTOP");
  a.NetWmStateSticky = get("_NET_WM_STATE_STICKY");
  a.NetWmIcon = get("_NET_WM_ICON");
  a.NetClientListStacking = get("_NET_CLIENT_LIST_STACKING");
  a.NetWmWindowTypeDesktop = get("_NET_WM_WINDOW_TYPE_DESKTOP");
  return a;
}

}  // namespace

// Installs the error handler, connects and asks for what the root tells us.
bool X11Connection::Open() {
  XSetErrorHandler(&X11Connection::OnError);
  display_ = XOpenDisplay(nullptr);
  if (!display_) return false;
  fcntl(ConnectionNumber(display_), F_SETFD, FD_CLOEXEC);
  screen_ = DefaultScreen(display_);
  root_ = RootWindow(display_, screen_);
  atoms_ = InternAtoms(display_, screen_);

  int shapeEvent = 0, shapeError = 0;
  shapeOk_ = XShapeQueryExtension(display_, &shapeEvent, &shapeError);
  int fixesError = 0;
  if (XFixesQueryExtension(display_, &xfixesEvent_, &fixesError)) {
    XFixesSelectSelectionInput(display_, root_, atoms_.CompositorSelection,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    // libXfixes asked for the version when it met the display: no round trip.
    int major = 0, minor = 0;
    fixesRegions_ = XFixesQueryVersion(display_, &major, &minor) && major >= 2;
  } else {
    xfixesEvent_ = -1;
  }
  // The work area, the desktop and the WM come and go as root properties.
  XSelectInput(display_, root_, PropertyChangeMask | StructureNotifyMask);
  return true;
}

// Closes the display, the last thing of ours on the server going with it.
X11Connection::~X11Connection() {
  if (display_) XCloseDisplay(display_);
}

// XFixes is asked about the compositor's selection only: any selection
// event of its is about that.
bool X11Connection::IsCompositorEvent(const XEvent& event) const {
  return xfixesEvent_ >= 0 && event.type == xfixesEvent_ + XFixesSelectionNotify;
}

// From the next request on, the first error is kept for EndWatch.
void X11Connection::WatchErrors() { errorWatch = {true, NextRequest(display_), 0}; }

// A round trip: once it returns, the server has answered every watched request.
unsigned char X11Connection::EndWatch() {
  XSync(display_, False);
  errorWatch.Active = false;
  return errorWatch.Code;
}

// The X error code in the low byte, the tag above it.
std::uint32_t X11Connection::TaggedError(unsigned char code) { return kXErrorTag | code; }

// XGetErrorText for a tagged code, strerror for any other.
std::string X11Connection::ErrorText(std::uint32_t code) const {
  if ((code & 0xFF000000u) == kXErrorTag && display_) {
    char text[256] = {};
    XGetErrorText(display_, static_cast<int>(code & 0xFFu), text, sizeof text);
    return text;
  }
  return std::strerror(static_cast<int>(code));
}

// Errors about windows that went away between our request and its arrival
// (a destroyed menu, a focus on an unmapped box, a dead WM's check window)
// are harmless. Those of the watched requests are kept for the draw to report.
int X11Connection::OnError(Display*, XErrorEvent* event) {
  // A property read of someone else's window (gone by now) is never ours to report.
  if (errorWatch.Active && errorWatch.Code == 0 && event->serial >= errorWatch.First &&
      event->request_code != X_GetProperty)
    errorWatch.Code = event->error_code;
  return 0;
}

// Names the window for the WM, for pagers and for anyone searching by pid.
void X11Connection::SetCommonProperties(Window w, const char* name, const char* instance, const char* type) {
  XStoreName(display_, w, name);
  XChangeProperty(display_, w, atoms_.NetWmName, atoms_.Utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name), static_cast<int>(std::strlen(name)));
  XClassHint cls{const_cast<char*>(instance), const_cast<char*>("Wingabout")};
  XSetClassHint(display_, w, &cls);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  char* hostList[] = {host};
  XTextProperty machine{};
  if (XStringListToTextProperty(hostList, 1, &machine)) {
    XSetWMClientMachine(display_, w, &machine);
    XFree(machine.value);
  }
  const long pid = getpid();
  XChangeProperty(display_, w, atoms_.NetWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  const Atom typeAtom = XInternAtom(display_, type, False);
  XChangeProperty(display_, w, atoms_.NetWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&typeAtom), 1);
  Atom protocols[] = {atoms_.WmDeleteWindow};
  XSetWMProtocols(display_, w, protocols, 1);
}

// Gives a window the program's own icon, every size the artwork has.
void X11Connection::SetIcon(Window w) {
  // One size at a time, decoded, packed and sent (the first replaces, the
  // rest append): no more than one size's pixels and words are ever on the
  // heap, and none stay there, as a window is given its icon only once.
  int mode = PropModeReplace;
  for (std::span<const std::uint8_t> png : EmbeddedIcons()) {
    const DecodedPng decoded = DecodePngBytes(png);
    const IconImage image{decoded.Width, decoded.Height, decoded.Rgba};
    const std::vector<long> items = NetWmIconItems({&image, 1});
    if (items.empty()) continue;
    XChangeProperty(display_, w, atoms_.NetWmIcon, XA_CARDINAL, 32, mode,
                    reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
    mode = PropModeAppend;
  }
}

// Whether a EWMH window manager announces itself: the root names a check
// window that names itself. A live WM's check window is watched, so that
// its end (the WM crashed and left the root's value behind) is noticed.
bool X11Connection::WindowManagerRunning() {
  if (wmRunning_) return *wmRunning_;
  const FetchedProperty onRoot(display_, root_, atoms_.NetSupportingWmCheck, XA_WINDOW, 1);
  const std::optional<std::uint32_t> check = ReadWindow(onRoot.Reply(), XA_WINDOW);
  std::optional<std::uint32_t> named;
  if (check) {
    const FetchedProperty onCheck(display_, *check, atoms_.NetSupportingWmCheck, XA_WINDOW, 1);
    named = ReadWindow(onCheck.Reply(), XA_WINDOW);
  }
  wmRunning_ = WindowManagerCheckHolds(check, named);
  if (*wmRunning_ && wmCheckWindow_ != *check) {
    wmCheckWindow_ = *check;
    XSelectInput(display_, wmCheckWindow_, StructureNotifyMask);
  }
  return *wmRunning_;
}

// A WM announced on the root (or its announcement changed), or the end of
// the check window of the one we saw.
bool X11Connection::HandleWindowManagerEvent(const XEvent& event) {
  if (event.type == PropertyNotify && event.xany.window == root_ &&
      event.xproperty.atom == atoms_.NetSupportingWmCheck) {
    wmRunning_.reset();
    return true;
  }
  if (event.type == DestroyNotify && wmCheckWindow_ && event.xdestroywindow.window == wmCheckWindow_) {
    // The WM is gone; its value on the root may stay behind.
    wmCheckWindow_ = 0;
    wmRunning_.reset();
    return true;
  }
  return false;
}

// The name the WM gives its check window. A round trip or two, asked once
// at the fly window's creation.
std::string X11Connection::WindowManagerName() {
  if (!WindowManagerRunning()) return {};
  const FetchedProperty name(display_, wmCheckWindow_, atoms_.NetWmName, atoms_.Utf8String, 64);
  return ReadText(name.Reply(), atoms_.Utf8String, 256).value_or(std::string{});
}

// NOTE: Xwayland 23 and later offer the XWAYLAND extension; before it (22
// in Debian 12) Xwayland is known by the names it gives its RandR
// outputs: XWAYLAND0 and on. The server does not change under a connection:
// asked once (again only while it had no output to tell by).
bool X11Connection::IsXwayland() {
  if (!display_) return false;
  if (xwayland_) return *xwayland_;
  int opcode = 0, event = 0, error = 0;
  if (XQueryExtension(display_, "XWAYLAND", &opcode, &event, &error)) return *(xwayland_ = true);
  if (!XRRQueryExtension(display_, &event, &error)) return *(xwayland_ = false);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root_);
  if (!resources) return false;
  bool named = false;
  if (resources->noutput > 0) {
    if (XRROutputInfo* output = XRRGetOutputInfo(display_, resources, resources->outputs[0])) {
      named = output->name && std::strncmp(output->name, "XWAYLAND", 8) == 0;
      XRRFreeOutputInfo(output);
      xwayland_ = named;
    }
  }
  XRRFreeScreenResources(resources);
  return named;
}

}  // namespace wingabout::x11
