#include "platform/x11/x11_window.h"
#include "platform/posix/process.h"
#include "platform/x11/x11_fetch.h"
#include "platform/x11/x11_managed.h"
#include "platform/x11/x11_props.h"
#include "platform/x11/x11_pure.h"
#include "platform/x11/x11_stacking.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace wingabout::x11 {
// Frees the frames, the GC, the window and its colormap; the connection
// closes after them.
FlyWindow::~FlyWindow() {
  Display* d = connection_.display();
  if (!d) return;
  frames_.Free();
  blend_.Free();
  if (gc_) XFreeGC(d, gc_);
  if (id_) XDestroyWindow(d, id_);
  if (colormap_) XFreeColormap(d, colormap_);
}

// The fly's window: ARGB where the server has such a visual, override-
// redirect (or, where that is better, a managed dock: x11_managed.h), never
// focused. Hidden at first.
// NOTE: override-redirect because the X window managers of Wayland
// compositors place managed windows themselves: sway centres a floating
// window at every configure (and widens it to its 75 x 50 minimum), weston
// frames and places it; both then ignore our moves. No WM moves, frames,
// tiles or centres such a window, on X11 or under Xwayland, and it is on
// every workspace. The WM hints stay for pagers and tools that read them.
void FlyWindow::Create() {
  Display* d = connection_.display();
  const int screen = connection_.screen();
  const Atoms& atoms = connection_.atoms();
  // Asked before the watch below: an error in asking (a WM check window
  // that has just gone) is not the fly's window being refused.
  kind_ = ChosenKind();
  connection_.WatchErrors();
  XVisualInfo info{};
  argb_ = XMatchVisualInfo(d, screen, 32, TrueColor, &info) != 0;
  if (argb_) {
    visual_ = info.visual;
    depth_ = 32;
    colormap_ = XCreateColormap(d, connection_.root(), visual_, AllocNone);
  } else {
    // Without an alpha channel the bounding shape alone cuts the fly out.
    visual_ = DefaultVisual(d, screen);
    depth_ = DefaultDepth(d, screen);
    colormap_ = 0;
  }
  XSetWindowAttributes attrs{};
  attrs.background_pixel = 0;
  attrs.border_pixel = 0;
  attrs.colormap = colormap_ ? colormap_ : DefaultColormap(d, screen);
  // No ExposureMask: once a frame is shown the window's background is that
  // frame's pixmap, and the server repaints exposures from it.
  // No StructureNotifyMask either: it would send a ConfigureNotify back for
  // every step, and wake us a second time each tick. A WM's frame is noticed
  // by the properties it sets on a window it manages (WM_STATE at least).
  attrs.event_mask = EventMask();
  attrs.override_redirect = kind_ == FlyWindowKind::OverrideRedirect ? True : False;
  id_ = XCreateWindow(d, connection_.root(), wanted_.Left, wanted_.Top, static_cast<unsigned>(wanted_.Width),
                      static_cast<unsigned>(wanted_.Height), 0, depth_, InputOutput, visual_,
                      CWBackPixel | CWBorderPixel | CWColormap | CWEventMask | CWOverrideRedirect, &attrs);
  // NOTE: mutter lays a dock beneath a full-screen window on its monitor,
  // and beneath ordinary windows with _NET_WM_STATE_BELOW; a utility or
  // normal window it keeps above a full-screen one, a notification above all.
  connection_.SetCommonProperties(id_, "Wingabout", "fly",
                                  kind_ == FlyWindowKind::Managed ? "_NET_WM_WINDOW_TYPE_DOCK"
                                                                  : "_NET_WM_WINDOW_TYPE_UTILITY");
  connection_.SetIcon(id_);
  WriteSizeHints();
  // Every workspace: 0xFFFFFFFF is "all desktops".
  const long allDesktops = 0xFFFFFFFFL;
  XChangeProperty(d, id_, atoms.NetWmDesktop, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&allDesktops), 1);
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = False;
  hints.initial_state = NormalState;
  XSetWMHints(d, id_, &hints);
  // flags = decorations, decorations = none
  const long motif[5] = {2, 0, 0, 0, 0};
  XChangeProperty(d, id_, atoms.MotifWmHints, atoms.MotifWmHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  WriteNetWmState();
  // No GraphicsExpose/NoExpose replies to our copies: nothing of ours is
  // ever copied from a place that could be covered.
  XGCValues gcValues{};
  gcValues.graphics_exposures = False;
  gc_ = XCreateGC(d, id_, GCGraphicsExposures, &gcValues);
  // One round trip at start: a window the server refused (no memory, a bad
  // visual) would otherwise give an invisible fly and no word about it.
  if (const unsigned char code = connection_.EndWatch()) error_ = X11Connection::TaggedError(code);
  sent_ = wanted_;
  if (!error_) WallpaperChanged();
}

