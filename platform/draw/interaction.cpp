/*
 * Turns pointer and key events into the small states a shell reads back: what is highlighted,
 * held, chosen or done. Menu events go through Highlight, which reports whether a redraw is due,
 * and Choose, which records an entry and ends the menu. Both trackers hold only a reference to
 * their laid-out face, so it must outlive them.
 */
#include "platform/draw/interaction.h"

#include <linux/input-event-codes.h>

namespace wingabout::draw {

DialogKey DialogKeyOfEvdev(std::uint32_t code) {
  switch (code) {
    case KEY_ESC: return DialogKey::Escape;
    case KEY_UP: return DialogKey::Up;
    case KEY_DOWN: return DialogKey::Down;
    case KEY_ENTER:
    case KEY_KPENTER:
    case KEY_SPACE: return DialogKey::Enter;
    default: return DialogKey::Other;
  }
}

bool MenuTracking::PointerMoved(int x, int y) {
  moved_ = true;
  return Highlight(rows_.RowAt(x, y));
}

bool MenuTracking::PointerLeft() { return Highlight(-1); }

bool MenuTracking::KeyPressed(DialogKey key) {
  switch (key) {
    case DialogKey::Escape: done_ = true; return false;
    case DialogKey::Down: return Highlight(rows_.Next(hover_, 1));
    case DialogKey::Up: return Highlight(rows_.Next(hover_, -1));
    case DialogKey::Enter:
      // With no row highlighted, hover_ is -1, which Item would use as an index unchecked.
      if (hover_ >= 0) Choose(hover_);
      return false;
    case DialogKey::Other: return false;
  }
  return false;
}

void MenuTracking::ButtonPressed(bool onMenu) {
  if (onMenu)
    pressedOnMenu_ = true;
  else
    Closed();
}

void MenuTracking::ButtonReleased(int x, int y) {
  const int at = rows_.RowAt(x, y);
  // Any reported motion counts as moved, so an opening click released without one chooses nothing;
  // separators and disabled rows give -1.
  if (at >= 0 && (pressedOnMenu_ || moved_)) Choose(at);
  pressedOnMenu_ = false;
}

void MenuTracking::Dismiss() {
  chosen_ = nullptr;
  done_ = true;
}

bool MenuTracking::Highlight(int row) {
  if (row == hover_) return false;
  hover_ = row;
  return true;
}

void MenuTracking::Choose(int row) {
  chosen_ = rows_.Item(row);
  done_ = true;
}

void MessageTracking::ButtonReleased(int x, int y) {
  if (pressed_ && face_.OnButton(x, y)) done_ = true;
  pressed_ = false;
}

void MessageTracking::KeyPressed(DialogKey key) {
  if (key == DialogKey::Enter || key == DialogKey::Escape) done_ = true;
}

}  // namespace wingabout::draw
