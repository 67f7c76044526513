/*
 * Turns decoded RGBA samples into premultiplied BGRA in three passes over one bitmap. ComposeFrame
 * fixes their order: CopyColour sizes the bitmap and makes it opaque, CopyAlphaPlane overwrites
 * byte 3, and Premultiply reads that byte to scale the colour. Premultiply must run once only,
 * since a second pass would darken soft pixels again.
 */
#include "sprite/compose.h"

namespace wingabout {

void NextPixel(std::int32_t& column, std::int32_t& row, std::int32_t width) {
  if (column < width - 1) {
    ++column;
  } else {
    ++row;
    column = 0;
  }
}

void CopyColour(Bitmap32& bitmap, const DecodedPng& png) {
  bitmap.Width = png.Width;
  bitmap.Height = png.Height;
  const std::size_t pixels = static_cast<std::size_t>(png.Width) * png.Height;
  bitmap.Bits.resize(pixels * 4);
  const std::uint8_t* src = png.Rgba.data();
  std::uint8_t* dst = bitmap.Bits.data();
  for (std::size_t i = 0; i < pixels; ++i, src += 4, dst += 4) {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
    dst[3] = 255;
  }
}

void CopyAlphaPlane(Bitmap32& bitmap, const DecodedPng& png) {
  const std::int32_t w = bitmap.Width;
  const std::int32_t h = bitmap.Height;
  std::int32_t column = 0;
  std::int32_t row = 0;
  std::uint8_t* bitmapRow = nullptr;
  const std::uint8_t* alphaRow = nullptr;
  while (row < h) {
    // Row addresses are fetched once, at the row's first pixel.
    if (column == 0) {
      bitmapRow = bitmap.Row(row);
      // The + 3 lands on the first pixel's alpha sample, so column * 4 then steps from alpha to
      // alpha.
      alphaRow = png.Rgba.data() + static_cast<std::size_t>(row) * png.Width * 4 + 3;
    }
    bitmapRow[column * 4 + 3] = alphaRow[column * 4];
    NextPixel(column, row, w);
  }
}

void Premultiply(Bitmap32& bitmap) {
  const int h = bitmap.Height;
  for (int r = 0; r < h; ++r) {
    std::uint8_t* p = bitmap.Row(r);
    const int w = bitmap.Width;
    for (int c = 0; c < w; ++c, p += 4) {
      // Most of a frame is fully transparent or fully opaque; both are exact
      // without the arithmetic.
      const std::uint8_t a = p[3];
      if (a == 255) continue;
      if (a == 0) {
        p[0] = p[1] = p[2] = 0;
        continue;
      }
      // Rounds down: colour 200 at alpha 128 gives 25600 / 255 = 100.
      p[0] = PremultiplyByte(p[0], a);
      p[1] = PremultiplyByte(p[1], a);
      p[2] = PremultiplyByte(p[2], a);
    }
  }
}

void ComposeFrame(const DecodedPng& png, Bitmap32& bitmap) {
  CopyColour(bitmap, png);
  // Other colour types keep the 255 from CopyColour, and Premultiply then leaves their pixels
  // unchanged.
  if (png.ColorType == 6 || png.ColorType == 4) CopyAlphaPlane(bitmap, png);
  Premultiply(bitmap);
}

}  // namespace wingabout