// The kind of window for this session: only in a Wayland session's
// Xwayland is the WM asked for its name.
FlyWindowKind FlyWindow::ChosenKind() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!wayland || !*wayland || !connection_.IsXwayland()) return FlyWindowKind::OverrideRedirect;
  return ChooseFlyWindowKind({true, true, connection_.WindowManagerName()});
}

// VisibilityNotify tells us when something covers the fly, which OnTop
// answers by raising it.
long FlyWindow::EventMask() {
  return ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | PropertyChangeMask |
         VisibilityChangeMask;
}

// The states the window asks for at map time.
void FlyWindow::WriteNetWmState() {
  const Atoms& atoms = connection_.atoms();
  Atom states[4] = {atoms.NetWmStateSkipTaskbar, atoms.NetWmStateSkipPager, atoms.NetWmStateSticky,
                    atoms.NetWmStateAbove};
  // A managed window is laid beneath the others by its WM.
  const bool below = !topmost_ && kind_ == FlyWindowKind::Managed;
  if (below) states[3] = atoms.NetWmStateBelow;
  XChangeProperty(connection_.display(), id_, atoms.NetWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states), topmost_ || below ? 4 : 3);
}

// Min and max size equal to the frame: a WM that sees the window offers no
// resize, and a tiling one floats it.
void FlyWindow::WriteSizeHints() {
  XSizeHints size{};
  size.flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize;
  size.x = wanted_.Left;
  size.y = wanted_.Top;
  size.width = size.min_width = size.max_width = wanted_.Width > 0 ? wanted_.Width : 1;
  size.height = size.min_height = size.max_height = wanted_.Height > 0 ? wanted_.Height : 1;
  XSetWMNormalHints(connection_.display(), id_, &size);
}

// The wanted place and size as a rectangle of the screen.
Rect FlyWindow::Bounds() const {
  return {wanted_.Left, wanted_.Top, wanted_.Left + wanted_.Width, wanted_.Top + wanted_.Height};
}

// Sends the place and size the core last gave, as one configure.
void FlyWindow::FlushGeometry() {
  if (!id_ || connection_.Lost()) return;
  const bool moved = wanted_.Left != sent_.Left || wanted_.Top != sent_.Top;
  const bool sized = wanted_.Width != sent_.Width || wanted_.Height != sent_.Height;
  if (!moved && !sized) return;
  Display* d = connection_.display();
  if (sized) {
    XMoveResizeWindow(d, id_, wanted_.Left, wanted_.Top, static_cast<unsigned>(wanted_.Width > 0 ? wanted_.Width : 1),
                      static_cast<unsigned>(wanted_.Height > 0 ? wanted_.Height : 1));
    WriteSizeHints();
  } else
    XMoveWindow(d, id_, wanted_.Left, wanted_.Top);
  sent_ = wanted_;
  ChangedOnScreen();
}

void FlyWindow::Move(int left, int top) {
  ShowHeldStep();
  wanted_.Left = left;
  wanted_.Top = top;
  FlushGeometry();
}

