// The fly's popup menu on Wayland: a popup of the fly's layer surface,
// drawn by us as the X11 program draws its own (same sizes, same colours),
// holding the pointer and the keyboard while it is open.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "behaviour/region.h"
#include "platform/wayland/wl_drawn.h"
#include "platform/wayland/wl_platform.h"
#include "platform/wayland/wl_text.h"
#include "platform/draw/layout.h"

#include <wayland-client.h>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wingabout::wayland {
namespace {

// linux/input-event-codes.h: the keys the menu knows, the same on every layout.
constexpr std::uint32_t kKeyEsc = 1, kKeyEnter = 28, kKeySpace = 57, kKeyKpEnter = 96, kKeyUp = 103, kKeyDown = 108;
constexpr std::uint32_t kBtnLeft = 0x110, kBtnRight = 0x111;

class PopupMenu final : public ModalSurface {
 public:
  PopupMenu(WaylandPlatform& platform, WaylandText& text, const TPopupMenu& menu)
      : p_(platform),
        text_(text),
        m_(draw::MenuLayoutFor(platform.DisplayScale(), {text.Ascent(), text.Descent()})),
        rows_(menu, m_, [&text](const TMenuItem& item) { return text.Width(item.Default, item.Caption); }) {}

  ~PopupMenu() override { Release(); }

  // Opens at (x, y) in the core's pixels and waits for a choice.
  const TMenuItem* Run(int x, int y) {
    width_ = rows_.Width();
    height_ = rows_.Height();
    surface_ = std::make_unique<DrawnSurface>(p_, width_, height_);
    if (!surface_->Ok() || !p_.wmBase()) return nullptr;
    // NOTE: a popup moves with the surface it belongs to. Hung from the
    // walking fly it would walk too; it hangs from a clear dot at the click.
    const double s = p_.DisplayScale();
    anchor_ = std::make_unique<DrawnSurface>(p_, static_cast<int>(std::ceil(s)), static_cast<int>(std::ceil(s)));
    if (!anchor_->Ok()) return nullptr;
    anchorLayer_ = p_.AnchorAt(anchor_->Surface(), x, y, anchor_->LogicalWidth());
    if (!anchorLayer_) return nullptr;
    static const zwlr_layer_surface_v1_listener anchorListener = {
        [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t, std::uint32_t) {
          zwlr_layer_surface_v1_ack_configure(layer, serial);
          static_cast<PopupMenu*>(data)->anchorConfigured_ = true;
        },
        [](void* data, zwlr_layer_surface_v1*) { static_cast<PopupMenu*>(data)->done_ = true; },
    };
    zwlr_layer_surface_v1_add_listener(anchorLayer_, &anchorListener, this);
    wl_surface_commit(anchor_->Surface());
    while (!anchorConfigured_ && !done_ && !p_.ShouldLeaveModal()) p_.Pump(this);
    if (!anchorConfigured_) return nullptr;
    anchor_->Present();

    xdgSurface_ = xdg_wm_base_get_xdg_surface(p_.wmBase(), surface_->Surface());
    static const xdg_surface_listener surfaceListener = {
        [](void* data, xdg_surface* xs, std::uint32_t serial) {
          auto* self = static_cast<PopupMenu*>(data);
          xdg_surface_ack_configure(xs, serial);
          self->Draw();
        }};
    xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
    // Anchored at the click, inside the fly's surface; the compositor keeps
    // it on the output, flipping or sliding it as needed.
    xdg_positioner* positioner = xdg_wm_base_create_positioner(p_.wmBase());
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
        [](void* data, xdg_popup*) { static_cast<PopupMenu*>(data)->done_ = true; },
        nullptr,
    };
    xdg_popup_add_listener(popup_, &popupListener, this);
    zwlr_layer_surface_v1_get_popup(anchorLayer_, popup_);
    if (p_.seat()) xdg_popup_grab(popup_, p_.seat(), p_.LastButtonSerial());
    wl_surface_commit(surface_->Surface());

    while (!done_ && !p_.ShouldLeaveModal()) p_.Pump(this);
    Release();
    return chosen_;
  }

  wl_surface* Surface() const override { return surface_ ? surface_->Surface() : nullptr; }

  void PointerMoved(double x, double y) override {
    moved_ = true;
    SetHover(EntryAt(x, y));
  }

  void PointerLeft() override { SetHover(-1); }

