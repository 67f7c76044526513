#include "platform/x11/x11_loop.h"
#include "platform/posix/close_watchdog.h"
#include "platform/posix/deadline.h"
#include "platform/posix/fly_registry.h"
#include "platform/posix/process.h"
#include "platform/x11/x11_fullscreen.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_window.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace wingabout::x11 {
namespace {

// The loop Xlib's I/O error handler tells the fly through.
EventLoop* instance = nullptr;

using posix::MonotonicNs;

// Modifier and button state as the form's shift state.
TShiftState ShiftOf(unsigned state) { return state; }

}  // namespace

// The one loop of the process, which the static handlers reach.
EventLoop::EventLoop(X11Connection& connection, FlyWindow& window, Screens& screens, FullScreenWatch& fullScreen)
    : connection_(connection), window_(window), screens_(screens), fullScreen_(fullScreen) {
  instance = this;
}

// The handlers reach no loop from now on.
EventLoop::~EventLoop() { instance = nullptr; }

// The self-pipe and handlers for the termination signals, SIGCHLD and
// SIGPIPE ignored, and the I/O error handler.
void EventLoop::CatchSignals() {
  // With the loop stuck on a silent server, the close is saved as when the
  // display is gone.
  flags_.CatchSignals([this] { connection_.MarkLost(); });
  XSetIOErrorHandler(&EventLoop::OnIoError);
}

// Creates the window, shows the fly, then pumps until Terminate; a close
// asked for and the settings other flies wrote reach the fly here, never
// under an open menu or box.
int EventLoop::Run(FlyEvents& fly, const std::string& settingsPath) {
  fly_ = &fly;
  heard_.Attach(&fly);
  window_.Create();
  window_.ScreensChanged();
  // What holds at the start is told before the fly's first show, so a fly
  // started on a locked screen never appears until the unlock.
  unseen_.Start(heard_);
  heard_.Deliver();
  // The start-up has made the settings folder by the time the watch starts.
  flags_.RunMain(fly, settingsPath, [this] { Pump(nullptr); });
  window_.Unmap();
  heard_.Attach(nullptr);
  fly_ = nullptr;
  // For the end-to-end tests: what a step of the walk cost on the wire.
  if (const char* path = std::getenv("WINGABOUT_X11_STATS")) {
    if (std::FILE* f = std::fopen(path, "w")) {
      const WireStats& s = connection_.Stats();
      std::fprintf(f, "steps=%lu requests=%lu events=%lu looks=%lu asked=%lu renewals=%lu\n", s.Steps, s.Requests,
                   s.Events, s.Looks, s.Asked, s.Renewals);
      std::fclose(f);
    }
  }
  return 0;
}

// One round: send what is pending, sleep in poll() until the X socket, the
// signal pipe or the timer's deadline wakes us, then handle all of it.
void EventLoop::Pump(ModalWindow* modal) {
  if (connection_.Lost()) {
    flags_.Terminate();
    return;
  }
  Display* display = connection_.display();
  // XPending sends what is buffered and reads what has come. After a poll
  // that only the timer ended there is nothing to read: skip that syscall.
  bool readable = true;
  if (XPending(display) == 0) {
    // poll() skips entries whose descriptor is -1.
    pollfd fds[4] = {{ConnectionNumber(display), POLLIN, 0}, flags_.SignalEntry(), flags_.WatchEntry(),
                     {unseen_.BusFd(), POLLIN, 0}};
    std::optional<std::int64_t> wake = flags_.Deadline();
    // A held step waits for the next tick, which shows it or a later one;
    // only a stopped timer lets it wake the loop itself.
    const std::optional<std::int64_t> held = wake ? std::nullopt : window_.HeldStepDue();
    for (const std::optional<std::int64_t> look :
         {window_.NextStackLook(), unseen_.NextLook(), held, window_.ShapeRenewalDue()})
      if (look && (!wake || *look < *wake)) wake = look;
    const int timeout = posix::PollTimeoutMs(wake, MonotonicNs());
    const int ready = poll(fds, 4, timeout);
    if (ready > 0 && (fds[3].revents & POLLIN)) unseen_.BusReadable();
    // Taken up in the main loop, never under an open menu or box.
    if (ready > 0) flags_.Heard(fds[1], fds[2]);
    readable = ready != 0 && fds[0].revents != 0;
  }
  // XPending reads whatever arrived; a dead connection ends in OnIoError.
  WireStats& stats = connection_.Stats();
  while (readable && XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (stats.Steps > 0) ++stats.Events;
    if (modal && modal->HandleEvent(event)) continue;
    HandleEvent(event, modal != nullptr);
  }
  heard_.Deliver();
  flags_.FireTimerIfDue(fly_, MonotonicNs());
  window_.ShowHeldStepIfDue(MonotonicNs());
  window_.RenewShapeIfDue(MonotonicNs());
  window_.LookAtStackIfDue();
  unseen_.LookIfDue(MonotonicNs());
}

