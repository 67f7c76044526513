// A frame's outline from its pixels, and the keys of pixels no id names.
#include "platform/draw/outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace wingabout::draw {
namespace {

// Pixels of the given alphas (colour bytes arbitrary), one row.
std::vector<std::uint8_t> Row(std::initializer_list<int> alphas) {
  std::vector<std::uint8_t> px;
  // The colour bytes are nonzero even where alpha is 0, so a mask built from the wrong byte would
  // set bits that should be clear.
  for (int a : alphas) px.insert(px.end(), {7, 7, 7, static_cast<std::uint8_t>(a)});
  return px;
}

TEST(ShapeMask, BitsFollowAlphaLeastSignificantBitFirst) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> pixels;
    int width, height;
    std::vector<std::uint8_t> mask;
  };
  // Pixel x sets bit x % 8 of byte x / 8 in its row, and any alpha above 0 counts. Alphas 1, 0,
  // 255 set bits 0 and 2, which is 0x05. In the 2 x 2 case each row takes a byte of its own: pixel
  // 0 of the first gives 0x01, pixel 1 of the second 0x02.
  const Case cases[] = {
      {"all clear", Row({0, 0, 0}), 3, 1, {0x00}},
      {"faint alpha counts", Row({1, 0, 255}), 3, 1, {0x05}},
      {"ninth pixel starts a new byte", Row({0, 0, 0, 0, 0, 0, 0, 0, 9}), 9, 1, {0x00, 0x01}},
      {"rows are padded to whole bytes", Row({255, 0, 0, 255}), 2, 2, {0x01, 0x02}},
      {"colour without alpha is clear", {255, 255, 255, 0}, 1, 1, {0x00}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> mask{0xff, 0xff, 0xff};  // stale contents must go
    BuildShapeMask(c.pixels, c.width, c.height, mask);
    EXPECT_EQ(mask, c.mask) << c.what;
  }
}

TEST(ShapeMask, FullFrameSizeAndCount) {
  std::vector<std::uint8_t> px(60 * 60 * 4, 0);
  for (int i = 0; i < 60; ++i) px[static_cast<std::size_t>((i * 60 + i) * 4 + 3)] = 128;  // the diagonal
  std::vector<std::uint8_t> mask;
  BuildShapeMask(px, 60, 60, mask);
  // Sixty pixels need 7.5 bytes, so a row takes 8. The test stops on a wrong size because the last
  // check reads byte 479 directly.
  ASSERT_EQ(mask.size(), 8u * 60u);
  int bits = 0;
  for (std::uint8_t b : mask) bits += __builtin_popcount(b);
  EXPECT_EQ(bits, 60);
  EXPECT_EQ(mask[59 * 8 + 7], 1u << 3);  // pixel 59 of row 59: byte 7, bit 3
}

TEST(Outline, RunsBecomeRectanglesAndEqualRowsOneBand) {
  // Each picture is rows of '#' (shows) and '.' (clear).
  struct Case {
    const char* what;
    // All rows of a picture must be equally long, as the width is taken from the first one.
    std::vector<const char*> picture;
    std::vector<OutlineRect> rects;
  };
  // Rectangles are given as x, y, width, height. Rows join a band only when all their runs agree:
  // in #.#, #.#, .#. the first two rows give two rectangles of height 2, and the third starts a
  // band at y 2. The run of nine crosses from bit 7 of the first byte into the second and must
  // stay one rectangle.
  const Case cases[] = {
      {"nothing shows", {"...", "..."}, {}},
      {"one pixel", {"...", ".#."}, {{1, 1, 1, 1}}},
      {"two runs in a row", {"##.#"}, {{0, 0, 2, 1}, {3, 0, 1, 1}}},
      {"equal rows merge", {".##.", ".##.", ".##."}, {{1, 0, 2, 3}}},
      {"a clear row splits bands", {"#.", "..", "#."}, {{0, 0, 1, 1}, {0, 2, 1, 1}}},
      {"a changed run starts a band", {"##", "##", "#.", "#."}, {{0, 0, 2, 2}, {0, 2, 1, 2}}},
      {"two-run bands merge whole", {"#.#", "#.#", ".#."}, {{0, 0, 1, 2}, {2, 0, 1, 2}, {1, 2, 1, 1}}},
      {"runs across byte edges", {".#########"}, {{1, 0, 9, 1}}},
      {"a run to the right edge", {"...#####"}, {{3, 0, 5, 1}}},
  };
  for (const Case& c : cases) {
    const int height = static_cast<int>(c.picture.size());
    const int width = static_cast<int>(std::string_view(c.picture[0]).size());
    std::vector<std::uint8_t> px;
    for (const char* line : c.picture)
      for (const char* p = line; *p; ++p) px.insert(px.end(), {9, 9, 9, static_cast<std::uint8_t>(*p == '#' ? 200 : 0)});
    std::vector<std::uint8_t> mask;
    BuildShapeMask(px, width, height, mask);
    std::vector<OutlineRect> rects{{7, 7, 7, 7}};  // stale contents must go
    OutlineRectangles(mask, width, height, rects);
    EXPECT_EQ(rects, c.rects) << c.what;
  }
}