// Shows the composed frame. A frame seen before is already on the server:
// the step is then at most four small requests: the move, the window's
// background pointed at that frame's pixmap, its outline (when it differs)
// and a copy of the pixmap into the window. The server repaints exposures
// from the background itself, so no Expose ever comes back to us.
// The window is ARGB or shaped from its creation: a window the server
// refused (its X error) or never made (ENXIO) is what can stop the alpha.
ShowOutcome FlyWindow::Show(int left, int top, const FramePicture& update) {
  ShowOutcome outcome;
  if (error_ || !id_) outcome.WindowRefused = connection_.ErrorText(error_ ? error_ : ENXIO);
  // A step of a frame the server holds waits while the monitor has not
  // shown the last one; a new frame's upload and pixels not ours never do.
  const std::uint64_t key = (std::uint64_t{1} << 63) | update.Id;
  const std::int64_t now = posix::MonotonicNs();
  pacer_.SetRate(RateAt(rates_, left + update.Width / 2, top + update.Height / 2));
  if (update.Id != 0 && mapped_ && frames_.Find(key) >= 0 && !pacer_.ShowNow(now)) {
    held_ = HeldStep{left, top, {update.Id, update.Width, update.Height, {}, update.Opacity}};
    outcome.Shown = true;
    return outcome;
  }
  held_.reset();
  pacer_.Shown(now);
  outcome.Shown = Draw(left, top, update, outcome.NeedsPixels);
  return outcome;
}

void FlyWindow::ScreensChanged() {
  if (connection_.Usable()) rates_ = ReadMonitorRates(connection_.display(), connection_.root());
}

std::optional<std::int64_t> FlyWindow::HeldStepDue() const {
  if (!held_) return std::nullopt;
  return pacer_.Due();
}

void FlyWindow::ShowHeldStepIfDue(std::int64_t now) {
  if (!held_ || now < pacer_.Due()) return;
  pacer_.Shown(now);
  ShowHeldStep();
}

// The held step goes out before anything else changes the window.
void FlyWindow::ShowHeldStep() {
  if (!held_) return;
  const HeldStep step = *held_;
  held_.reset();
  bool needsPixels = false;
  Draw(step.Left, step.Top, step.Frame, needsPixels);
}

// The picture part of Show: false when it could not be shown, with
// `needsPixels` set when that is because a frame came by its Id alone and
// the server no longer holds it.
bool FlyWindow::Draw(int left, int top, const FramePicture& update, bool& needsPixels) {
  if (!id_ || connection_.Lost()) return false;
  Display* d = connection_.display();
  const unsigned long firstRequest = XNextRequest(d);
  const std::size_t bytes = static_cast<std::size_t>(update.Width) * static_cast<std::size_t>(update.Height) * 4;
  // Pixels are needed for a frame the server does not hold yet, and to know
  // pixels that are not a frame of ours.
  const bool pixels = update.Pixels.size() >= bytes;
  if (update.Width <= 0 || update.Height <= 0 || (!pixels && update.Id == 0)) return false;
  wanted_ = {left, top, update.Width, update.Height};
  FlushGeometry();
  // NOTE: the blend's constant alpha is 255 for every draw the form makes
  // once it is shown; a whole-window opacity has no cheap equivalent here.
  // A frame of ours is known by its identity; other pixels by a hash of them.
  const std::uint64_t key = update.Id != 0 ? (std::uint64_t{1} << 63) | update.Id
                                           : draw::FrameKey(update.Pixels.first(bytes), update.Width, update.Height);
  const bool blending = Blending();
  ServerFrame* shown = frames_.Shown();
  if (shown && shown->Key == key && blending == blend_.Shown()) {
    // The same frame: only a blend made elsewhere needs making again.
    if (blending && !blend_.MadeFor(wanted_.Left, wanted_.Top)) Blend(*shown);
    return true;
  }

  int index = frames_.Find(key);
  const bool uploaded = index < 0;
  // Only a frame of ours comes without pixels (checked above).
  if (uploaded && !pixels) {
    needsPixels = true;
    return false;
  }
  if (uploaded) index = frames_.Upload(id_, visual_, depth_, gc_, update, key);
  if (index < 0) return false;
  ServerFrame& frame = frames_.Use(index);
  // NOTE: the background first, then the outline: what the new outline
  // uncovers is painted from the new picture, so the old one never shows
  // outside the new outline; the copy then replaces the rest. A copy clips
  // to the outline box by box, where a clear's tiled fill would test every
  // box of the outline against every other.
  if (blending) {
    Blend(frame);
  } else {
    XSetWindowBackgroundPixmap(d, id_, frame.Picture);
    blend_.SetShown(false);
    if (shapedKey_ != frame.MaskKey) ApplyShape();
    XCopyArea(d, frame.Picture, id_, gc_, 0, 0, static_cast<unsigned>(update.Width),
              static_cast<unsigned>(update.Height), 0, 0);
  }
  ChangedOnScreen();
  if (!uploaded) {
    WireStats& stats = connection_.Stats();
    ++stats.Steps;
    stats.Requests += XNextRequest(d) - firstRequest;
  }
  return true;
}

