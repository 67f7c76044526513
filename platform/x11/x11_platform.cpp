#include "platform/x11/x11_platform.h"
#include "platform/posix/process.h"
#include "platform/x11/x11_fetch.h"
#include "platform/x11/x11_fullscreen.h"
#include "platform/x11/x11_pure.h"
#include "platform/x11/x11_screens.h"
#include "platform/x11/x11_stack.h"
#include "platform/x11/x11_text.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wingabout::x11 {
namespace {

constexpr Time kDoubleClickMs = 400;
// A walk shows 8 headings of 6 frames; all of them stay on the server.
constexpr std::size_t kFrameCacheLimit = 48;
// How often OnTop looks for a window above the fly where no VisibilityNotify comes.
constexpr std::int64_t kStackCheckNs = 500'000'000;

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
  compositing_ = XGetSelectionOwner(display(), atoms().CompositorSelection) != None;
  // Counted among this display's flies for as long as we run; without the
  // entry the fly runs all the same, with no limit to what Add starts.
  const std::optional<std::string> flies =
      posix::RegistryFolder(DisplayString(display()), std::getenv("XDG_RUNTIME_DIR"));
  if (!flies || !registry_.Register(*flies, getpid()))
    std::fprintf(stderr, "wingabout: flies of this display cannot be counted (%s)\n",
                 flies ? flies->c_str() : "no private folder for them");
}

// Gives back what we hold on the server; the connection then closes.
X11Platform::~X11Platform() {
  fullScreen_.reset();
  if (display()) {
    FreeFrames();
    if (gc_) XFreeGC(display(), gc_);
    if (window_) XDestroyWindow(display(), window_);
    if (colormap_) XFreeColormap(display(), colormap_);
  }
  instance = nullptr;
}

// Min and max size equal to the frame: a WM that sees the window offers no
// resize, and a tiling one floats it.
void X11Platform::WriteSizeHints() {
  XSizeHints size{};
  size.flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize;
  size.x = left_;
  size.y = top_;
  size.width = size.min_width = size.max_width = width_ > 0 ? width_ : 1;
  size.height = size.min_height = size.max_height = height_ > 0 ? height_ : 1;
  XSetWMNormalHints(display(), window_, &size);
}

// The fly's window: ARGB where the server has such a visual, override-
// redirect, never focused. Hidden at first.
// NOTE: override-redirect because the X window managers of Wayland
// compositors place managed windows themselves: sway centres a floating
// window at every configure (and widens it to its 75 x 50 minimum), weston
// frames and places it; both then ignore our moves. No WM moves, frames,
// tiles or centres such a window, on X11 or under Xwayland, and it is on
// every workspace. The WM hints stay for pagers and tools that read them.
void X11Platform::CreateWindow() {
  connection_.WatchErrors();
  XVisualInfo info{};
  argb_ = XMatchVisualInfo(display(), screen(), 32, TrueColor, &info) != 0;
  if (argb_) {
    visual_ = info.visual;
    depth_ = 32;
    colormap_ = XCreateColormap(display(), root(), visual_, AllocNone);
  } else {
    // Without an alpha channel the bounding shape alone cuts the fly out.
    visual_ = DefaultVisual(display(), screen());
    depth_ = DefaultDepth(display(), screen());
    colormap_ = 0;
  }
  XSetWindowAttributes attrs{};
  attrs.background_pixel = 0;
  attrs.border_pixel = 0;
  attrs.colormap = colormap_ ? colormap_ : DefaultColormap(display(), screen());
  // No ExposureMask: once a frame is shown the window's background is that
  // frame's pixmap, and the server repaints exposures from it.
  // No StructureNotifyMask either: it would send a ConfigureNotify back for
  // every step, and wake us a second time each tick. A WM's frame is noticed
  // by the properties it sets on a window it manages (WM_STATE at least).
  attrs.event_mask = EventMask();
  attrs.override_redirect = True;
  window_ = XCreateWindow(display(), root(), left_, top_, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                          0, depth_, InputOutput, visual_,
                          CWBackPixel | CWBorderPixel | CWColormap | CWEventMask | CWOverrideRedirect, &attrs);
  SetCommonProperties(window_, "Wingabout", "fly", "_NET_WM_WINDOW_TYPE_UTILITY");
  SetIcon(window_);
  WriteSizeHints();
  // Every workspace: 0xFFFFFFFF is "all desktops".
  const long allDesktops = 0xFFFFFFFFL;
  XChangeProperty(display(), window_, atoms().NetWmDesktop, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&allDesktops), 1);
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = False;
  hints.initial_state = NormalState;
  XSetWMHints(display(), window_, &hints);
  // flags = decorations, decorations = none
  const long motif[5] = {2, 0, 0, 0, 0};
  XChangeProperty(display(), window_, atoms().MotifWmHints, atoms().MotifWmHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  WriteNetWmState();
  // No GraphicsExpose/NoExpose replies to our copies: nothing of ours is
  // ever copied from a place that could be covered.
  XGCValues gcValues{};
  gcValues.graphics_exposures = False;
  gc_ = XCreateGC(display(), window_, GCGraphicsExposures, &gcValues);
  // One round trip at start: a window the server refused (no memory, a bad
  // visual) would otherwise give an invisible fly and no word about it.
  if (const unsigned char code = connection_.EndWatch()) windowError_ = X11Connection::TaggedError(code);
  sentLeft_ = left_;
  sentTop_ = top_;
  sentWidth_ = width_;
  sentHeight_ = height_;
}

