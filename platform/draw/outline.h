// A frame's outline, worked out from its pixels: the mask of the pixels that
// show, the same as rectangles (X11's bounding and input shapes, Wayland's
// input region), and a key for pixels no frame id names. No display
// involved: shared by the Linux shells and reached by the unit tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace wingabout::draw {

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

// --- frames kept by a shell ---------------------------------------------------

// A 64-bit key for a frame's pixels and size, to find its copy on the server
// without keeping the pixels here. Frames that differ in one 8-byte word
// (two pixels) never share a key; other differences collide with a chance
// near 2^-64.
std::uint64_t FrameKey(std::span<const std::uint8_t> bytes, int width, int height);

}  // namespace wingabout::draw