// Whether the server is to blend the soft pixels: an ARGB window no
// compositor blends, XRender, and a wallpaper to blend with.
bool FlyWindow::Blending() const { return argb_ && !compositing_ && blend_.HasWallpaper(); }

// The frame over the wallpaper beneath the window, into the window's
// background picture, shown: two composites and a copy, all on the server.
// NOTE: only the wallpaper is beneath in this picture, not the windows
// under the fly; over a window its one-pixel soft rim shows the wallpaper.
void FlyWindow::Blend(ServerFrame& frame) {
  Display* d = connection_.display();
  const int w = wanted_.Width, h = wanted_.Height;
  const Pixmap blended = blend_.Compose(frame, id_, depth_, wanted_.Left, wanted_.Top, w, h);
  if (!blend_.Shown()) XSetWindowBackgroundPixmap(d, id_, blended);
  blend_.SetShown(true);
  if (shapedKey_ != frame.MaskKey) ApplyShape();
  XCopyArea(d, blended, id_, gc_, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, 0);
  blend_.MadeAt(wanted_.Left, wanted_.Top);
}

// The root's wallpaper may have changed: read again where the blend is wanted.
void FlyWindow::WallpaperChanged() {
  if (!connection_.display() || connection_.Lost()) return;
  blend_.Reload(argb_ && !compositing_);
}

// Input shape always (clicks on clear pixels fall through); bounding shape
// only where no compositor blends the alpha for us.
void FlyWindow::ApplyShape() {
  ServerFrame* shown = frames_.Shown();
  if (!connection_.HasShape() || !shown) return;
  Display* d = connection_.display();
  // The shown entry is never evicted: its outline is the one to set.
  ServerFrame& frame = *shown;
  std::vector<XRectangle>& rects = frame.Outline;
  const int count = static_cast<int>(rects.size());
  // NOTE: a reparenting WM (openbox) shapes its frame from our bounding shape
  // only; the input shape alone would leave the frame catching the clicks.
  // A bounding shape of every pixel with alpha > 0 hides nothing a compositor
  // would show, so it is set there too.
  const bool wantBounding = !compositing_ || !argb_ || reparented_;
  // The bounding shape bounds input as well: one shape request per frame is
  // enough, and the other kind goes back to the whole window once.
  const int kind = wantBounding ? ShapeBounding : ShapeInput;
  if (frame.Shape)
    XFixesSetWindowShapeRegion(d, id_, kind, 0, 0, frame.Shape);
  else
    XShapeCombineRectangles(d, id_, kind, 0, 0, rects.data(), count, ShapeSet, YXBanded);
  if (wantBounding != boundingShaped_)
    XShapeCombineMask(d, id_, wantBounding ? ShapeInput : ShapeBounding, 0, 0, None, ShapeSet);
  boundingShaped_ = wantBounding;
  shapedKey_ = frame.MaskKey;
  outlineTrimmed_ = false;
}

