#include "behaviour/region.h"
#include "platform/posix/process.h"
#include "platform/posix/settings_text.h"
#include "platform/x11/x11_message.h"
#include "platform/x11/x11_loop.h"
#include "platform/draw/layout.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_text.h"
#include "platform/x11/x11_window.h"

#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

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
        m_(draw::MessageLayoutFor(scale, {fonts.Regular()->ascent, fonts.Regular()->descent})),
        title_(title),
        error_(error) {
    lines_ = posix::SplitLines(text);
    if (lines_.empty()) lines_.emplace_back();
    for (std::string& line : lines_)
      if (!line.empty() && line.back() == '\r') line.pop_back();
  }

  // Opens centred on the area `on` (the fly's monitor) and waits until the
  // box is closed.
  void Run(const Rect& on) {
    X11Text& t = *text_;
    const int lineH = m_.LineHeight;
    int textW = 0;
    for (const std::string& line : lines_) textW = std::max(textW, t.Width(t.Regular(), line));
    textLeft_ = m_.Margin + (error_ ? m_.Glyph + m_.GlyphGap : 0);
    width_ = std::max(m_.MinWidth, textLeft_ + textW + m_.Margin);
    const int textH = static_cast<int>(lines_.size()) * lineH;
    textTop_ = m_.Margin + std::max(0, (error_ ? m_.Glyph : 0) - textH) / 2;
    height_ = m_.Margin + std::max(textH, error_ ? m_.Glyph : 0) + m_.Margin + m_.ButtonH + m_.ButtonBottom;
    lineH_ = lineH;
    buttonX_ = (width_ - m_.ButtonW) / 2;
    buttonY_ = height_ - m_.ButtonBottom - m_.ButtonH;
    const int x = on.Left + (on.Right - on.Left - width_) / 2;
    const int y = on.Top + (on.Bottom - on.Top - height_) / 2;

    XSetWindowAttributes attrs{};
    attrs.background_pixel = t.Face.pixel;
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

    while (!done_ && !loop_.ShouldLeaveModal()) loop_.Pump(this);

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
        pressed_ = OnButton(e.xbutton.x, e.xbutton.y);
        Draw();
        break;
      case ButtonRelease:
        if (pressed_ && OnButton(e.xbutton.x, e.xbutton.y)) done_ = true;
        pressed_ = false;
        Draw();
        break;
      case KeyPress: {
        const KeySym key = XLookupKeysym(&e.xkey, 0);
        if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space) done_ = true;
        break;
      }
      case ClientMessage:
        if (static_cast<Atom>(e.xclient.data.l[0]) == XInternAtom(d_, "WM_DELETE_WINDOW", False)) done_ = true;
        break;
      default:
        break;
    }
    return true;
  }

 private:
  bool OnButton(int x, int y) const {
    return x >= buttonX_ && x < buttonX_ + m_.ButtonW && y >= buttonY_ && y < buttonY_ + m_.ButtonH;
  }

  void Draw() {
    X11Text& t = *text_;
    GC gc = DefaultGC(d_, connection_.screen());
    XSetForeground(d_, gc, t.Face.pixel);
    XFillRectangle(d_, window_, gc, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    if (error_) {
      // The error glyph: a red disc with a white cross.
      XSetForeground(d_, gc, t.Error.pixel);
      XFillArc(d_, window_, gc, m_.Margin, m_.Margin, static_cast<unsigned>(m_.Glyph), static_cast<unsigned>(m_.Glyph),
               0, 360 * 64);
      XSetForeground(d_, gc, t.HighlightText.pixel);
      XSetLineAttributes(d_, gc, static_cast<unsigned>(m_.GlyphLine), LineSolid, CapRound, JoinRound);
      const int a = m_.Margin + m_.GlyphInset, b = m_.Margin + m_.Glyph - m_.GlyphInset;
      XDrawLine(d_, window_, gc, a, a, b, b);
      XDrawLine(d_, window_, gc, a, b, b, a);
      XSetLineAttributes(d_, gc, 0, LineSolid, CapButt, JoinMiter);
    }
    int baseline = textTop_ + t.Regular()->ascent;
    for (const std::string& line : lines_) {
      t.Draw(draw_, t.Ink, t.Regular(), textLeft_, baseline, line);
      baseline += lineH_;
    }
    XSetForeground(d_, gc, pressed_ ? t.Highlight.pixel : t.Shadow.pixel);
    XDrawRectangle(d_, window_, gc, buttonX_, buttonY_, static_cast<unsigned>(m_.ButtonW - 1),
                   static_cast<unsigned>(m_.ButtonH - 1));
    const int okW = t.Width(t.Regular(), "OK");
    t.Draw(draw_, t.Ink, t.Regular(), buttonX_ + (m_.ButtonW - okW) / 2,
           buttonY_ + (m_.ButtonH + t.Regular()->ascent - t.Regular()->descent) / 2, "OK");
  }

  X11Connection& connection_;
  EventLoop& loop_;
  Display* d_;
  X11Text* text_;
  draw::MessageLayout m_;
  std::string title_;
  bool error_;
  std::vector<std::string> lines_;
  Window window_ = 0;
  XftDraw* draw_ = nullptr;
  int width_ = 0, height_ = 0, textLeft_ = 0, textTop_ = 0, lineH_ = 0, buttonX_ = 0, buttonY_ = 0;
  bool pressed_ = false;
  bool done_ = false;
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
  if (!connection_.display() || loop_.ShouldLeaveModal()) return;
  X11Text* fonts = text_.Get();
  if (!fonts) {
    posix::LogErrorLine(title, text);
    return;
  }
  TextCache::InUse inUse(text_);
  const std::vector<Monitor> monitors = screens_.Monitors();
  MessageBox box(connection_, loop_, *fonts, screens_.Scale(), title, text, error);
  box.Run(FlyMonitor(monitors, window_).Bounds);
}

}  // namespace wingabout::x11