// The states the window asks for at map time.
void X11Platform::WriteNetWmState() {
  Atom states[4] = {atoms().NetWmStateSkipTaskbar, atoms().NetWmStateSkipPager, atoms().NetWmStateSticky,
                    atoms().NetWmStateAbove};
  XChangeProperty(display(), window_, atoms().NetWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states), topmost_ ? 4 : 3);
}

// ---------------------------------------------------------------------------
// The loop

int X11Platform::Run(FlyEvents& form) {
  form_ = &form;
  CreateWindow();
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
  if (window_) XUnmapWindow(display(), window_);
  XFlush(display());
  form_ = nullptr;
  // For the end-to-end tests: what a step of the walk cost on the wire.
  if (const char* path = std::getenv("WINGABOUT_X11_STATS")) {
    if (std::FILE* f = std::fopen(path, "w")) {
      std::fprintf(f, "steps=%lu requests=%lu events=%lu looks=%lu asked=%lu\n", stepStats_.Steps,
                   stepStats_.Requests, stepStats_.Events, stepStats_.Looks, stepStats_.Asked);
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
  FlushGeometry();
  // XPending sends what is buffered and reads what has come. After a poll
  // that only the timer ended there is nothing to read: skip that syscall.
  bool readable = true;
  if (XPending(display()) == 0) {
    // poll() skips entries whose descriptor is -1.
    pollfd fds[3] = {{ConnectionNumber(display()), POLLIN, 0},
                     {signalPipe[0], POLLIN, 0},
                     {settingsWatch_.fd(), POLLIN, 0}};
    std::optional<std::int64_t> wake = deadline_;
    if (StackCheckWanted() && (!wake || stackCheckAt_ < *wake)) wake = stackCheckAt_;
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
  while (readable && XPending(display()) > 0) {
    XEvent event;
    XNextEvent(display(), &event);
    if (stepStats_.Steps > 0) ++stepStats_.Events;
    if (modal && modal->HandleEvent(event)) continue;
    HandleEvent(event, modal != nullptr);
  }
  FireTimerIfDue();
  CheckStackIfDue();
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

// NOTE: a redirected window gets no VisibilityNotify when something covers
// it: one a compositor redirects (picom; every Wayland compositor's
// Xwayland), and an ARGB window on any X server, which Composite redirects
// by itself. The stack is then looked at twice a second, paused fly or not.
// Under Xwayland this matters for clicks too: X picks the window for a click
// by its own stacking, whatever the compositor draws on top.
bool X11Platform::StackCheckWanted() const {
  return topmost_ && mapped_ && (compositing_ || argb_) && !connection_.Lost();
}

// Raises the fly if a window covers it and the time for a look has come.
void X11Platform::CheckStackIfDue() {
  if (!StackCheckWanted()) return;
  const std::int64_t now = MonotonicNs();
  if (now < stackCheckAt_) return;
  stackCheckAt_ = now + kStackCheckNs;
  RaiseIfCovered();
}

void X11Platform::StartTimer(int intervalMs) {
  interval_ = static_cast<std::int64_t>(intervalMs > 0 ? intervalMs : 1) * 1'000'000;
  deadline_ = MonotonicNs() + interval_;
}

// Everything that reaches the fly's window or the root.
void X11Platform::HandleEvent(XEvent& event, bool modal) {
  if (connection_.IsCompositorEvent(event)) {
    UpdateCompositing();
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
    CheckFramed();  // a WM that comes or goes takes or gives back our window
    if (window_ && !connection_.Lost()) XSelectInput(display(), window_, EventMask());
    return;
  }
  if (event.xany.window == root()) return;
  if (event.xany.window != window_ || !form_) return;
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
      // A WM frames a window only once it is asked to map it.
      if (mapped_) CheckFramed();
      break;
    case VisibilityNotify:
      // No WM keeps an override-redirect window above: we restack
      // ourselves whenever something covers the fly (a window of the
      // screen's depth, where no compositor runs).
      if (topmost_ && mapped_ && event.xvisibility.state != VisibilityUnobscured) RaiseIfCovered();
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

// ---------------------------------------------------------------------------
// The fly's window

bool X11Platform::MakeLayered(std::uint32_t& errorCode) {
  if (windowError_) {
    errorCode = windowError_;
    return false;
  }
  if (window_) return true;
  errorCode = ENXIO;
  return false;
}

// The core sets Left and Top one by one; X hears of them once, as one
// configure, at the draw or before we sleep.
void X11Platform::FlushGeometry() {
  if (!window_ || connection_.Lost()) return;
  const bool moved = left_ != sentLeft_ || top_ != sentTop_;
  const bool sized = width_ != sentWidth_ || height_ != sentHeight_;
  if (!moved && !sized) return;
  if (sized) {
    XMoveResizeWindow(display(), window_, left_, top_, static_cast<unsigned>(width_ > 0 ? width_ : 1),
                      static_cast<unsigned>(height_ > 0 ? height_ : 1));
    WriteSizeHints();
  } else
    XMoveWindow(display(), window_, left_, top_);
  sentLeft_ = left_;
  sentTop_ = top_;
  sentWidth_ = width_;
  sentHeight_ = height_;
}

// Shows the composed frame. A frame seen before is already on the server:
// the step is then at most four small requests: the move, the window's
// background pointed at that frame's pixmap, its outline (when it differs)
// and a copy of the pixmap into the window. The server repaints exposures
// from the background itself, so no Expose ever comes back to us.
bool X11Platform::UpdateLayered(const LayeredUpdate& update) {
  if (!window_ || connection_.Lost()) return false;
  const unsigned long firstRequest = XNextRequest(display());
  const std::size_t bytes = static_cast<std::size_t>(update.Width) * static_cast<std::size_t>(update.Height) * 4;
  if (update.Width <= 0 || update.Height <= 0 || update.Pixels.size() < bytes) return false;
  left_ = update.X;
  top_ = update.Y;
  width_ = update.Width;
  height_ = update.Height;
  FlushGeometry();
  // NOTE: the blend's constant alpha is 255 for every draw the form makes
  // once it is shown; a whole-window opacity has no cheap equivalent here.
  // A frame of ours is known by its identity; other pixels by a hash of them.
  const std::uint64_t key = update.FrameId != 0 ? (std::uint64_t{1} << 63) | update.FrameId
                                                : FrameKey(update.Pixels.first(bytes), update.Width, update.Height);
  if (shownFrame_ >= 0 && frames_[static_cast<std::size_t>(shownFrame_)].Key == key) return true;

  int index = -1;
  for (std::size_t i = 0; i < frames_.size(); ++i)
    if (frames_[i].Key == key) index = static_cast<int>(i);
  const bool uploaded = index < 0;
  if (uploaded) index = UploadFrame(update, key);
  if (index < 0) return false;
  ServerFrame& frame = frames_[static_cast<std::size_t>(index)];
  frame.LastUse = ++useClock_;
  shownFrame_ = index;
  // NOTE: the background first, then the outline: what the new outline
  // uncovers is painted from the new picture, so the old one never shows
  // outside the new outline; the copy then replaces the rest. A copy clips
  // to the outline box by box, where a clear's tiled fill would test every
  // box of the outline against every other.
  XSetWindowBackgroundPixmap(display(), window_, frame.Picture);
  if (shapedKey_ != frame.MaskKey) ApplyShape();
  XCopyArea(display(), frame.Picture, window_, gc_, 0, 0, static_cast<unsigned>(update.Width),
            static_cast<unsigned>(update.Height), 0, 0);
  if (!uploaded) {
    ++stepStats_.Steps;
    stepStats_.Requests += XNextRequest(display()) - firstRequest;
  }
  return true;
}

// Puts a new frame and its outline on the server, making room when the cache
// is full. The index of its entry; -1 when Xlib could not describe the image.
int X11Platform::UploadFrame(const LayeredUpdate& update, std::uint64_t key) {
  const auto w = static_cast<unsigned>(update.Width), h = static_cast<unsigned>(update.Height);
  // Premultiplied BGRA in memory is ARGB32 read as little-endian words; Xlib
  // swaps for a server of the other byte order and never writes the data.
  XImage* image = XCreateImage(display(), visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<std::uint8_t*>(update.Pixels.data())), w, h, 32,
                               update.Width * 4);
  if (!image) return -1;
  image->byte_order = LSBFirst;
  ServerFrame frame;
  frame.Key = key;
  // A round trip per new frame (a few dozen in all): a pixmap the server
  // could not make must fail this draw, not leave the fly invisible.
  connection_.WatchErrors();
  frame.Picture = XCreatePixmap(display(), window_, w, h, static_cast<unsigned>(depth_));
  XPutImage(display(), frame.Picture, gc_, image, 0, 0, 0, 0, w, h);
  image->data = nullptr;  // the pixels belong to the core
  XDestroyImage(image);
  if (connection_.EndWatch() != 0) {
    XFreePixmap(display(), frame.Picture);
    return -1;
  }
  BuildShapeMask(update.Pixels, update.Width, update.Height, maskScratch_);
  frame.MaskKey = FrameKey(maskScratch_, update.Width, update.Height);
  // NOTE: no 1-bit pixmaps: Xlib loads libXcursor (and libXrender) at the
  // first one, to watch for cursors, and the server would turn the bitmap
  // into a region at every change of outline.
  OutlineRectangles(maskScratch_, update.Width, update.Height, outlineScratch_);
  frame.Outline.reserve(outlineScratch_.size());
  for (const OutlineRect& r : outlineScratch_) frame.Outline.push_back({r.X, r.Y, r.Width, r.Height});

  if (frames_.size() < kFrameCacheLimit) {
    frames_.push_back(std::move(frame));
    return static_cast<int>(frames_.size() - 1);
  }
  std::vector<std::uint64_t> lastUse;
  for (const ServerFrame& f : frames_) lastUse.push_back(f.LastUse);
  const int victim = EntryToEvict(lastUse, shownFrame_);
  ServerFrame& old = frames_[static_cast<std::size_t>(victim)];
  // The server holds a background pixmap while it is in use, so this one is
  // not freed under the window's feet.
  XFreePixmap(display(), old.Picture);
  old = std::move(frame);
  return victim;
}

void X11Platform::FreeFrames() {
  for (const ServerFrame& f : frames_) XFreePixmap(display(), f.Picture);
  frames_.clear();
  shownFrame_ = -1;
}

// Input shape always (clicks on clear pixels fall through); bounding shape
// only where no compositor blends the alpha for us.
void X11Platform::ApplyShape() {
  if (!connection_.HasShape() || shownFrame_ < 0) return;
  // The shown entry is never evicted: its outline is the one to set.
  ServerFrame& frame = frames_[static_cast<std::size_t>(shownFrame_)];
  std::vector<XRectangle>& rects = frame.Outline;
  const int count = static_cast<int>(rects.size());
  // NOTE: a reparenting WM (openbox) shapes its frame from our bounding shape
  // only; the input shape alone would leave the frame catching the clicks.
  // A bounding shape of every pixel with alpha > 0 hides nothing a compositor
  // would show, so it is set there too.
  const bool wantBounding = !compositing_ || !argb_ || reparented_;
  // The bounding shape bounds input as well: one shape request per frame is
  // enough, and the other kind goes back to the whole window once.
  if (wantBounding) {
    XShapeCombineRectangles(display(), window_, ShapeBounding, 0, 0, rects.data(), count, ShapeSet, YXBanded);
    if (!boundingShaped_) XShapeCombineMask(display(), window_, ShapeInput, 0, 0, None, ShapeSet);
  } else {
    XShapeCombineRectangles(display(), window_, ShapeInput, 0, 0, rects.data(), count, ShapeSet, YXBanded);
    if (boundingShaped_) XShapeCombineMask(display(), window_, ShapeBounding, 0, 0, None, ShapeSet);
  }
  boundingShaped_ = wantBounding;
  shapedKey_ = frame.MaskKey;
}

// VisibilityNotify tells us when something covers the fly, which OnTop
// answers by raising it.
long X11Platform::EventMask() {
  return ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | PropertyChangeMask |
         VisibilityChangeMask;
}

// Whether a top-level window above the fly hides it from the user: a viewable,
// ordinary window. Popups (override-redirect: menus, tooltips) stay above it,
// and so does every window of ours, a fly's menu and message boxes
// included, of this process or another: two flies that overlap would
// otherwise raise themselves over each other for ever, and a fly would climb
// over its own menu. Those two never cover, whatever they do later; a window
// not on the screen may cover once it is.
X11Platform::Cover X11Platform::Covers(Window w) {
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(display(), w, &attrs)) return Cover::NotNow;
  if (attrs.override_redirect) return Cover::Never;
  // A frame that does not hold its client yet may hold one of ours later.
  if (attrs.map_state != IsViewable) return Cover::NotNow;
  return IsOurs(w, 1) ? Cover::Never : Cover::Yes;
}

// Whether a window is one of ours, by its class; under a reparenting WM the
// root's child is the frame, and ours is the client inside it.
bool X11Platform::IsOurs(Window w, int depth) {
  XClassHint cls{};
  if (XGetClassHint(display(), w, &cls)) {
    const bool ours = cls.res_class && std::strcmp(cls.res_class, "Wingabout") == 0;
    if (cls.res_name) XFree(cls.res_name);
    if (cls.res_class) XFree(cls.res_class);
    return ours;
  }
  if (depth <= 0) return false;
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display(), w, &rootReturn, &parent, &children, &count)) return false;
  bool ours = false;
  for (unsigned i = 0; i < count && !ours; ++i) ours = IsOurs(children[i], depth - 1);
  if (children) XFree(children);
  return ours;
}

// Raises the fly when an ordinary window lies above it. One round trip for
// the stack, and one or two for each window above the fly not seen before:
// the other flies, all popups, are remembered, so a look costs the same with
// sixty flies as with one.
void X11Platform::RaiseIfCovered() {
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display(), root(), &rootReturn, &parent, &children, &count)) return;
  std::vector<unsigned long> stack(children, children + count);
  if (children) XFree(children);
  bool covered = false;
  ++stepStats_.Looks;
  for (unsigned long w : stackMemory_.ToAsk(stack, window_)) {
    ++stepStats_.Asked;
    const Cover cover = Covers(w);
    if (cover == Cover::Never) stackMemory_.NeverCovers(w);
    if (cover == Cover::Yes) {
      covered = true;
      break;
    }
  }
  if (covered) XRaiseWindow(display(), window_);
}

