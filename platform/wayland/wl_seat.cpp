/*
 * Routes pointer and keyboard events either to the open modal surface or to the fly's queue. Bind
 * waits for the seat's capabilities, then creates the devices and attaches the static listener
 * tables, whose handlers get the Seat back through the data pointer. Motion and button events name
 * no surface, so they rely on the one that enter stored in pointerOn_, and buttons also on the
 * last position.
 */
#include "platform/wayland/wl_seat.h"

#include <unistd.h>

#include "platform/wayland/wl_connection.h"
#include "platform/wayland/wl_fly.h"

#include <wayland-client.h>

namespace wingabout::wayland {
namespace {

// linux/input-event-codes.h
constexpr std::uint32_t kBtnLeft = 0x110, kBtnRight = 0x111, kBtnMiddle = 0x112;

}  // namespace

Seat::~Seat() {
  if (pointer_) wl_pointer_destroy(pointer_);
  if (keyboard_) wl_keyboard_destroy(keyboard_);
}

void Seat::Bind() {
  // Static because libwayland keeps the address of the table, not a copy, and calls through it
  // after Bind has returned.
  static const wl_seat_listener listener = {
      [](void* data, wl_seat* seat, std::uint32_t caps) {
        auto* s = static_cast<Seat*>(data);
        // Capabilities are announced again when they change; the null check keeps a repeat from
        // making a second pointer.
        if ((caps & WL_SEAT_CAPABILITY_POINTER) && !s->pointer_) {
          s->pointer_ = wl_seat_get_pointer(seat);
          wl_pointer_add_listener(s->pointer_, &kPointer, s);
        }
        if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !s->keyboard_) {
          s->keyboard_ = wl_seat_get_keyboard(seat);
          wl_keyboard_add_listener(s->keyboard_, &kKeyboard, s);
        }
      },
      [](void*, wl_seat*, const char*) {},
  };
  wl_seat_add_listener(connection_.seat(), &listener, this);
}

// The null entries stand for frame and the later axis events, which begin with wl_seat version 5.
// libwayland aborts on an event whose handler is null, so this table needs a seat bound below that
// version.
const wl_pointer_listener Seat::kPointer = {
    // enter
    [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
      auto* s = static_cast<Seat*>(data);
      s->pointerOn_ = surface;
      s->Pointer(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    // leave
    [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface) { static_cast<Seat*>(data)->PointerLeft(surface); },
    // motion
    [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
      auto* s = static_cast<Seat*>(data);
      s->Pointer(s->pointerOn_, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    // button
    [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time, std::uint32_t button, std::uint32_t state) {
      static_cast<Seat*>(data)->PointerButton(serial, time, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
    },
    // axis
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The keymap's descriptor belongs to the receiver and has to be closed even though it goes unread.
// The null entry is repeat_info, which needs a seat bound below version 4.
const wl_keyboard_listener Seat::kKeyboard = {
    // keymap: the menu reads keys by their codes, which no layout moves
    [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
    [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    // key
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
      static_cast<Seat*>(data)->Key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    },
    [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    nullptr,
};

// The pointer over one of our surfaces: the fly hears it in its own pixels.
void Seat::Pointer(wl_surface* surface, double x, double y) {
  // Stored before any routing, because a later button event brings no coordinates of its own.
  pointerX_ = x;
  pointerY_ = y;
  if (!surface) return;
  if (modal_ && surface == modal_->Surface())
    modal_->PointerMoved(x, y);
  else if (const std::optional<FlyPixel> at = fly_.FlyPoint(surface, x, y))
    heard_.MouseMoved(0, at->X, at->Y);
}

void Seat::PointerLeft(wl_surface* surface) {
  if (modal_ && surface == modal_->Surface()) modal_->PointerLeft();
  pointerOn_ = nullptr;
}

// With no modal surface open, keys are dropped.
void Seat::Key(std::uint32_t key, bool pressed) {
  if (modal_) modal_->Key(key, pressed);
}

void Seat::PointerButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button, bool pressed) {
  // Releases leave the serial alone, as a popup's grab has to name a press. It is taken before the
  // modal branch, so presses inside an open menu count too.
  if (pressed) buttonSerial_ = serial;
  if (modal_) {
    // A menu or box is open: it owns the user's clicks.
    if (pointerOn_ && pointerOn_ == modal_->Surface()) modal_->Button(button, pressed, serial);
    return;
  }
  if (button != kBtnLeft && button != kBtnRight && button != kBtnMiddle) return;
  const std::optional<FlyPixel> at = pointerOn_ ? fly_.FlyPoint(pointerOn_, pointerX_, pointerY_) : std::nullopt;
  if (!at) return;
  const TMouseButton which = button == kBtnLeft    ? TMouseButton::mbLeft
                             : button == kBtnRight ? TMouseButton::mbRight
                                                   : TMouseButton::mbMiddle;
  if (!pressed) {
    heard_.MouseReleased(which, 0, at->X, at->Y);
    return;
  }
  // The test order means only left presses reach the double-click counter. A second quick press is
  // heard as DoubleClicked in place of MousePressed, but its release is still heard as
  // MouseReleased.
  if (button == kBtnLeft && doubleClick_.Press(time)) {
    heard_.DoubleClicked();
    return;
  }
  heard_.MousePressed(which, 0, at->X, at->Y);
  // The point is relative to the fly, so the fly's own position is added for the menu.
  if (button == kBtnRight) heard_.ContextMenu(fly_.Left() + at->X, fly_.Top() + at->Y);
}

}  // namespace wingabout::wayland