// The managed dock's input shape is renewed after the window's last change
// (x11_renewal.h says why): the fly is managed only under mutter's Xwayland
// (x11_managed.cpp). Only an input shape: a bounding one is what the
// compositor draws, and mutter does not forget that.
void FlyWindow::ChangedOnScreen() {
  if (mapped_ && kind_ == FlyWindowKind::Managed && compositing_ && !boundingShaped_ && connection_.HasShape())
    renewal_.Changed(posix::MonotonicNs());
  else
    renewal_.Stop();
}

// One pixel of the outline out, or back in: a shape that differs from the
// one the compositor has: the outline's first pixel.
void FlyWindow::RenewShapeIfDue(std::int64_t now) {
  if (!renewal_.Take(now)) return;
  ServerFrame* shown = frames_.Shown();
  // A window taken off the screen has stopped its renewals already; a
  // compositor that went away since may have brought the bounding shape.
  if (!id_ || connection_.Lost() || !shown || shown->FirstPixel.width == 0 || boundingShaped_) {
    renewal_.Stop();
    return;
  }
  Display* d = connection_.display();
  XRectangle pixel = shown->FirstPixel;
  XShapeCombineRectangles(d, id_, ShapeInput, 0, 0, &pixel, 1, outlineTrimmed_ ? ShapeUnion : ShapeSubtract, Unsorted);
  outlineTrimmed_ = !outlineTrimmed_;
  // NOTE: mutter keeps the surface it found under the pointer while the
  // pointer stays inside the box it found it in, and looks again only after
  // a move of some window: a pointer that came onto the fly while its input
  // was all of it would keep catching the clicks on its clear pixels. A
  // pixel right and back, in one go, is such a move; mutter lays both out
  // in one frame, so nothing moves on the screen.
  XMoveWindow(d, id_, sent_.Left + 1, sent_.Top);
  XMoveWindow(d, id_, sent_.Left, sent_.Top);
  ++connection_.Stats().Renewals;
}

// Whether a WM's frame holds the window now; reshapes when that changed. A
// round trip, but only when a property of ours or the WM changes.
void FlyWindow::CheckFramed() {
  if (!id_ || connection_.Lost()) return;
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(connection_.display(), id_, &rootReturn, &parent, &children, &count)) return;
  if (children) XFree(children);
  const bool framed = parent != connection_.root();
  if (framed == reparented_) return;
  reparented_ = framed;
  ApplyShape();
}

// A compositor started or stopped: switch the bounding shape on or off.
void FlyWindow::UpdateCompositing() {
  const bool now = XGetSelectionOwner(connection_.display(), connection_.atoms().CompositorSelection) != None;
  if (now == compositing_) return;
  compositing_ = now;
  ApplyShape();
  WallpaperChanged();
}

// Checks for a frame again, and selects the window's events anew.
void FlyWindow::WindowManagerChanged() {
  CheckFramed();
  if (!id_ || connection_.Lost()) return;
  XSelectInput(connection_.display(), id_, EventMask());
  // NOTE: GNOME starts Xwayland for the first X client that connects, and
  // mutter may announce itself as its WM only after the fly's window was
  // made: the fly then becomes the managed dock it would have been.
  if (kind_ == FlyWindowKind::OverrideRedirect && ChosenKind() == FlyWindowKind::Managed) BecomeManaged();
}

// Hands the window to the WM: unmapped, it stops being override-redirect,
// takes the dock's type and its states, and is mapped again as it was.
void FlyWindow::BecomeManaged() {
  Display* d = connection_.display();
  const bool wasMapped = mapped_;
  if (wasMapped) XUnmapWindow(d, id_);
  mapped_ = false;
  renewal_.Stop();
  kind_ = FlyWindowKind::Managed;
  XSetWindowAttributes attrs{};
  attrs.override_redirect = False;
  XChangeWindowAttributes(d, id_, CWOverrideRedirect, &attrs);
  connection_.SetCommonProperties(id_, "Wingabout", "fly", "_NET_WM_WINDOW_TYPE_DOCK");
  WriteNetWmState();
  if (wasMapped) Map();
  XFlush(d);
}