// With OnTop off the fly walks beneath every ordinary window: at the bottom
// of the stack, or just above the desktop window of a desktop that has one
// (Xfce, KDE, a file manager's desktop), which would otherwise hide it.
void X11Platform::LowerBeneathWindows() {
  Window desktop = None;
  const FetchedProperty stacking(display(), root(), atoms().NetClientListStacking, XA_WINDOW);
  for (std::uint32_t client : ReadItems32(stacking.Reply(), XA_WINDOW).value_or(std::vector<std::uint32_t>{})) {
    const FetchedProperty type(display(), client, atoms().NetWmWindowType, XA_ATOM, 1);
    if (ReadCardinal(type.Reply(), XA_ATOM) != atoms().NetWmWindowTypeDesktop) break;
    desktop = client;
  }
  // A reparenting WM stacks the desktop's frame, the root's child above it.
  while (desktop != None) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display(), desktop, &rootReturn, &parent, &children, &count)) desktop = None;
    if (children) XFree(children);
    if (desktop == None || parent == root()) break;
    desktop = parent;
  }
  if (desktop == None) {
    XLowerWindow(display(), window_);
    return;
  }
  XWindowChanges changes{};
  changes.sibling = desktop;
  changes.stack_mode = Above;
  XConfigureWindow(display(), window_, CWSibling | CWStackMode, &changes);
}

