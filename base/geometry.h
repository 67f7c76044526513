// Rectangles and monitors in screen pixels: the plain facts every layer
// shares, from the shells that report them to the rules that read them.
#pragma once

namespace wingabout {

// A rectangle in screen pixels; right and bottom are exclusive.
struct Rect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// One monitor as the system describes it.
struct Monitor {
  Rect Bounds;    // the whole monitor, in screen pixels
  Rect WorkArea;  // what taskbars, panels and docks leave free of it
  bool Primary = false;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

}  // namespace wingabout
