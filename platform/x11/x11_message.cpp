#include "base/geometry.h"
#include "platform/posix/process.h"
#include "platform/x11/x11_message.h"
#include "platform/x11/x11_loop.h"
#include "platform/draw/interaction.h"
#include "platform/draw/layout.h"
#include "platform/draw/paint.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_text.h"
#include "platform/x11/x11_window.h"

#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace wingabout::x11 {
namespace {

// The layout comes from the display's scale and the font (platform/draw/layout.h); at
// 96 DPI: 16-pixel margins, a 32-pixel glyph for errors, an 80 x 26 OK
// button centred 12 pixels above the bottom edge.

class MessageBox final : public ModalWindow {
 public:
  MessageBox(X11Connection& connection, EventLoop& loop, X11Text& fonts, double scale, std::string_view title,
             std::string_view text, bool error)
      : connection_(connection),
        loop_(loop),
        d_(connection.display()),
        text_(&fonts),
        face_(draw::MessageLayoutFor(scale, {fonts.Regular()->ascent, fonts.Regular()->descent}), text, error,
              [&fonts](std::string_view line) { return fonts.Width(fonts.Regular(), line); }),
        tracking_(face_),
        title_(title) {}

  // Opens centred on the area `on` (the fly's monitor) and waits until the
  // box is closed.
  void Run(const Rect& on) {
    X11Text& t = *text_;
    width_ = face_.Width();
    height_ = face_.Height();
    const int x = on.Left + (on.Right - on.Left - width_) / 2;
    const int y = on.Top + (on.Bottom - on.Top - height_) / 2;

    XSetWindowAttributes attrs{};
    attrs.background_pixel = t.Colour(draw::Colour::Face).pixel;
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask;
    window_ = XCreateWindow(d_, connection_.root(), x, y, static_cast<unsigned>(width_),
                            static_cast<unsigned>(height_), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWEventMask, &attrs);
    connection_.SetCommonProperties(window_, title_.c_str(), "message", "_NET_WM_WINDOW_TYPE_DIALOG");
    connection_.SetIcon(window_);
    XSizeHints size{};
    size.flags = USPosition | PPosition | PMinSize | PMaxSize;
    size.x = x;
    size.y = y;
    size.min_width = size.max_width = width_;
    size.min_height = size.max_height = height_;
    XSetWMNormalHints(d_, window_, &size);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(d_, window_, &hints);
    draw_ = t.CreateDraw(window_);
    XMapRaised(d_, window_);

    while (!tracking_.Done() && !loop_.ShouldLeaveModal()) loop_.Pump(this);

    t.DestroyDraw(draw_);
    XDestroyWindow(d_, window_);
    XFlush(d_);
  }

  bool HandleEvent(XEvent& e) override {
    if (e.xany.window != window_) return false;
    switch (e.type) {
      case Expose:
        if (e.xexpose.count == 0) Draw();
        break;
      case MapNotify:
        // NOTE: without a window manager nobody gives us the keyboard focus.
        if (!connection_.WindowManagerRunning()) XSetInputFocus(d_, window_, RevertToPointerRoot, CurrentTime);
        break;
      case ButtonPress:
        tracking_.ButtonPressed(e.xbutton.x, e.xbutton.y);
        Draw();
        break;
      case ButtonRelease:
        tracking_.ButtonReleased(e.xbutton.x, e.xbutton.y);
        Draw();
        break;
      case KeyPress:
        tracking_.KeyPressed(DialogKeyOf(e.xkey));
        break;
      case ClientMessage:
        if (static_cast<Atom>(e.xclient.data.l[0]) == XInternAtom(d_, "WM_DELETE_WINDOW", False)) tracking_.Close();
        break;
      default:
        break;
    }
    return true;
  }

 private:
  void Draw() {
    X11Painter painter(*text_, window_, draw_);
    draw::PaintMessageBox(painter, face_, tracking_.Pressed());
  }

  X11Connection& connection_;
  EventLoop& loop_;
  Display* d_;
  X11Text* text_;
  draw::MessageFace face_;
  draw::MessageTracking tracking_;
  std::string title_;
  Window window_ = 0;
  XftDraw* draw_ = nullptr;
  int width_ = 0, height_ = 0;
};

// The monitor the fly's body stands on; before the fly is first shown, the
// primary, where it is about to appear.
Monitor FlyMonitor(std::span<const Monitor> monitors, const FlyWindow& window) {
  if (!window.Mapped()) return PrimaryMonitor(monitors);
  const Rect body = window.Bounds();
  return MonitorAt(monitors, body.Left + (body.Right - body.Left) / 2, body.Top + (body.Bottom - body.Top) / 2);
}

}  // namespace

// A box centred on the fly's monitor, or the words on stderr without fonts.
void MessageBoxes::Show(std::string_view title, std::string_view text, bool error) {
  // With modal loops already ending, Run would close the box at once, so none is opened.
  if (!connection_.display() || loop_.ShouldLeaveModal()) return;
  X11Text* fonts = text_.Get();
  if (!fonts) {
    posix::LogErrorLine(title, text);
    return;
  }
  // Declared before the box and so released after it: the box draws with these fonts for as long
  // as its nested loop runs.
  TextCache::InUse inUse(text_);
  const std::vector<Monitor> monitors = screens_.Monitors();
  MessageBox box(connection_, loop_, *fonts, screens_.Scale(), title, text, error);
  // The position is worked out once; a box already open does not follow the fly or a change of
  // monitors.
  box.Run(FlyMonitor(monitors, window_).Bounds);
}

}  // namespace wingabout::x11