// Whether a WM's frame holds the window now; reshapes when that changed. A
// round trip, but only when a property of ours or the WM changes.
void X11Platform::CheckFramed() {
  if (!window_ || connection_.Lost()) return;
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display(), window_, &rootReturn, &parent, &children, &count)) return;
  if (children) XFree(children);
  const bool framed = parent != root();
  if (framed == reparented_) return;
  reparented_ = framed;
  ApplyShape();
}

// A compositor started or stopped: switch the bounding shape on or off.
void X11Platform::UpdateCompositing() {
  const bool now = XGetSelectionOwner(display(), atoms().CompositorSelection) != None;
  if (now == compositing_) return;
  compositing_ = now;
  ApplyShape();
}

// Maps the window: on top with OnTop, beneath the windows without.
void X11Platform::MapFly() {
  if (!window_ || mapped_) return;
  if (withdrawn_) {
    // NOTE: openbox drops the _NET_WM_STATE of a window it lets go, as EWMH
    // asks; the states go back on before the window is managed again.
    withdrawn_ = false;
    WriteNetWmState();
  }
  FlushGeometry();
  if (topmost_) {
    XMapRaised(display(), window_);
  } else {
    LowerBeneathWindows();
    XMapWindow(display(), window_);
  }
  mapped_ = true;
  XFlush(display());
}

