// The fly's popup menu on Wayland: a popup of the fly's layer surface,
// drawn by us as the X11 program draws its own (same sizes, same colours),
// holding the pointer and the keyboard while it is open.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/geometry.h"
#include "platform/wayland/wl_drawn.h"
#include "platform/wayland/wl_platform.h"
#include "platform/wayland/wl_text.h"
#include "platform/draw/interaction.h"
#include "platform/draw/layout.h"
#include "platform/draw/paint.h"

#include <wayland-client.h>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wingabout::wayland {
namespace {

// linux/input-event-codes.h: the buttons the menu answers.
constexpr std::uint32_t kBtnLeft = 0x110, kBtnRight = 0x111;

class PopupMenu final : public ModalSurface {
 public:
  PopupMenu(ModalParts& parts, WaylandText& text, std::span<const MenuEntry> menu)
      : p_(parts),
        text_(text),
        m_(draw::MenuLayoutFor(parts.outputs.Scale(), {text.Ascent(), text.Descent()})),
        rows_(menu, m_, [&text](const MenuEntry& item) { return text.Width(item.Default, item.Caption); }),
        tracking_(rows_) {}

  ~PopupMenu() override { Release(); }

  // Opens at (x, y) in the core's pixels and waits for a choice.
  const MenuEntry* Run(int x, int y) {
    width_ = rows_.Width();
    height_ = rows_.Height();
    surface_ = std::make_unique<DrawnSurface>(p_, width_, height_);
    if (!surface_->Ok() || !p_.connection.wmBase()) return nullptr;
    // NOTE: a popup moves with the surface it belongs to. Hung from the
    // walking fly it would walk too; it hangs from a clear dot at the click.
    const double s = p_.outputs.Scale();
    anchor_ = std::make_unique<DrawnSurface>(p_, static_cast<int>(std::ceil(s)), static_cast<int>(std::ceil(s)));
    if (!anchor_->Ok()) return nullptr;
    anchorLayer_ = p_.outputs.AnchorAt(anchor_->Surface(), x, y, anchor_->LogicalWidth());
    if (!anchorLayer_) return nullptr;
    static const zwlr_layer_surface_v1_listener anchorListener = {
        [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t, std::uint32_t) {
          zwlr_layer_surface_v1_ack_configure(layer, serial);
          static_cast<PopupMenu*>(data)->anchorConfigured_ = true;
        },
        [](void* data, zwlr_layer_surface_v1*) { static_cast<PopupMenu*>(data)->tracking_.Closed(); },
    };
    zwlr_layer_surface_v1_add_listener(anchorLayer_, &anchorListener, this);
    wl_surface_commit(anchor_->Surface());
    while (!anchorConfigured_ && !tracking_.Done() && !p_.loop.ShouldLeaveModal()) p_.loop.Pump(this);
    if (!anchorConfigured_) return nullptr;
    anchor_->Present();

    xdgSurface_ = xdg_wm_base_get_xdg_surface(p_.connection.wmBase(), surface_->Surface());
    static const xdg_surface_listener surfaceListener = {
        [](void* data, xdg_surface* xs, std::uint32_t serial) {
          auto* self = static_cast<PopupMenu*>(data);
          xdg_surface_ack_configure(xs, serial);
          self->Draw();
        }};
    xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
    // Anchored at the click, inside the fly's surface; the compositor keeps
    // it on the output, flipping or sliding it as needed.
    xdg_positioner* positioner = xdg_wm_base_create_positioner(p_.connection.wmBase());
    xdg_positioner_set_size(positioner, surface_->LogicalWidth(), surface_->LogicalHeight());
    xdg_positioner_set_anchor_rect(positioner, 0, 0, 1, 1);
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    xdg_positioner_set_constraint_adjustment(
        positioner, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y |
                        XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
    popup_ = xdg_surface_get_popup(xdgSurface_, nullptr, positioner);
    xdg_positioner_destroy(positioner);
    static const xdg_popup_listener popupListener = {
        [](void*, xdg_popup*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
        // popup_done: a click elsewhere, or the compositor took it away
        [](void* data, xdg_popup*) { static_cast<PopupMenu*>(data)->tracking_.Closed(); },
        nullptr,
    };
    xdg_popup_add_listener(popup_, &popupListener, this);
    zwlr_layer_surface_v1_get_popup(anchorLayer_, popup_);
    if (p_.connection.seat()) xdg_popup_grab(popup_, p_.connection.seat(), p_.seat.LastButtonSerial());
    wl_surface_commit(surface_->Surface());

    while (!tracking_.Done() && !p_.loop.ShouldLeaveModal()) p_.loop.Pump(this);
    Release();
    return tracking_.Chosen();
  }

  wl_surface* Surface() const override { return surface_ ? surface_->Surface() : nullptr; }

  void PointerMoved(double x, double y) override {
    px_ = x;
    py_ = y;
    if (tracking_.PointerMoved(MenuX(), MenuY())) Draw();
  }

  void PointerLeft() override {
    if (tracking_.PointerLeft()) Draw();
  }

  // The seat hands us only the buttons pressed on the menu's surface; a
  // press anywhere else ends the popup's grab (popup_done).
  void Button(std::uint32_t button, bool pressed, std::uint32_t) override {
    if (button != kBtnLeft && button != kBtnRight) return;
    if (pressed)
      tracking_.ButtonPressed(true);
    else
      tracking_.ButtonReleased(MenuX(), MenuY());
  }

  void Key(std::uint32_t key, bool pressed) override {
    if (pressed && tracking_.KeyPressed(draw::DialogKeyOfEvdev(key))) Draw();
  }

  // Asked from inside our loop (a tick, a handler): the grab goes and the
  // menu leaves the screen now, so whatever the caller shows next gets the
  // pointer and the keyboard.
  void Dismiss() override {
    tracking_.Dismiss();
    Release();
  }

 private:
  void Release() {
    if (popup_) xdg_popup_destroy(popup_);
    if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
    popup_ = nullptr;
    xdgSurface_ = nullptr;
    surface_.reset();
    if (anchorLayer_) zwlr_layer_surface_v1_destroy(anchorLayer_);
    anchorLayer_ = nullptr;
    anchor_.reset();
    p_.fly.Flush();
  }

  // The pointer in the menu's own pixels (it comes in logical ones).
  int MenuX() const { return static_cast<int>(px_ * p_.outputs.Scale()); }
  int MenuY() const { return static_cast<int>(py_ * p_.outputs.Scale()); }

  void Draw() {
    if (!surface_ || !xdgSurface_) return;
    Canvas canvas = surface_->Pixels();
    CanvasPainter painter(canvas, text_);
    draw::PaintMenu(painter, m_, rows_, tracking_.Highlighted());
    surface_->Present();
  }

  ModalParts& p_;
  WaylandText& text_;
  draw::MenuLayout m_;
  draw::MenuRows rows_;
  draw::MenuTracking tracking_;
  std::unique_ptr<DrawnSurface> surface_;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_popup* popup_ = nullptr;
  std::unique_ptr<DrawnSurface> anchor_;
  zwlr_layer_surface_v1* anchorLayer_ = nullptr;
  bool anchorConfigured_ = false;
  int width_ = 0, height_ = 0;
  double px_ = -1, py_ = -1;  // the pointer, in logical pixels
};

}  // namespace

// The menu runs its own loop; the fly's timer keeps ticking inside it.
const MenuEntry* WaylandPlatform::TrackPopupMenu(std::span<const MenuEntry> menu, int x, int y) {
  if (loop_.ShouldLeaveModal()) return nullptr;
  WaylandText* text = Text();
  if (!text) return nullptr;  // as if dismissed; the reason went to stderr
  PopupMenu popup(modal_, *text, menu);
  const draw::OpenWhile<ModalSurface> open(openMenu_, &popup);
  return popup.Run(x, y);
}

void WaylandPlatform::DismissMenu() {
  if (openMenu_) openMenu_->Dismiss();
}

}  // namespace wingabout::wayland
