// The fly's popup menu, drawn by us: the visible items in order, the default
// one in bold, check marks, separators and a hover highlight.
#include "behaviour/region.h"
#include "platform/x11/x11_menu.h"
#include "platform/x11/x11_loop.h"
#include "platform/draw/layout.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_text.h"

#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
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
  PopupMenu(X11Connection& connection, EventLoop& loop, Screens& screens, X11Text& text, const TPopupMenu& menu)
      : connection_(connection),
        loop_(loop),
        screens_(screens),
        d_(connection.display()),
        text_(&text),
        m_(draw::MenuLayoutFor(screens.Scale(), {text.Regular()->ascent, text.Regular()->descent})),
        rows_(menu, m_, [&text](const TMenuItem& item) {
          return text.Width(item.Default ? text.Bold() : text.Regular(), item.Caption);
        }) {}

  // Opens at (x, y), kept on its monitor, and waits for a choice.
  const TMenuItem* Run(int x, int y) {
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
    attrs.background_pixel = text.Face.pixel;
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                       LeaveWindowMask;
    window_ = XCreateWindow(d_, connection_.root(), x, y, static_cast<unsigned>(width_),
                            static_cast<unsigned>(height_), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWEventMask, &attrs);
    connection_.SetCommonProperties(window_, "wingabout menu", "menu", "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    draw_ = text.CreateDraw(window_);
    XMapRaised(d_, window_);
    Grab();

    while (!done_ && !loop_.ShouldLeaveModal()) loop_.Pump(this);

    Release();
    text.DestroyDraw(draw_);
    XDestroyWindow(d_, window_);
    XFlush(d_);
    return chosen_;
  }

  // Asked from inside our loop (a tick, a handler): the grabs go and the
  // menu leaves the screen now, not when the loop next looks at done_, so
  // whatever the caller shows next gets the pointer and the keyboard.
  void Dismiss() override {
    chosen_ = nullptr;
    done_ = true;
    Release();
  }

  bool HandleEvent(XEvent& e) override {
    if (e.xany.window != window_) return false;
    switch (e.type) {
      case Expose:
        if (e.xexpose.count == 0) Draw();
        break;
      case MotionNotify:
        moved_ = true;
        SetHover(EntryAt(e.xmotion.x, e.xmotion.y));
        break;
      case LeaveNotify:
        SetHover(-1);
        break;
      case ButtonPress:
        if (Inside(e.xbutton.x, e.xbutton.y))
          pressedInside_ = true;
        else
          done_ = true;  // a click elsewhere dismisses
        break;
      case ButtonRelease: {
        const int at = EntryAt(e.xbutton.x, e.xbutton.y);
        // The release of the right-click that opened us chooses nothing
        // unless the pointer was dragged onto an item.
        if (at >= 0 && (pressedInside_ || moved_)) Choose(at);
        pressedInside_ = false;
        break;
      }
      case KeyPress: {
        const KeySym key = XLookupKeysym(&e.xkey, 0);
        if (key == XK_Escape) done_ = true;
        else if (key == XK_Down) Step(1);
        else if (key == XK_Up) Step(-1);
        else if ((key == XK_Return || key == XK_KP_Enter || key == XK_space) && hover_ >= 0) Choose(hover_);
        break;
      }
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

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // The selectable entry under a point, or -1.
  int EntryAt(int x, int y) const { return rows_.RowAt(x, y); }

  void Choose(int index) {
    chosen_ = rows_.Item(index);
    done_ = true;
  }

  // Moves the highlight to the next selectable entry up or down, wrapping.
  void Step(int direction) { SetHover(rows_.Next(hover_, direction)); }

  void SetHover(int index) {
    if (index == hover_) return;
    hover_ = index;
    Draw();
  }

  void Draw() {
    X11Text& t = *text_;
    GC gc = DefaultGC(d_, connection_.screen());
    XSetForeground(d_, gc, t.Face.pixel);
    XFillRectangle(d_, window_, gc, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    XSetForeground(d_, gc, t.Shadow.pixel);
    for (int i = 0; i < m_.Border; ++i)
      XDrawRectangle(d_, window_, gc, i, i, static_cast<unsigned>(width_ - 1 - 2 * i),
                     static_cast<unsigned>(height_ - 1 - 2 * i));
    for (std::size_t i = 0; i < rows_.Rows().size(); ++i) {
      const draw::MenuRows::Row& e = rows_.Rows()[i];
      if (e.Item->IsSeparator()) {
        XSetForeground(d_, gc, t.Shadow.pixel);
        const int y = e.Top + e.Height / 2;
        XDrawLine(d_, window_, gc, m_.Border + 4, y, width_ - m_.Border - 5, y);
        continue;
      }
      const bool hot = static_cast<int>(i) == hover_;
      if (hot) {
        XSetForeground(d_, gc, t.Highlight.pixel);
        XFillRectangle(d_, window_, gc, m_.Border + 1, e.Top, static_cast<unsigned>(width_ - 2 * m_.Border - 2),
                       static_cast<unsigned>(e.Height));
      }
      const XftColor& ink = !e.Item->Enabled ? t.GreyInk : hot ? t.HighlightText : t.Ink;
      XftFont* font = e.Item->Default ? t.Bold() : t.Regular();
      const int baseline = e.Top + (e.Height + font->ascent - font->descent) / 2;
      t.Draw(draw_, ink, font, m_.TextLeft, baseline, e.Item->Caption);
      if (e.Item->Checked) {
        // A tick drawn with lines: no font needs to carry the glyph.
        XSetForeground(d_, gc, ink.pixel);
        XSetLineAttributes(d_, gc, static_cast<unsigned>(m_.TickLine), LineSolid, CapButt, JoinMiter);
        const int cy = e.Top + e.Height / 2;
        XPoint tick[3];
        for (int k = 0; k < 3; ++k) tick[k] = {static_cast<short>(m_.TickX[k]), static_cast<short>(cy + m_.TickY[k])};
        XDrawLines(d_, window_, gc, tick, 3, CoordModeOrigin);
        XSetLineAttributes(d_, gc, 0, LineSolid, CapButt, JoinMiter);
      }
    }
  }

  X11Connection& connection_;
  EventLoop& loop_;
  Screens& screens_;
  Display* d_;
  X11Text* text_;
  draw::MenuLayout m_;
  draw::MenuRows rows_;
  Window window_ = 0;
  XftDraw* draw_ = nullptr;
  int width_ = 0, height_ = 0;
  int hover_ = -1;
  bool moved_ = false;
  bool pressedInside_ = false;
  bool done_ = false;
  bool released_ = false;
  const TMenuItem* chosen_ = nullptr;
};

}  // namespace

// The menu runs its own loop; the fly's timer keeps ticking inside it.
const TMenuItem* PopupMenus::Track(const TPopupMenu& menu, int x, int y) {
  if (!connection_.display() || loop_.ShouldLeaveModal()) return nullptr;
  X11Text* text = text_.Get();
  if (!text) return nullptr;  // as if dismissed; the reason went to stderr
  TextCache::InUse inUse(text_);
  PopupMenu popup(connection_, loop_, screens_, *text, menu);
  struct Open {
    ModalWindow*& slot;
    ~Open() { slot = nullptr; }
  } open{open_ = &popup};
  return popup.Run(x, y);
}

// Hands the dismissal to the open menu, which lets go of its grabs at once.
void PopupMenus::Dismiss() {
  if (open_) open_->Dismiss();
}

}  // namespace wingabout::x11
