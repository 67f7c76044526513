// The message box and the error report on Wayland: an ordinary window of
// fixed size with the text, an OK button and the application's title, laid
// out and drawn as the X11 program's. Its own loop runs (timer ticks
// included) until it is closed. Where it opens is the compositor's choice.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/process.h"
#include "platform/wayland/wl_drawn.h"
#include "platform/wayland/wl_platform.h"
#include "platform/wayland/wl_text.h"
#include "platform/draw/interaction.h"
#include "platform/draw/layout.h"
#include "platform/draw/paint.h"

#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"

namespace wingabout::wayland {
namespace {

constexpr std::uint32_t kBtnLeft = 0x110;  // linux/input-event-codes.h

class MessageBox final : public ModalSurface {
 public:
  MessageBox(ModalParts& parts, WaylandText& text, std::string_view title, std::string_view body, bool error)
      : p_(parts),
        text_(text),
        face_(draw::MessageLayoutFor(parts.outputs.Scale(), {text.Ascent(), text.Descent()}), body, error,
              [&text](std::string_view line) { return text.Width(false, line); }),
        tracking_(face_),
        title_(title) {}

  ~MessageBox() override { Release(); }

  void Run() {
    width_ = face_.Width();
    height_ = face_.Height();
    surface_ = std::make_unique<DrawnSurface>(p_, width_, height_);
    if (!surface_->Ok() || !p_.connection.wmBase()) {
      posix::LogErrorLine(title_, face_.Lines().front());
      return;
    }
    xdgSurface_ = xdg_wm_base_get_xdg_surface(p_.connection.wmBase(), surface_->Surface());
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
        [](void* data, xdg_toplevel*) { static_cast<MessageBox*>(data)->tracking_.Close(); },
        nullptr,
        nullptr,
    };
    xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel_, title_.c_str());
    xdg_toplevel_set_app_id(toplevel_, "wingabout");
    xdg_toplevel_set_min_size(toplevel_, surface_->LogicalWidth(), surface_->LogicalHeight());
    xdg_toplevel_set_max_size(toplevel_, surface_->LogicalWidth(), surface_->LogicalHeight());
    wl_surface_commit(surface_->Surface());

    while (!tracking_.Done() && !p_.loop.ShouldLeaveModal()) p_.loop.Pump(this);
    Release();
  }

  wl_surface* Surface() const override { return surface_ ? surface_->Surface() : nullptr; }

  void PointerMoved(double x, double y) override {
    const double s = p_.outputs.Scale();
    px_ = static_cast<int>(x * s);
    py_ = static_cast<int>(y * s);
  }

  void PointerLeft() override { px_ = py_ = -1; }

  void Button(std::uint32_t button, bool pressed, std::uint32_t) override {
    if (button != kBtnLeft) return;
    if (pressed)
      tracking_.ButtonPressed(px_, py_);
    else
      tracking_.ButtonReleased(px_, py_);
    Draw();
  }

  void Key(std::uint32_t key, bool pressed) override {
    if (pressed) tracking_.KeyPressed(draw::DialogKeyOfEvdev(key));
  }

  void Dismiss() override { tracking_.Close(); }

 private:
  // The roles go before the surface they were given to, as xdg-shell demands. Clearing the
  // pointers lets the destructor call this again after Run.
  void Release() {
    if (toplevel_) xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
    toplevel_ = nullptr;
    xdgSurface_ = nullptr;
    surface_.reset();
  }

  void Draw() {
    if (!surface_ || tracking_.Done()) return;
    Canvas canvas = surface_->Pixels();
    CanvasPainter painter(canvas, text_);
    draw::PaintMessageBox(painter, face_, tracking_.Pressed());
    surface_->Present();
  }

  ModalParts& p_;
  WaylandText& text_;
  draw::MessageFace face_;
  draw::MessageTracking tracking_;
  std::string title_;
  std::unique_ptr<DrawnSurface> surface_;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  int width_ = 0, height_ = 0;
  int px_ = -1, py_ = -1;  // the pointer, in the box's pixels
};

}  // namespace

// Boxes as ordinary windows of our own drawing; a log line goes to standard
// error, which the session's log keeps.
void WaylandPlatform::Tell(MessageKind kind, std::string_view title, std::string_view text) {
  if (kind == MessageKind::Log) {
    posix::LogErrorLine(title, text);
    return;
  }
  // A box, or the words on standard error where no font can be had.
  if (loop_.ShouldLeaveModal()) return;
  if (WaylandText* fonts = Text())
    MessageBox(modal_, *fonts, title, text, kind == MessageKind::ErrorReport).Run();
  else
    posix::LogErrorLine(title, text);
}

}  // namespace wingabout::wayland
