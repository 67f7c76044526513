// The message box and the error report on Wayland: an ordinary window of
// fixed size with the text, an OK button and the application's title, laid
// out and drawn as the X11 program's. Its own loop runs (timer ticks
// included) until it is closed. Where it opens is the compositor's choice.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/process.h"
#include "platform/posix/settings_text.h"
#include "platform/wayland/wl_drawn.h"
#include "platform/wayland/wl_platform.h"
#include "platform/wayland/wl_text.h"
#include "platform/draw/layout.h"

#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"

namespace wingabout::wayland {
namespace {

constexpr std::uint32_t kKeyEsc = 1, kKeyEnter = 28, kKeySpace = 57, kKeyKpEnter = 96;
constexpr std::uint32_t kBtnLeft = 0x110;

class MessageBox final : public ModalSurface {
 public:
  MessageBox(WaylandPlatform& platform, WaylandText& text, std::string_view title, std::string_view body, bool error)
      : p_(platform),
        text_(text),
        m_(draw::MessageLayoutFor(platform.DisplayScale(), {text.Ascent(), text.Descent()})),
        title_(title),
        error_(error) {
    lines_ = posix::SplitLines(body);
    if (lines_.empty()) lines_.emplace_back();
    for (std::string& line : lines_)
      if (!line.empty() && line.back() == '\r') line.pop_back();
  }

  ~MessageBox() override { Release(); }

  void Run() {
    int textW = 0;
    for (const std::string& line : lines_) textW = std::max(textW, text_.Width(false, line));
    textLeft_ = m_.Margin + (error_ ? m_.Glyph + m_.GlyphGap : 0);
    width_ = std::max(m_.MinWidth, textLeft_ + textW + m_.Margin);
    const int textH = static_cast<int>(lines_.size()) * m_.LineHeight;
    textTop_ = m_.Margin + std::max(0, (error_ ? m_.Glyph : 0) - textH) / 2;
    height_ = m_.Margin + std::max(textH, error_ ? m_.Glyph : 0) + m_.Margin + m_.ButtonH + m_.ButtonBottom;
    buttonX_ = (width_ - m_.ButtonW) / 2;
    buttonY_ = height_ - m_.ButtonBottom - m_.ButtonH;
    surface_ = std::make_unique<DrawnSurface>(p_, width_, height_);
    if (!surface_->Ok() || !p_.wmBase()) {
      posix::LogErrorLine(title_, lines_.front());
      return;
    }
    xdgSurface_ = xdg_wm_base_get_xdg_surface(p_.wmBase(), surface_->Surface());
    static const xdg_surface_listener surfaceListener = {
        [](void* data, xdg_surface* s, std::uint32_t serial) {
          xdg_surface_ack_configure(s, serial);
          static_cast<MessageBox*>(data)->Draw();
        }};
    xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    static const xdg_toplevel_listener toplevelListener = {
        [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {},
        // close: the window's close button
        [](void* data, xdg_toplevel*) { static_cast<MessageBox*>(data)->done_ = true; },
        nullptr,
        nullptr,
    };
    xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel_, title_.c_str());
    xdg_toplevel_set_app_id(toplevel_, "wingabout");
    xdg_toplevel_set_min_size(toplevel_, surface_->LogicalWidth(), surface_->LogicalHeight());
    xdg_toplevel_set_max_size(toplevel_, surface_->LogicalWidth(), surface_->LogicalHeight());
    wl_surface_commit(surface_->Surface());

    while (!done_ && !p_.ShouldLeaveModal()) p_.Pump(this);
    Release();
  }

  wl_surface* Surface() const override { return surface_ ? surface_->Surface() : nullptr; }

  void PointerMoved(double x, double y) override {
    const double s = p_.DisplayScale();
    px_ = static_cast<int>(x * s);
    py_ = static_cast<int>(y * s);
  }

  void PointerLeft() override { px_ = py_ = -1; }

  void Button(std::uint32_t button, bool pressed, std::uint32_t) override {
    if (button != kBtnLeft) return;
    if (pressed) {
      pressed_ = OnButton();
    } else {
      if (pressed_ && OnButton()) done_ = true;
      pressed_ = false;
    }
    Draw();
  }

  void Key(std::uint32_t key, bool pressed) override {
    if (pressed && (key == kKeyEnter || key == kKeyKpEnter || key == kKeyEsc || key == kKeySpace)) done_ = true;
  }

  void Dismiss() override { done_ = true; }

 private:
  bool OnButton() const {
    return px_ >= buttonX_ && px_ < buttonX_ + m_.ButtonW && py_ >= buttonY_ && py_ < buttonY_ + m_.ButtonH;
  }

  void Release() {
    if (toplevel_) xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
    toplevel_ = nullptr;
    xdgSurface_ = nullptr;
    surface_.reset();
  }

  void Draw() {
    if (!surface_ || done_) return;
    const Palette c;
    Canvas canvas = surface_->Pixels();
    canvas.Fill(0, 0, width_, height_, c.Face);
    if (error_) {
      // The error glyph: a red disc with a white cross.
      canvas.Disc(m_.Margin, m_.Margin, m_.Glyph, c.Error);
      const int a = m_.Margin + m_.GlyphInset, b = m_.Margin + m_.Glyph - m_.GlyphInset;
      canvas.ThickLine(a, a, b, b, m_.GlyphLine, c.HighlightText);
      canvas.ThickLine(a, b, b, a, m_.GlyphLine, c.HighlightText);
    }
    int baseline = textTop_ + text_.Ascent();
    for (const std::string& line : lines_) {
      text_.Draw(canvas, false, textLeft_, baseline, line, c.Ink);
      baseline += m_.LineHeight;
    }
    canvas.Frame(buttonX_, buttonY_, m_.ButtonW, m_.ButtonH, pressed_ ? c.Highlight : c.Shadow);
    const int okW = text_.Width(false, "OK");
    text_.Draw(canvas, false, buttonX_ + (m_.ButtonW - okW) / 2,
               buttonY_ + (m_.ButtonH + text_.Ascent() - text_.Descent()) / 2, "OK", c.Ink);
    surface_->Present();
  }

  WaylandPlatform& p_;
  WaylandText& text_;
  draw::MessageLayout m_;
  std::string title_;
  bool error_;
  std::vector<std::string> lines_;
  std::unique_ptr<DrawnSurface> surface_;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  int width_ = 0, height_ = 0, textLeft_ = 0, textTop_ = 0, buttonX_ = 0, buttonY_ = 0;
  int px_ = -1, py_ = -1;
  bool pressed_ = false;
  bool done_ = false;
};

// A box, or the words on standard error where no font can be had.
void Show(WaylandPlatform& p, std::string_view title, std::string_view text, bool error) {
  if (p.ShouldLeaveModal()) return;
  if (WaylandText* fonts = p.Text())
    MessageBox(p, *fonts, title, text, error).Run();
  else
    posix::LogErrorLine(title, text);
}

}  // namespace

// Boxes as ordinary windows of our own drawing; a log line goes to standard
// error, which the session's log keeps.
void WaylandPlatform::Tell(MessageKind kind, std::string_view title, std::string_view text) {
  if (kind == MessageKind::Log)
    posix::LogErrorLine(title, text);
  else
    Show(*this, title, text, kind == MessageKind::ErrorReport);
}

}  // namespace wingabout::wayland
