// The fly's popup menu, drawn by us: the visible items in order, the default
// one in bold, check marks, separators and a hover highlight.
#include "base/geometry.h"
#include "platform/x11/x11_menu.h"
#include "platform/x11/x11_loop.h"
#include "platform/draw/interaction.h"
#include "platform/draw/layout.h"
#include "platform/draw/paint.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_text.h"

#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace wingabout::x11 {
namespace {

// The layout comes from the display's scale and the font (platform/draw/layout.h); at
// 96 DPI it is fixed so that it can be relied on from outside (the e2e tests
// click items by its numbers): a 1-pixel border, 2 pixels of padding, items
// 22 pixels high, separators 9, the text after a 24-pixel check column.

class PopupMenu final : public ModalWindow {
 public:
  PopupMenu(X11Connection& connection, EventLoop& loop, Screens& screens, X11Text& text, std::span<const MenuEntry> menu)
      : connection_(connection),
        loop_(loop),
        screens_(screens),
        d_(connection.display()),
        text_(&text),
        m_(draw::MenuLayoutFor(screens.Scale(), {text.Regular()->ascent, text.Regular()->descent})),
        rows_(menu, m_, [&text](const MenuEntry& item) {
          return text.Width(item.Default ? text.Bold() : text.Regular(), item.Caption);
        }),
        tracking_(rows_) {}

  // Opens at (x, y), kept on its monitor, and waits for a choice.
  const MenuEntry* Run(int x, int y) {
    X11Text& text = *text_;
    width_ = rows_.Width();
    height_ = rows_.Height();
    // On the monitor of the click, never across a seam onto another.
    const std::vector<Monitor> monitors = screens_.Monitors();
    const Rect on = MonitorAt(monitors, x, y).Bounds;
    x = KeepOnAxis(x, width_, on.Left, on.Right);
    y = KeepOnAxis(y, height_, on.Top, on.Bottom);

    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.save_under = True;
    attrs.background_pixel = text.Colour(draw::Colour::Face).pixel;
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                       LeaveWindowMask;
    window_ = XCreateWindow(d_, connection_.root(), x, y, static_cast<unsigned>(width_),
                            static_cast<unsigned>(height_), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWEventMask, &attrs);
    connection_.SetCommonProperties(window_, "wingabout menu", "menu", "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    draw_ = text.CreateDraw(window_);
    XMapRaised(d_, window_);
    Grab();

    while (!tracking_.Done() && !loop_.ShouldLeaveModal()) loop_.Pump(this);

    Release();
    text.DestroyDraw(draw_);
    XDestroyWindow(d_, window_);
    XFlush(d_);
    return tracking_.Chosen();
  }

  // Asked from inside our loop (a tick, a handler): the grabs go and the
  // menu leaves the screen now, not when the loop next asks whether it is done, so
  // whatever the caller shows next gets the pointer and the keyboard.
  void Dismiss() override {
    tracking_.Dismiss();
    Release();
  }

  bool HandleEvent(XEvent& e) override {
    if (e.xany.window != window_) return false;
    switch (e.type) {
      case Expose:
        if (e.xexpose.count == 0) Draw();
        break;
      case MotionNotify:
        if (tracking_.PointerMoved(e.xmotion.x, e.xmotion.y)) Draw();
        break;
      case LeaveNotify:
        if (tracking_.PointerLeft()) Draw();
        break;
      case ButtonPress:
        tracking_.ButtonPressed(rows_.Contains(e.xbutton.x, e.xbutton.y));
        break;
      case ButtonRelease:
        tracking_.ButtonReleased(e.xbutton.x, e.xbutton.y);
        break;
      case KeyPress:
        if (tracking_.KeyPressed(DialogKeyOf(e.xkey))) Draw();
        break;
      default:
        break;
    }
    return true;
  }

 private:
  // NOTE: the pointer may still be grabbed by the WM or by the press that
  // opened us for a moment; try briefly before giving up on the grab.
  void Grab() {
    for (int i = 0; i < 20; ++i) {
      if (XGrabPointer(d_, window_, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                       GrabModeAsync, None, None, CurrentTime) == GrabSuccess)
        break;
      usleep(5000);
    }
    for (int i = 0; i < 20; ++i) {
      if (XGrabKeyboard(d_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) break;
      usleep(5000);
    }
  }

  void Release() {
    if (released_) return;
    released_ = true;
    XUngrabPointer(d_, CurrentTime);
    XUngrabKeyboard(d_, CurrentTime);
    XUnmapWindow(d_, window_);
    XFlush(d_);
  }

  void Draw() {
    X11Painter painter(*text_, window_, draw_);
    draw::PaintMenu(painter, m_, rows_, tracking_.Highlighted());
  }

  X11Connection& connection_;
  EventLoop& loop_;
  Screens& screens_;
  Display* d_;
  X11Text* text_;
  draw::MenuLayout m_;
  draw::MenuRows rows_;
  draw::MenuTracking tracking_;
  Window window_ = 0;
  XftDraw* draw_ = nullptr;
  int width_ = 0, height_ = 0;
  bool released_ = false;
};

}  // namespace

// The menu runs its own loop; the fly's timer keeps ticking inside it.
const MenuEntry* PopupMenus::Track(std::span<const MenuEntry> menu, int x, int y) {
  if (!connection_.display() || loop_.ShouldLeaveModal()) return nullptr;
  X11Text* text = text_.Get();
  if (!text) return nullptr;  // as if dismissed; the reason went to stderr
  TextCache::InUse inUse(text_);
  PopupMenu popup(connection_, loop_, screens_, *text, menu);
  const draw::OpenWhile<ModalWindow> open(open_, &popup);
  return popup.Run(x, y);
}

// Hands the dismissal to the open menu, which lets go of its grabs at once.
void PopupMenus::Dismiss() {
  if (open_) open_->Dismiss();
}

}  // namespace wingabout::x11
