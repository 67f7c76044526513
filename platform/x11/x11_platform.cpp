#include "platform/x11/x11_platform.h"
#include "platform/posix/process.h"
#include "platform/x11/x11_fullscreen.h"
#include "platform/x11/x11_pure.h"
#include "platform/x11/x11_text.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace wingabout::x11 {
namespace {

constexpr Time kDoubleClickMs = 400;

// The self-pipe that carries a termination signal into the poll loop.
int signalPipe[2] = {-1, -1};
X11Platform* instance = nullptr;

using posix::MonotonicNs;

// Modifier and button state as the form's shift state.
TShiftState ShiftOf(unsigned state) { return state; }

}  // namespace

// ---------------------------------------------------------------------------
// Set-up and tear-down

// Installs the signal handlers and connects; the window comes in Run.
X11Platform::X11Platform(int argc, char** argv) {
  instance = this;
  if (argc > 1) firstArgument_ = argv[1];

  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    struct sigaction sa {};
    sa.sa_handler = &X11Platform::OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
  }
  // Added flies are never waited for: let the kernel reap them.
  struct sigaction child {};
  child.sa_handler = SIG_IGN;
  sigemptyset(&child.sa_mask);
  child.sa_flags = SA_NOCLDWAIT;
  sigaction(SIGCHLD, &child, nullptr);
  // NOTE: libxcb writes to the socket without MSG_NOSIGNAL; a server that went
  // away would kill us by SIGPIPE before the I/O error handler could save.
  signal(SIGPIPE, SIG_IGN);

  XSetIOErrorHandler(&X11Platform::OnIoError);
  if (!connection_.Open()) return;
  screens_.Open();
  window_.UpdateCompositing();
  // Counted among this display's flies for as long as we run; without the
  // entry the fly runs all the same, with no limit to what Add starts.
  const std::optional<std::string> flies =
      posix::RegistryFolder(DisplayString(display()), std::getenv("XDG_RUNTIME_DIR"));
  if (!flies || !registry_.Register(*flies, getpid()))
    std::fprintf(stderr, "wingabout: flies of this display cannot be counted (%s)\n",
                 flies ? flies->c_str() : "no private folder for them");
}

// The parts give back what they hold on the server; the connection then closes.
X11Platform::~X11Platform() {
  fullScreen_.reset();
  instance = nullptr;
}

// ---------------------------------------------------------------------------
// The loop

int X11Platform::Run(FlyEvents& form) {
  form_ = &form;
  window_.Create();
  form.Show();
  // The start-up has made the settings folder; from now on every fly's save
  // reaches this one too.
  settingsWatch_.Start(settings_.SettingsPath());
  while (!terminated_) {
    if (closeRequested_) {
      closeRequested_ = false;
      form.Close(sessionEnding_ ? TCloseReason::crSession : TCloseReason::crUser);
      continue;
    }
    if (settingsChanged_) {
      settingsChanged_ = false;
      form.SettingsChanged();
    }
    Pump(nullptr);
  }
  window_.Unmap();
  form_ = nullptr;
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
void X11Platform::Pump(ModalWindow* modal) {
  if (connection_.Lost()) {
    terminated_ = true;
    return;
  }
  window_.FlushGeometry();
  // XPending sends what is buffered and reads what has come. After a poll
  // that only the timer ended there is nothing to read: skip that syscall.
  bool readable = true;
  if (XPending(display()) == 0) {
    // poll() skips entries whose descriptor is -1.
    pollfd fds[3] = {{ConnectionNumber(display()), POLLIN, 0},
                     {signalPipe[0], POLLIN, 0},
                     {settingsWatch_.fd(), POLLIN, 0}};
    std::optional<std::int64_t> wake = deadline_;
    if (const std::optional<std::int64_t> look = window_.NextStackLook(); look && (!wake || *look < *wake))
      wake = look;
    const int timeout = PollTimeoutMs(wake, MonotonicNs());
    const int ready = poll(fds, 3, timeout);
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      char buf[16];
      while (read(signalPipe[0], buf, sizeof buf) > 0) {
      }
      closeRequested_ = true;
      sessionEnding_ = true;
    }
    // Taken up in the main loop, never under an open menu or box.
    if (ready > 0 && (fds[2].revents & POLLIN) && settingsWatch_.Drain()) settingsChanged_ = true;
    readable = ready != 0 && fds[0].revents != 0;
  }
  // XPending reads whatever arrived; a dead connection ends in OnIoError.
  WireStats& stats = connection_.Stats();
  while (readable && XPending(display()) > 0) {
    XEvent event;
    XNextEvent(display(), &event);
    if (stats.Steps > 0) ++stats.Events;
    if (modal && modal->HandleEvent(event)) continue;
    HandleEvent(event, modal != nullptr);
  }
  FireTimerIfDue();
  window_.LookAtStackIfDue();
}

// Ticks on a fixed rhythm: the next deadline is set before the form runs, so
// a handler that restarts or stops the timer has the last word.
void X11Platform::FireTimerIfDue() {
  if (!deadline_ || !form_) return;
  const std::int64_t now = MonotonicNs();
  if (now < *deadline_) return;
  deadline_ = NextDeadline(*deadline_, interval_, now);
  form_->TimerFired();
}

void X11Platform::StartTimer(int intervalMs) {
  interval_ = static_cast<std::int64_t>(intervalMs > 0 ? intervalMs : 1) * 1'000'000;
  deadline_ = MonotonicNs() + interval_;
}