// NOTE: the 500 ms grow-in is left out: a window the size of one frame
// gains nothing from it, and it would cost a resize per step.
void X11Platform::AnimateShow(int) { MapFly(); }

void X11Platform::ShowPlain() { MapFly(); }

// Takes the window off the screen, withdrawn as ICCCM says, so that no WM
// keeps a frame or a taskbar entry for it. The server keeps its picture.
void X11Platform::HideWindow() {
  if (!window_ || connection_.Lost() || !mapped_) return;
  XWithdrawWindow(display(), window_, screen());
  mapped_ = false;
  withdrawn_ = true;
  XFlush(display());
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

// No WM stacks an override-redirect window: we restack ourselves, and keep
// _NET_WM_STATE saying what we do for the tools that read it.
void X11Platform::SetTopmost(bool topmost) {
  topmost_ = topmost;
  if (!window_ || connection_.Lost()) return;
  WriteNetWmState();
  if (!mapped_) return;
  if (topmost)
    XRaiseWindow(display(), window_);
  else
    LowerBeneathWindows();
}

// The monitor the fly's body stands on, for the menu and the message boxes;
// before the fly is first shown, the primary, where it is about to appear.
Monitor X11Platform::FlyMonitor() {
  const std::vector<Monitor> all = Monitors();
  if (!mapped_) return PrimaryMonitor(all);
  return MonitorAt(all, left_ + width_ / 2, top_ + height_ / 2);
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
