// The parts of the X11 shell that need no display: the window icon and the
// frame cache's choices. Kept apart so the unit tests can reach them. The
// outline and the frame keys are platform/draw's, the timer's deadlines
// platform/posix's.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace wingabout::x11 {

// --- window icon ----------------------------------------------------------------

// One size of the icon: 8-bit red, green, blue, alpha (not premultiplied),
// top row first.
struct IconImage {
  int Width = 0, Height = 0;
  std::span<const std::uint8_t> Rgba;
};

// The items of a _NET_WM_ICON property for those images: for each, its width,
// its height, then one 0xAARRGGBB item a pixel. Images whose pixels do not
// fill their size are left out. Items are longs, as Xlib takes 32-bit data.
std::vector<long> NetWmIconItems(std::span<const IconImage> images);

// --- frames kept on the server ------------------------------------------------

// Which entry of a full cache to drop: the least recently used one (the
// smallest `lastUse`) other than `keep`, the one on screen. -1 when no other.
int EntryToEvict(std::span<const std::uint64_t> lastUse, int keep);

}  // namespace wingabout::x11
