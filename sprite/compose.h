// Turning a decoded frame into the picture a layered window shows: 32 bits a
// pixel, blue, green, red, alpha, colour premultiplied by alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "sprite/decoded_png.h"

namespace wingabout {

struct Bitmap32 {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Bits;  // top row first, Width * 4 bytes a row

  std::uint8_t* Row(int r) { return Bits.data() + static_cast<std::size_t>(r) * Width * 4; }
  const std::uint8_t* Row(int r) const { return Bits.data() + static_cast<std::size_t>(r) * Width * 4; }
};

// C x A div 255, rounding down.
inline std::uint8_t PremultiplyByte(std::uint8_t colour, std::uint8_t alpha) {
  return static_cast<std::uint8_t>(static_cast<unsigned>(colour) * alpha / 255u);
}

// Advances a row-by-row cursor: the next column, or column 0 of the next row.
void NextPixel(std::int32_t& column, std::int32_t& row, std::int32_t width);

// Replaces the bitmap by the PNG's size and colour, 32 bits a pixel. The
// fourth byte is 255 until the alpha plane is copied in.
void CopyColour(Bitmap32& bitmap, const DecodedPng& png);

// Writes the PNG's alpha samples into byte 3 of every pixel; nothing else.
void CopyAlphaPlane(Bitmap32& bitmap, const DecodedPng& png);

// Replaces bytes 0..2 of every pixel by byte x alpha div 255.
void Premultiply(Bitmap32& bitmap);

// The whole composition: colour, alpha (for colour types with alpha), premultiply.
void ComposeFrame(const DecodedPng& png, Bitmap32& bitmap);

}  // namespace wingabout
