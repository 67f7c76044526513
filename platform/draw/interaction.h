// How the popup menu and the message boxes answer the pointer and the keys,
// the same in every shell that draws them itself (X11, Wayland): the shell
// turns its events into these calls, in the menu's or the box's own pixels,
// and redraws when a call says the face changed. No display involved.
#pragma once

#include <cstdint>

#include "platform/draw/layout.h"

namespace wingabout::draw {

// The keys a menu or a box knows; every other key is Other.
enum class DialogKey { Other, Escape, Up, Down, Enter };

// From a Linux input event code (what wl_keyboard sends, the same on every
// layout): Return, the keypad's Enter and the space bar are all Enter.
DialogKey DialogKeyOfEvdev(std::uint32_t code);

// The open menu: the highlighted row, and the item chosen once it is done.
// An item is chosen by a release on it, or by Enter on the highlighted one;
// a press off the menu or Escape dismisses it.
class MenuTracking {
 public:
  explicit MenuTracking(const MenuRows& rows) : rows_(rows) {}
  MenuTracking(const MenuTracking&) = delete;
  MenuTracking& operator=(const MenuTracking&) = delete;

  // Each of these answers true when the highlight moved (the shell redraws).
  bool PointerMoved(int x, int y);
  bool PointerLeft();
  bool KeyPressed(DialogKey key);
  // A button went down on the menu, or off it (which dismisses it).
  void ButtonPressed(bool onMenu);
  // A button came up at (x, y). The release of the right-click that opened
  // the menu chooses nothing unless the pointer was dragged onto an item.
  void ButtonReleased(int x, int y);
  // Ends it with nothing chosen.
  void Dismiss();
  // The system took it away (a click elsewhere, the compositor): ends it,
  // though an item chosen just before stays chosen.
  void Closed() { done_ = true; }

  bool Done() const { return done_; }
  const MenuEntry* Chosen() const { return chosen_; }
  int Highlighted() const { return hover_; }  // the row, or -1

 private:
  bool Highlight(int row);
  void Choose(int row);
  const MenuRows& rows_;
  int hover_ = -1;
  bool moved_ = false;
  bool pressedOnMenu_ = false;
  bool done_ = false;
  const MenuEntry* chosen_ = nullptr;
};

// The open message box: its OK button, pressed while a press that began on
// it is held, closes it when released on it; Enter and Escape close it too.
class MessageTracking {
 public:
  explicit MessageTracking(const MessageFace& face) : face_(face) {}
  MessageTracking(const MessageTracking&) = delete;
  MessageTracking& operator=(const MessageTracking&) = delete;

  // A button went down or came up at a point of the box; the shell redraws
  // after either (the button shows whether it is held).
  void ButtonPressed(int x, int y) { pressed_ = face_.OnButton(x, y); }
  void ButtonReleased(int x, int y);
  void KeyPressed(DialogKey key);
  // The window's close button, or the box dismissed from inside the loop.
  void Close() { done_ = true; }

  bool Pressed() const { return pressed_; }
  bool Done() const { return done_; }

 private:
  const MessageFace& face_;
  bool pressed_ = false;
  bool done_ = false;
};

// Points `slot` at a menu or box for as long as it runs its loop, so that a
// dismissal asked from inside that loop (a tick, a handler) finds it; the
// slot is empty again once it is gone.
template <typename Modal>
class OpenWhile {
 public:
  OpenWhile(Modal*& slot, Modal* open) : slot_(slot) { slot_ = open; }
  ~OpenWhile() { slot_ = nullptr; }
  OpenWhile(const OpenWhile&) = delete;
  OpenWhile& operator=(const OpenWhile&) = delete;

 private:
  Modal*& slot_;
};

}  // namespace wingabout::draw