// A WM frames a window only once it is asked to map it.
void FlyWindow::PropertyChanged() {
  if (mapped_) CheckFramed();
}

// No WM keeps an override-redirect window above: we restack ourselves
// whenever something covers the fly (a window of the screen's depth, where
// no compositor runs).
void FlyWindow::Obscured() {
  if (topmost_ && mapped_ && kind_ == FlyWindowKind::OverrideRedirect) stacking_.RaiseIfCovered(id_);
}

// NOTE: a redirected window gets no VisibilityNotify when something covers
// it: one a compositor redirects (picom; every Wayland compositor's
// Xwayland), and an ARGB window on any X server, which Composite redirects
// by itself. The stack is then looked at twice a second, paused fly or not.
// Under Xwayland this matters for clicks too: X picks the window for a click
// by its own stacking, whatever the compositor draws on top.
bool FlyWindow::StackCheckWanted() const {
  return topmost_ && mapped_ && (compositing_ || argb_) && !connection_.Lost() &&
         kind_ == FlyWindowKind::OverrideRedirect;
}

// The stacking's next look, while OnTop wants looks at all.
std::optional<std::int64_t> FlyWindow::NextStackLook() const {
  if (!StackCheckWanted()) return std::nullopt;
  return stacking_.NextLook();
}

// Raises the fly if a window covers it and the time for a look has come.
void FlyWindow::LookAtStackIfDue() {
  if (StackCheckWanted()) stacking_.LookIfDue(id_);
}

// Maps the window: on top with OnTop, beneath the windows without.
void FlyWindow::Map() {
  ShowHeldStep();
  if (!id_ || mapped_) return;
  if (withdrawn_) {
    // NOTE: openbox drops the _NET_WM_STATE of a window it lets go, as EWMH
    // asks; the states go back on before the window is managed again.
    withdrawn_ = false;
    WriteNetWmState();
  }
  FlushGeometry();
  Display* d = connection_.display();
  if (topmost_) {
    XMapRaised(d, id_);
  } else {
    // A managed window is laid beneath by its WM, from the BELOW state.
    if (kind_ != FlyWindowKind::Managed) stacking_.LowerBeneathWindows(id_);
    XMapWindow(d, id_);
  }
  mapped_ = true;
  ChangedOnScreen();
  XFlush(d);
}

// Takes the window off the screen, withdrawn as ICCCM says, so that no WM
// keeps a frame or a taskbar entry for it. The server keeps its picture.
void FlyWindow::Withdraw() {
  ShowHeldStep();
  if (!id_ || connection_.Lost() || !mapped_) return;
  XWithdrawWindow(connection_.display(), id_, connection_.screen());
  mapped_ = false;
  renewal_.Stop();
  withdrawn_ = true;
  XFlush(connection_.display());
}

// Unmaps the window once the loop has ended, and sends that at once.
void FlyWindow::Unmap() {
  if (id_) XUnmapWindow(connection_.display(), id_);
  XFlush(connection_.display());
}

// No WM stacks an override-redirect window: we restack ourselves, and keep
// _NET_WM_STATE saying what we do for the tools that read it.
void FlyWindow::SetTopmost(bool topmost) {
  topmost_ = topmost;
  if (!id_ || connection_.Lost()) return;
  // A managed window's states are its WM's once it is mapped: it is asked.
  if (mapped_ && kind_ == FlyWindowKind::Managed) {
    stacking_.AskForLayer(id_, topmost);
    return;
  }
  WriteNetWmState();
  if (!mapped_) return;
  if (topmost)
    XRaiseWindow(connection_.display(), id_);
  else
    stacking_.LowerBeneathWindows(id_);
}

}  // namespace wingabout::x11