// Everything that reaches the fly's window or the root: each part of the
// shell takes what concerns it, and the fly hears what changed.
void EventLoop::HandleEvent(XEvent& event, bool modal) {
  if (connection_.IsCompositorEvent(event)) {
    window_.UpdateCompositing();
    return;
  }
  if (unseen_.HandleEvent(event)) return;
  if (fullScreen_.HandleEvent(event)) {
    if (fly_ && fullScreen_.TakeNews()) heard_.FullScreenWindow(fullScreen_.FullScreenArea());
    return;
  }
  switch (screens_.HandleEvent(event)) {
    case Screens::Change::Screens:
      window_.ScreensChanged();
      heard_.ScreensChanged();
      return;
    case Screens::Change::Scale:
      heard_.DisplayScaleChanged();
      return;
    case Screens::Change::Nothing:
      break;
  }
  if (connection_.HandleWindowManagerEvent(event)) {
    window_.WindowManagerChanged();
    return;
  }
  if (event.xany.window == connection_.root()) {
    if (event.type == PropertyNotify && event.xproperty.atom == connection_.atoms().XRootPmapId)
      window_.WallpaperChanged();
    return;
  }
  if (event.xany.window == window_.Id() && fly_) HandleFlyEvent(event, modal);
}

// The pointer and the close button on the fly's window, and what a WM or
// another window does to it.
void EventLoop::HandleFlyEvent(XEvent& event, bool modal) {
  switch (event.type) {
    case EnterNotify:
      // The pointer coming onto the fly, or the fly walking under it, counts
      // as a mouse move, as it does for a window on Windows.
      heard_.MouseMoved(ShiftOf(event.xcrossing.state), event.xcrossing.x, event.xcrossing.y);
      break;
    case MotionNotify:
      heard_.MouseMoved(ShiftOf(event.xmotion.state), event.xmotion.x, event.xmotion.y);
      break;
    case ButtonPress: {
      if (modal) break;  // a menu or message is open: it owns the user's clicks
      const XButtonEvent& b = event.xbutton;
      if (b.button == Button1) {
        // NOTE: the X server's time is a 32-bit count of milliseconds in
        // Xlib's wider Time.
        if (doubleClick_.Press(static_cast<std::uint32_t>(b.time)))
          heard_.DoubleClicked();
        else
          heard_.MousePressed(TMouseButton::mbLeft, ShiftOf(b.state), b.x, b.y);
      } else if (b.button == Button2) {
        heard_.MousePressed(TMouseButton::mbMiddle, ShiftOf(b.state), b.x, b.y);
      } else if (b.button == Button3) {
        heard_.MousePressed(TMouseButton::mbRight, ShiftOf(b.state), b.x, b.y);
        heard_.ContextMenu(b.x_root, b.y_root);
      }
      break;
    }
    case ButtonRelease: {
      if (modal) break;
      const XButtonEvent& b = event.xbutton;
      const TMouseButton button = b.button == Button1   ? TMouseButton::mbLeft
                                  : b.button == Button2 ? TMouseButton::mbMiddle
                                                        : TMouseButton::mbRight;
      if (b.button <= Button3) heard_.MouseReleased(button, ShiftOf(b.state), b.x, b.y);
      break;
    }
    case ClientMessage: {
      const Atoms& atoms = connection_.atoms();
      if (event.xclient.message_type == atoms.WmProtocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == atoms.WmDeleteWindow)
        flags_.RequestClose(false);
      break;
    }
    case PropertyNotify:
      window_.PropertyChanged();
      break;
    case VisibilityNotify:
      if (event.xvisibility.state != VisibilityUnobscured) window_.Obscured();
      break;
    default:
      break;
  }
}

// NOTE: Xlib's I/O error handler must not return (Xlib exits if it does). The
// session is over, so the settings are saved here without touching X, and
// the process ends with 0 as any other close does.
int EventLoop::OnIoError(Display*) {
  static bool inside = false;
  if (!posix::ClaimSessionClose()) for (;;) pause();  // the watchdog closes
  if (!inside && instance && instance->fly_) {
    inside = true;
    instance->connection_.MarkLost();
    instance->fly_->Close(TCloseReason::crSession);
  }
  posix::FlyEntry::RemoveOwn();  // _exit runs no destructor
  _exit(0);
}

}  // namespace wingabout::x11
