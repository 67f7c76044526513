#include "platform/x11/x11_loop.h"
#include "platform/posix/process.h"
#include "platform/posix/xdg_settings.h"
#include "platform/x11/x11_fullscreen.h"
#include "platform/x11/x11_monitors.h"
#include "platform/posix/deadline.h"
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
  signals_.Catch();
  XSetIOErrorHandler(&EventLoop::OnIoError);
}

// Creates the window, shows the fly, then pumps until Terminate; a close
// asked for and the settings other flies wrote reach the fly here, never
// under an open menu or box.
int EventLoop::Run(FlyEvents& fly, const std::string& settingsPath) {
  fly_ = &fly;
  window_.Create();
  window_.ScreensChanged();
  unseen_.Start(fly);
  fly.Show();
  // The start-up has made the settings folder; from now on every fly's save
  // reaches this one too.
  settingsWatch_.Start(settingsPath);
  while (!terminated_) {
    if (closeRequested_) {
      closeRequested_ = false;
      fly.Close(sessionEnding_ ? TCloseReason::crSession : TCloseReason::crUser);
      continue;
    }
    if (settingsChanged_) {
      settingsChanged_ = false;
      fly.SettingsChanged();
    }
    Pump(nullptr);
  }
  window_.Unmap();
  fly_ = nullptr;
  // For the end-to-end tests: what a step of the walk cost on the wire.
  if (const char* path = std::getenv("WINGABOUT_X11_STATS")) {
    if (std::FILE* f = std::fopen(path, "w")) {
      const WireStats& s = connection_.Stats();
      std::fprintf(f, "steps=%lu requests=%lu events=%lu looks=%lu asked=%lu\n", s.Steps, s.Requests, s.Events,
                   s.Looks, s.Asked);
      std::fclose(f);
    }
  }
  return 0;
}

// One round: send what is pending, sleep in poll() until the X socket, the
// signal pipe or the timer's deadline wakes us, then handle all of it.
void EventLoop::Pump(ModalWindow* modal) {
  if (connection_.Lost()) {
    terminated_ = true;
    return;
  }
  Display* display = connection_.display();
  // XPending sends what is buffered and reads what has come. After a poll
  // that only the timer ended there is nothing to read: skip that syscall.
  bool readable = true;
  if (XPending(display) == 0) {
    // poll() skips entries whose descriptor is -1.
    pollfd fds[4] = {{ConnectionNumber(display), POLLIN, 0},
                     {signals_.fd(), POLLIN, 0},
                     {settingsWatch_.fd(), POLLIN, 0},
                     {unseen_.BusFd(), POLLIN, 0}};
    std::optional<std::int64_t> wake = deadline_;
    // A held step waits for the next tick, which shows it or a later one;
    // only a stopped timer lets it wake the loop itself.
    const std::optional<std::int64_t> held = deadline_ ? std::nullopt : window_.HeldStepDue();
    for (const std::optional<std::int64_t> look : {window_.NextStackLook(), unseen_.NextLook(), held})
      if (look && (!wake || *look < *wake)) wake = look;
    const int timeout = posix::PollTimeoutMs(wake, MonotonicNs());
    const int ready = poll(fds, 4, timeout);
    if (ready > 0 && (fds[3].revents & POLLIN)) unseen_.BusReadable();
    if (ready > 0 && (fds[1].revents & POLLIN) && signals_.Drain()) {
      closeRequested_ = true;
      sessionEnding_ = true;
    }
    // Taken up in the main loop, never under an open menu or box.
    if (ready > 0 && (fds[2].revents & POLLIN) && settingsWatch_.Drain()) settingsChanged_ = true;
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
  FireTimerIfDue();
  window_.ShowHeldStepIfDue(MonotonicNs());
  window_.LookAtStackIfDue();
  unseen_.LookIfDue(MonotonicNs());
}

// Ticks on a fixed rhythm: the next deadline is set before the fly runs, so
// a handler that restarts or stops the timer has the last word.
void EventLoop::FireTimerIfDue() {
  if (!deadline_ || !fly_) return;
  const std::int64_t now = MonotonicNs();
  if (now < *deadline_) return;
  deadline_ = posix::NextDeadline(*deadline_, interval_, now);
  fly_->TimerFired();
}

// At least a millisecond apart, the first tick one interval from now.
void EventLoop::StartTimer(int intervalMs) {
  interval_ = static_cast<std::int64_t>(intervalMs > 0 ? intervalMs : 1) * 1'000'000;
  deadline_ = MonotonicNs() + interval_;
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
    if (fly_ && fullScreen_.TakeNews()) fly_->FullScreenWindow(fullScreen_.FullScreenArea());
    return;
  }
  switch (screens_.HandleEvent(event)) {
    case Screens::Change::Screens:
      window_.ScreensChanged();
      if (fly_) fly_->ScreensChanged();
      return;
    case Screens::Change::Scale:
      if (fly_) fly_->DisplayScaleChanged();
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
      fly_->MouseMoved(ShiftOf(event.xcrossing.state), event.xcrossing.x, event.xcrossing.y);
      break;
    case MotionNotify:
      fly_->MouseMoved(ShiftOf(event.xmotion.state), event.xmotion.x, event.xmotion.y);
      break;
    case ButtonPress: {
      if (modal) break;  // a menu or message is open: it owns the user's clicks
      const XButtonEvent& b = event.xbutton;
      if (b.button == Button1) {
        // The desktop's own double-click time, read at the first click.
        static const Time doubleClickMs = static_cast<Time>(posix::DesktopDoubleClickMs());
        if (haveLeftPress_ && b.time - lastLeftPress_ <= doubleClickMs) {
          haveLeftPress_ = false;
          fly_->DoubleClicked();
        } else {
          haveLeftPress_ = true;
          lastLeftPress_ = b.time;
          fly_->MousePressed(TMouseButton::mbLeft, ShiftOf(b.state), b.x, b.y);
        }
      } else if (b.button == Button2) {
        fly_->MousePressed(TMouseButton::mbMiddle, ShiftOf(b.state), b.x, b.y);
      } else if (b.button == Button3) {
        fly_->MousePressed(TMouseButton::mbRight, ShiftOf(b.state), b.x, b.y);
        fly_->ContextMenu(b.x_root, b.y_root);
      }
      break;
    }
    case ButtonRelease: {
      if (modal) break;
      const XButtonEvent& b = event.xbutton;
      const TMouseButton button = b.button == Button1   ? TMouseButton::mbLeft
                                  : b.button == Button2 ? TMouseButton::mbMiddle
                                                        : TMouseButton::mbRight;
      if (b.button <= Button3) fly_->MouseReleased(button, ShiftOf(b.state), b.x, b.y);
      break;
    }
    case ClientMessage: {
      const Atoms& atoms = connection_.atoms();
      if (event.xclient.message_type == atoms.WmProtocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == atoms.WmDeleteWindow)
        closeRequested_ = true;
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
  if (!inside && instance && instance->fly_) {
    inside = true;
    instance->connection_.MarkLost();
    instance->fly_->Close(TCloseReason::crSession);
  }
  _exit(0);
}

}  // namespace wingabout::x11