  void Button(std::uint32_t button, bool pressed, std::uint32_t) override {
    if (button != kBtnLeft && button != kBtnRight) return;
    const int at = EntryAt(px_, py_);
    if (pressed) {
      pressedInside_ = true;
      return;
    }
    // The release of the right-click that opened us chooses nothing
    // unless the pointer was dragged onto an item.
    if (at >= 0 && (pressedInside_ || moved_)) Choose(at);
    pressedInside_ = false;
  }

  void Key(std::uint32_t key, bool pressed) override {
    if (!pressed) return;
    if (key == kKeyEsc) done_ = true;
    else if (key == kKeyDown) Step(1);
    else if (key == kKeyUp) Step(-1);
    else if ((key == kKeyEnter || key == kKeyKpEnter || key == kKeySpace) && hover_ >= 0) Choose(hover_);
  }

  // Asked from inside our loop (a tick, a handler): the grab goes and the
  // menu leaves the screen now, so whatever the caller shows next gets the
  // pointer and the keyboard.
  void Dismiss() override {
    chosen_ = nullptr;
    done_ = true;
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
    p_.Flush();
  }

  // The selectable entry under a point given in logical pixels, or -1.
  int EntryAt(double lx, double ly) {
    px_ = lx;
    py_ = ly;
    const double s = p_.DisplayScale();
    return rows_.RowAt(static_cast<int>(lx * s), static_cast<int>(ly * s));
  }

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
    if (!surface_ || !xdgSurface_) return;
    const Palette c;
    Canvas canvas = surface_->Pixels();
    canvas.Fill(0, 0, width_, height_, c.Face);
    for (int i = 0; i < m_.Border; ++i) canvas.Frame(i, i, width_ - 2 * i, height_ - 2 * i, c.Shadow);
    for (std::size_t i = 0; i < rows_.Rows().size(); ++i) {
      const draw::MenuRows::Row& e = rows_.Rows()[i];
      if (e.Item->IsSeparator()) {
        canvas.Fill(m_.Border + 4, e.Top + e.Height / 2, width_ - 2 * m_.Border - 8, 1, c.Shadow);
        continue;
      }
      const bool hot = static_cast<int>(i) == hover_;
      if (hot) canvas.Fill(m_.Border + 1, e.Top, width_ - 2 * m_.Border - 2, e.Height, c.Highlight);
      const Argb ink = !e.Item->Enabled ? c.GreyInk : hot ? c.HighlightText : c.Ink;
      const int baseline = e.Top + (e.Height + text_.Ascent() - text_.Descent()) / 2;
      text_.Draw(canvas, e.Item->Default, m_.TextLeft, baseline, e.Item->Caption, ink);
      if (e.Item->Checked) {
        const int cy = e.Top + e.Height / 2;
        for (int k = 0; k < 2; ++k)
          canvas.ThickLine(m_.TickX[k], cy + m_.TickY[k], m_.TickX[k + 1], cy + m_.TickY[k + 1], m_.TickLine, ink);
      }
    }
    surface_->Present();
  }

  WaylandPlatform& p_;
  WaylandText& text_;
  draw::MenuLayout m_;
  draw::MenuRows rows_;
  std::unique_ptr<DrawnSurface> surface_;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_popup* popup_ = nullptr;
  std::unique_ptr<DrawnSurface> anchor_;
  zwlr_layer_surface_v1* anchorLayer_ = nullptr;
  bool anchorConfigured_ = false;
  int width_ = 0, height_ = 0;
  double px_ = -1, py_ = -1;
  int hover_ = -1;
  bool moved_ = false;
  bool pressedInside_ = false;
  bool done_ = false;
  const TMenuItem* chosen_ = nullptr;
};

}  // namespace

// The menu runs its own loop; the fly's timer keeps ticking inside it.
const TMenuItem* WaylandPlatform::TrackPopupMenu(const TPopupMenu& menu, int x, int y) {
  if (ShouldLeaveModal()) return nullptr;
  WaylandText* text = Text();
  if (!text) return nullptr;  // as if dismissed; the reason went to stderr
  PopupMenu popup(*this, *text, menu);
  struct Open {
    ModalSurface*& slot;
    ~Open() { slot = nullptr; }
  } open{openMenu_ = &popup};
  return popup.Run(x, y);
}

void WaylandPlatform::DismissMenu() {
  if (openMenu_) openMenu_->Dismiss();
}

}  // namespace wingabout::wayland