// Everything that reaches the fly's window or the root.
void X11Platform::HandleEvent(XEvent& event, bool modal) {
  if (connection_.IsCompositorEvent(event)) {
    window_.UpdateCompositing();
    return;
  }
  if (fullScreen_ && fullScreen_->HandleEvent(event)) {
    ReportFullScreen();
    return;
  }
  switch (screens_.HandleEvent(event)) {
    case Screens::Change::Screens:
      if (form_) form_->ScreensChanged();
      return;
    case Screens::Change::Scale:
      if (form_) form_->DisplayScaleChanged();
      return;
    case Screens::Change::Nothing:
      break;
  }
  if (connection_.HandleWindowManagerEvent(event)) {
    window_.WindowManagerChanged();
    return;
  }
  if (event.xany.window == root()) return;
  if (event.xany.window != window_.Id() || !form_) return;
  switch (event.type) {
    case EnterNotify:
      // The pointer coming onto the fly, or the fly walking under it, counts
      // as a mouse move, as it does for a window on Windows.
      form_->MouseMoved(ShiftOf(event.xcrossing.state), event.xcrossing.x, event.xcrossing.y);
      break;
    case MotionNotify:
      form_->MouseMoved(ShiftOf(event.xmotion.state), event.xmotion.x, event.xmotion.y);
      break;
    case ButtonPress: {
      if (modal) break;  // a menu or message is open: it owns the user's clicks
      const XButtonEvent& b = event.xbutton;
      if (b.button == Button1) {
        if (haveLeftPress_ && b.time - lastLeftPress_ <= kDoubleClickMs) {
          haveLeftPress_ = false;
          form_->DoubleClicked();
        } else {
          haveLeftPress_ = true;
          lastLeftPress_ = b.time;
          form_->MousePressed(TMouseButton::mbLeft, ShiftOf(b.state), b.x, b.y);
        }
      } else if (b.button == Button2) {
        form_->MousePressed(TMouseButton::mbMiddle, ShiftOf(b.state), b.x, b.y);
      } else if (b.button == Button3) {
        form_->MousePressed(TMouseButton::mbRight, ShiftOf(b.state), b.x, b.y);
        form_->ContextMenu(b.x_root, b.y_root);
      }
      break;
    }
    case ButtonRelease: {
      if (modal) break;
      const XButtonEvent& b = event.xbutton;
      const TMouseButton button = b.button == Button1   ? TMouseButton::mbLeft
                                  : b.button == Button2 ? TMouseButton::mbMiddle
                                                        : TMouseButton::mbRight;
      if (b.button <= Button3) form_->MouseReleased(button, ShiftOf(b.state), b.x, b.y);
      break;
    }
    case ClientMessage:
      if (event.xclient.message_type == atoms().WmProtocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == atoms().WmDeleteWindow)
        closeRequested_ = true;
      break;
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

// SIGTERM, SIGINT, SIGHUP: a byte into the pipe; the loop closes the form.
void X11Platform::OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  if (signalPipe[1] >= 0) (void)!write(signalPipe[1], &byte, 1);
  errno = saved;
}

// NOTE: Xlib's I/O error handler must not return (Xlib exits if it does). The
// session is over, so the settings are saved here without touching X, and
// the process ends with 0 as any other close does.
int X11Platform::OnIoError(Display*) {
  static bool inside = false;
  if (!inside && instance && instance->form_) {
    inside = true;
    instance->connection_.MarkLost();
    instance->form_->Close(TCloseReason::crSession);
  }
  _exit(0);
}

// Starts following the focused window; where a full-screen one stands now.
std::optional<Rect> X11Platform::WatchFullScreen() {
  if (!display() || connection_.Lost()) return std::nullopt;
  if (!fullScreen_) fullScreen_ = std::make_unique<FullScreenWatch>(display(), root());
  fullScreen_->Start();
  fullScreenReported_ = fullScreen_->FullScreenArea();
  return fullScreenReported_;
}

// Tells the fly when a full-screen window comes, moves or goes.
void X11Platform::ReportFullScreen() {
  const std::optional<Rect> now = fullScreen_->FullScreenArea();
  if (now == fullScreenReported_ || !form_) return;
  fullScreenReported_ = now;
  form_->FullScreenWindow(now);
}

// The monitor the fly's body stands on, for the menu and the message boxes;
// before the fly is first shown, the primary, where it is about to appear.
Monitor X11Platform::FlyMonitor() {
  const std::vector<Monitor> all = Monitors();
  if (!window_.Mapped()) return PrimaryMonitor(all);
  const Rect body = window_.Bounds();
  return MonitorAt(all, body.Left + (body.Right - body.Left) / 2, body.Top + (body.Bottom - body.Top) / 2);
}

// ---------------------------------------------------------------------------
// Frames, process, clock

std::span<const std::uint8_t> X11Platform::FindFrame(std::string_view name) { return EmbeddedFrame(name); }

DecodedPng X11Platform::DecodePng(std::span<const std::uint8_t> png) { return DecodePngBytes(png); }

std::string X11Platform::ProgramPath() {
  if (programPath_.empty()) programPath_ = posix::OwnProgramPath();
  return programPath_;
}

bool X11Platform::LaunchCopy(std::string_view argument) {
  return posix::SpawnWithArgument(ProgramPath(), std::string(argument), false);
}

// The desktop's own opener for addresses, looked up in PATH.
bool X11Platform::OpenAddress(std::string_view address) {
  return posix::SpawnWithArgument("xdg-open", std::string(address), true);
}

std::uint64_t X11Platform::ClockTicks() { return posix::ClockSeed(); }

std::uint32_t X11Platform::ProcessId() { return static_cast<std::uint32_t>(getpid()); }

// The session is ending: one line on standard error, which the session's
// log keeps.
void X11Platform::LogError(std::string_view title, std::string_view text) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(), static_cast<int>(text.size()),
               text.data());
  std::fflush(stderr);
}

}  // namespace wingabout::x11
