// The seat: the pointer and the keyboard. What happens on the fly's
// surfaces goes to the fly (a double-click by posix's rule), in its own
// pixels, once the dispatch is over; an open menu or box (a modal surface)
// gets the pointer on its surface and every key first, and all clicks.
#pragma once

#include <cstdint>

#include "platform/posix/double_click.h"
#include "platform/posix/fly_queue.h"

struct wl_keyboard;
struct wl_keyboard_listener;
struct wl_pointer;
struct wl_pointer_listener;
struct wl_surface;

namespace wingabout::wayland {

class WaylandConnection;
class FlySurfaces;

// A surface of ours that runs its own nested loop (the menu, a message box):
// it sees the pointer on its surface and every key first.
class ModalSurface {
 public:
  virtual ~ModalSurface() = default;
  virtual wl_surface* Surface() const = 0;
  // Pointer position in the surface's own logical pixels.
  virtual void PointerMoved(double x, double y) = 0;
  virtual void PointerLeft() = 0;
  virtual void Button(std::uint32_t button, bool pressed, std::uint32_t serial) = 0;
  virtual void Key(std::uint32_t key, bool pressed) = 0;  // evdev codes
  // Ends the loop as if the user had dismissed it, at once.
  virtual void Dismiss() = 0;
};

class Seat {
 public:
  Seat(WaylandConnection& connection, FlySurfaces& fly, posix::FlyQueue& heard)
      : connection_(connection), fly_(fly), heard_(heard) {}
  ~Seat();
  Seat(const Seat&) = delete;
  Seat& operator=(const Seat&) = delete;

  // The seat's global came: its pointer and keyboard, as it offers them.
  void Bind();
  // The serial of the last press, which a popup's grab must name.
  std::uint32_t LastButtonSerial() const { return buttonSerial_; }
  // The modal surface that sees events first (nullptr: none); the one
  // before it, which it gives back when its round is over.
  ModalSurface* SetModal(ModalSurface* modal) {
    ModalSurface* outer = modal_;
    modal_ = modal;
    return outer;
  }
  // A surface of ours went: the pointer is on none of it any more.
  void SurfaceGone(wl_surface* surface) {
    if (pointerOn_ == surface) pointerOn_ = nullptr;
  }

 private:
  static const ::wl_pointer_listener kPointer;
  static const ::wl_keyboard_listener kKeyboard;
  void Pointer(wl_surface* surface, double x, double y);
  void PointerLeft(wl_surface* surface);
  void PointerButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button, bool pressed);
  void Key(std::uint32_t key, bool pressed);

  WaylandConnection& connection_;
  FlySurfaces& fly_;
  posix::FlyQueue& heard_;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_surface* pointerOn_ = nullptr;
  double pointerX_ = 0, pointerY_ = 0;  // logical, on pointerOn_
  std::uint32_t buttonSerial_ = 0;
  posix::DoubleClick doubleClick_;
  ModalSurface* modal_ = nullptr;
};

}  // namespace wingabout::wayland
