// The message box and the error report: a small window with the text, an OK
// button and the application's title, modal in the sense that its own loop
// runs (timer ticks included) until it is closed.
#pragma once

#include <string_view>

#include "platform/x11/x11_connection.h"

namespace wingabout::x11 {

class EventLoop;
class FlyWindow;
class Screens;
class TextCache;

class MessageBoxes {
 public:
  MessageBoxes(X11Connection& connection, EventLoop& loop, Screens& screens, const FlyWindow& window,
               TextCache& text)
      : connection_(connection), loop_(loop), screens_(screens), window_(window), text_(text) {}
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  // Shows a box on the fly's monitor and waits until it is closed; `error`
  // gives it the error glyph. Without fonts the words go to stderr.
  void Show(std::string_view title, std::string_view text, bool error);

 private:
  X11Connection& connection_;
  EventLoop& loop_;
  Screens& screens_;
  const FlyWindow& window_;
  TextCache& text_;
};

}  // namespace wingabout::x11
