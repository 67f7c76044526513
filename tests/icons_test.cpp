// The program's icon as it ships: one PNG per size for the Linux menus, and
// wingabout.ico holding the very same pixels at every size for Windows.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png_decode.h"

// The files are read from the source tree by path; the Windows build's tests
// run under Wine, where that path means nothing.
#ifndef _WIN32

namespace wingabout {
namespace {

// The order matters as well as the sizes: entry i of the .ico is checked against kSizes[i].
constexpr std::array<int, 9> kSizes = {16, 20, 24, 32, 40, 48, 64, 128, 256};

// A file that cannot be opened gives an empty vector, with no error raised here.
std::vector<std::uint8_t> ReadAll(const std::string& relative) {
  std::ifstream f(std::string(WINGABOUT_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

DecodedPng IconPng(int size) { return DecodePngBytes(ReadAll("resources/icons/wingabout-" + std::to_string(size) + ".png")); }

// Reads a little-endian number by starting at its highest byte: 00 01 gives 1, then 1 * 256 + 0 =
// 256. It takes up to four bytes, and at() throws if they run past the end.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
  return v;
}

TEST(Icons, EachSizeIsAWholeFlyWithRoomAround) {
  for (const int size : kSizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    const DecodedPng png = IconPng(size);
    ASSERT_EQ(png.Width, size);
    ASSERT_EQ(png.Height, size);
    // The box starts inside out, so a picture with no visible pixel ends with a height of -size
    // and fails the checks below.
    int x0 = size, x1 = -1, y0 = size, y1 = -1, opaque = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const std::uint8_t a = png.Rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3];
        if (a == 0) continue;
        // Half-transparent pixels widen the box but do not count as body.
        opaque += a == 255;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    // At size 16 the limit is 256 / 40 = 6, so at least 7 opaque pixels are needed.
    EXPECT_GT(opaque, size * size / 40) << "too little body";
    // Nothing cut off at an edge, and the fly fills most of the square.
    EXPECT_GT(x0, 0);
    EXPECT_GT(y0, 0);
    EXPECT_LT(x1, size - 1);
    EXPECT_LT(y1, size - 1);
    // At size 16 this asks for at least 13 rows, while the free row at top and bottom allows at
    // most 14.
    EXPECT_GT(y1 - y0 + 1, size * 3 / 4);
  }
}

TEST(Icons, ThirtyTwoPixelIconIsTheProgramsPng) {
  EXPECT_EQ(ReadAll("resources/icons/wingabout-32.png"), ReadAll("resources/wingabout.png"));
}

TEST(Icons, IcoHoldsEverySizeWithThePngsPixels) {
  const std::vector<std::uint8_t> ico = ReadAll("resources/wingabout.ico");
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(Le(ico, 0, 2), 0u);
  EXPECT_EQ(Le(ico, 2, 2), 1u) << "not an icon";
  ASSERT_EQ(Le(ico, 4, 2), kSizes.size());
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    const int size = kSizes[i];
    SCOPED_TRACE("size " + std::to_string(size));
    // A 6-byte header comes first, then 16 bytes per entry, so the third entry starts at 38.
    const std::size_t entry = 6 + 16 * i;
    EXPECT_EQ(ico.at(entry), size & 0xff) << "width (0 stands for 256)";
    EXPECT_EQ(ico.at(entry + 1), size & 0xff);
    EXPECT_EQ(Le(ico, entry + 6, 2), 32u) << "bits per pixel";
    const std::uint32_t length = Le(ico, entry + 8, 4);
    const std::uint32_t offset = Le(ico, entry + 12, 4);
    // Checked before the slice below, whose iterators would otherwise run past the end of the
    // file.
    ASSERT_LE(std::size_t{offset} + length, ico.size());
    const std::vector<std::uint8_t> body(ico.begin() + offset, ico.begin() + offset + length);
    const DecodedPng want = IconPng(size);
    if (size == 256) {
      // Stored as PNG, as Windows reads the largest size.
      const DecodedPng got = DecodePngBytes(body);
      EXPECT_EQ(got.Width, size);
      EXPECT_EQ(got.Rgba, want.Rgba);
      continue;
    }
    ASSERT_EQ(Le(body, 0, 4), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(static_cast<int>(Le(body, 4, 4)), size);
    // The height covers the colour rows and the mask rows stacked together, so a 16-pixel icon
    // says 32.
    EXPECT_EQ(static_cast<int>(Le(body, 8, 4)), 2 * size) << "colour and mask rows";
    EXPECT_EQ(Le(body, 14, 2), 32u);
    // The mask has one bit per pixel, with rows padded to four bytes: 20 pixels take 4 bytes, 40
    // take 8.
    const std::size_t maskStride = static_cast<std::size_t>((size + 31) / 32) * 4;
    // For size 16 that is 40 + 1024 + 64 = 1128 bytes. The exact match keeps the unchecked
    // indexing below within the body.
    ASSERT_EQ(body.size(), 40 + static_cast<std::size_t>(size) * size * 4 + maskStride * size);
    int wrongColour = 0, wrongMask = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const std::size_t row = static_cast<std::size_t>(size - 1 - y);  // rows bottom-up
        const std::uint8_t* bgra = &body[40 + (row * size + x) * 4];
        const std::uint8_t* rgba = &want.Rgba[(static_cast<std::size_t>(y) * size + x) * 4];
        // The bitmap stores blue first and the decoded PNG red first, so bytes 0 and 2 are
        // compared crosswise.
        if (bgra[0] != rgba[2] || bgra[1] != rgba[1] || bgra[2] != rgba[0] || bgra[3] != rgba[3]) ++wrongColour;
        const std::uint8_t maskByte = body[40 + static_cast<std::size_t>(size) * size * 4 + row * maskStride + x / 8];
        // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5. A set bit
        // means fully transparent; a half-transparent pixel must have it clear.
        const bool clear = (maskByte >> (7 - x % 8)) & 1;
        if (clear != (rgba[3] == 0)) ++wrongMask;
      }
    EXPECT_EQ(wrongColour, 0) << "pixels differ from the PNG";
    EXPECT_EQ(wrongMask, 0) << "AND mask is not the transparent pixels";
  }
}

}  // namespace
}  // namespace wingabout

#endif  // _WIN32
