// The fly's popup menu, drawn by us with the fonts of x11_text.h, run in its
// own nested loop while the fly's timer keeps ticking.
#pragma once

#include "platform/platform.h"
#include "platform/x11/x11_connection.h"

namespace wingabout::x11 {

class EventLoop;
class ModalWindow;
class Screens;
class TextCache;

class PopupMenus {
 public:
  PopupMenus(X11Connection& connection, EventLoop& loop, Screens& screens, TextCache& text)
      : connection_(connection), loop_(loop), screens_(screens), text_(text) {}
  PopupMenus(const PopupMenus&) = delete;
  PopupMenus& operator=(const PopupMenus&) = delete;

  // Opens the menu at the screen point and waits for a choice; nullptr when
  // it was dismissed, or could not be shown (the reason went to stderr).
  const MenuEntry* Track(std::span<const MenuEntry> menu, int x, int y);
  // Ends the open menu, if any, as if the user had dismissed it.
  void Dismiss();

 private:
  X11Connection& connection_;
  EventLoop& loop_;
  Screens& screens_;
  TextCache& text_;
  ModalWindow* open_ = nullptr;  // the menu Track runs, if any
};

}  // namespace wingabout::x11
