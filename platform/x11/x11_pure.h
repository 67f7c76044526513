// The parts of the X11 shell that need no display: the shape mask, the
// window icon, the frame cache's choices and the timer's deadlines. Kept
// apart so the unit tests can reach them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wingabout::x11 {

// --- shape mask -------------------------------------------------------------

// Bytes in one row of a 1-bit mask as XCreateBitmapFromData reads it.
inline int MaskStride(int width) { return (width + 7) / 8; }

// Builds a 1-bit mask from premultiplied BGRA pixels: a bit is set where the
// pixel's alpha is above zero. Rows are MaskStride(width) bytes, the leftmost
// pixel in the lowest bit (the XBitmap layout). `mask` is resized to fit.
void BuildShapeMask(std::span<const std::uint8_t> bgra, int width, int height,
                    std::vector<std::uint8_t>& mask);

// A rectangle of a window's outline, laid out as XRectangle.
struct OutlineRect {
  std::int16_t X, Y;
  std::uint16_t Width, Height;
  friend bool operator==(const OutlineRect&, const OutlineRect&) = default;
};

// The set bits of a mask (as BuildShapeMask lays it out) as rectangles in
// YX-banded order: each row's runs left to right, rows top to bottom, and
// consecutive rows with the same runs merged into one band. The server takes
// such a list as it is, without turning a bitmap into a region per change.
void OutlineRectangles(std::span<const std::uint8_t> mask, int width, int height, std::vector<OutlineRect>& rects);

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

// A 64-bit key for a frame's pixels and size, to find its copy on the server
// without keeping the pixels here. Frames that differ in one 8-byte word
// (two pixels) never share a key; other differences collide with a chance
// near 2^-64.
std::uint64_t FrameKey(std::span<const std::uint8_t> bytes, int width, int height);

// Which entry of a full cache to drop: the least recently used one (the
// smallest `lastUse`) other than `keep`, the one on screen. -1 when no other.
int EntryToEvict(std::span<const std::uint64_t> lastUse, int keep);

// --- timer --------------------------------------------------------------------

// The tick after one due at `previous` (all in nanoseconds of CLOCK_MONOTONIC):
// one interval later, so the rhythm does not drift with handling time; but
// when that is already past (we fell a whole interval behind, e.g. after a
// suspend or a long modal) the rhythm restarts from `now`.
std::int64_t NextDeadline(std::int64_t previous, std::int64_t interval, std::int64_t now);

// Milliseconds poll() should wait for a deadline: rounded up so we never wake
// early and spin, 0 when due, -1 when there is no deadline.
int PollTimeoutMs(std::optional<std::int64_t> deadline, std::int64_t now);

}  // namespace wingabout::x11