TEST(Outline, CoversExactlyTheShowingPixels) {
  // A busy 60 x 60 outline: every pixel lies in exactly as many rectangles as it shows.
  std::vector<std::uint8_t> px(60 * 60 * 4, 0);
  // Blocks of ten solid rows alternate with ten rows of scattered pixels, so tall bands and many
  // short runs both occur. Alpha 1 is the faintest that still shows.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if ((x * x + 3 * y) % 7 < 3 || (y / 10) % 2 == 0) px[static_cast<std::size_t>((y * 60 + x) * 4 + 3)] = 1;
  std::vector<std::uint8_t> mask;
  BuildShapeMask(px, 60, 60, mask);
  std::vector<OutlineRect> rects;
  OutlineRectangles(mask, 60, 60, rects);
  // Counts the rectangles over each pixel. A gap would leave 0 on a showing pixel and an overlap
  // would make 2, so the comparison with exactly 1 or 0 catches both.
  std::vector<int> cover(60 * 60, 0);
  for (const OutlineRect& r : rects)
    for (int y = r.Y; y < r.Y + r.Height; ++y)
      for (int x = r.X; x < r.X + r.Width; ++x) ++cover[static_cast<std::size_t>(y * 60 + x)];
  for (int i = 0; i < 60 * 60; ++i) ASSERT_EQ(cover[static_cast<std::size_t>(i)], px[static_cast<std::size_t>(i * 4 + 3)] ? 1 : 0) << i;
  // YX-banded: sorted by top, then left; rectangles of one band share top and height.
  for (std::size_t i = 1; i < rects.size(); ++i) {
    const OutlineRect &a = rects[i - 1], &b = rects[i];
    if (a.Y == b.Y) {
      EXPECT_EQ(a.Height, b.Height);
      // Strictly less, because two rectangles that touched within a band would be a single run.
      EXPECT_LT(a.X + a.Width, b.X);
    } else {
      // A later band may start right below the last one or after clear rows, but never inside it.
      EXPECT_GE(b.Y, a.Y + a.Height);
    }
  }
}

// A 60 x 60 frame with some structure, as the walk's frames have.
std::vector<std::uint8_t> SampleFrame() {
  std::vector<std::uint8_t> px(60 * 60 * 4);
  // The product alone would repeat every 256 bytes; mixing in i >> 7 changes the pattern from one
  // block of 128 bytes to the next.
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 7));
  return px;
}

TEST(FrameKey, EveryChangeOfPixelsOrSizeGivesANewKey) {
  const std::vector<std::uint8_t> base = SampleFrame();
  const std::uint64_t key = FrameKey(base, 60, 60);
  // The frame is built again in another buffer, so the key must depend on the contents and not on
  // the address.
  EXPECT_EQ(FrameKey(SampleFrame(), 60, 60), key) << "the same pixels must find the same copy";
  struct Case {
    const char* what;
    std::vector<std::size_t> bytes;  // each flipped by `bits`
    std::uint8_t bits;
  };
  // Byte 7203 is the alpha of pixel 1800, the first of row 30. Bytes 16 and 20 are the same
  // channel of two neighbouring pixels in one eight-byte word; the equal flips would cancel out if
  // the key simply combined the two halves with exclusive or.
  const Case cases[] = {
      {"first byte, low bit", {0}, 0x01},
      {"first pixel's alpha", {3}, 0x80},
      {"a byte in the middle", {7203}, 0x10},
      {"the last byte", {60 * 60 * 4 - 1}, 0x01},
      {"the same bit of both pixels in a word", {16, 20}, 0x01},
      {"a pixel's colour and its neighbour's alpha", {8, 15}, 0x40},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> px = base;
    for (std::size_t b : c.bytes) px[b] ^= c.bits;
    EXPECT_NE(FrameKey(px, 60, 60), key) << c.what;
  }
  // 30 * 120 and 60 * 60 are both 3600 pixels, so only the size passed in can tell these two
  // apart.
  EXPECT_NE(FrameKey(base, 30, 120), key) << "the same bytes in another shape";
  EXPECT_NE(FrameKey(std::span(base).first(base.size() - 4), 60, 60), key) << "a pixel short";
  // Nine bytes are one more than an eight-byte word. The added zero would go unnoticed if the
  // leftover bytes were just filled up with zeros, so the length has to count as well.
  std::vector<std::uint8_t> odd = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<std::uint8_t> padded = odd;
  padded.push_back(0);
  EXPECT_NE(FrameKey(odd, 3, 3), FrameKey(padded, 3, 3)) << "a zero byte more";
}

TEST(FrameKey, AWalksFramesAllDiffer) {
  // Frames that differ by one pixel in every place: no two of them may meet.
  const std::vector<std::uint8_t> base = SampleFrame();
  std::vector<std::uint64_t> keys;
  // Every seventh pixel is enough to give 515 frames, spread over all rows.
  for (std::size_t p = 0; p < 60 * 60; p += 7) {
    std::vector<std::uint8_t> px = base;
    // Flipping all eight bits always changes the byte, whatever the sample holds there.
    px[p * 4 + 3] ^= 0xff;
    keys.push_back(FrameKey(px, 60, 60));
  }
  // Sorting brings equal keys together, so one pass over neighbours finds any pair that meets.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

}  // namespace
}  // namespace wingabout::draw
