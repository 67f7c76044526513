// Composition of a frame: colour, alpha plane, premultiplication, and the
// frame cache.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sprite/compose.h"
#include "sprite/frame_cache.h"
#include "test_support.h"

namespace wingabout {
namespace {

// Checks the way from decoded RGBA samples to the premultiplied blue-green-red-alpha picture that
// the frame cache hands out. The first tests feed small hand-made images to the arithmetic and
// copying functions, where each expected byte can be worked out on paper. The later ones run the
// cache over a NullPlatform, which supplies and decodes the frames and counts the decodes.
// Together with the cache's own count of compositions, that shows when work is done again and when
// a kept result is used.
DecodedPng Image(int w, int h, std::vector<std::uint8_t> rgba, int colorType = 6) {
  DecodedPng png;
  png.Width = w;
  png.Height = h;
  png.ColorType = colorType;
  png.Rgba = std::move(rgba);
  return png;
}

TEST(Premultiply, ColourTimesAlphaDiv255) {
  struct Case {
    int c, a, expected;
  };
  // The quotient is cut, not rounded: 200 * 100 / 255 is 78.4 and gives 78, while 1 * 254 / 255 is
  // 0.996 and gives 0. Alpha 255 must return the colour unchanged, and alpha 0 must return 0.
  const Case cases[] = {{200, 100, 78}, {1, 254, 0}, {255, 128, 128}, {255, 255, 255}, {17, 255, 17},
                        {255, 0, 0},    {0, 0, 0},   {90, 128, 45},   {88, 128, 44},   {72, 128, 36}};
  for (const Case& c : cases)
    EXPECT_EQ(PremultiplyByte(static_cast<std::uint8_t>(c.c), static_cast<std::uint8_t>(c.a)), c.expected)
        << c.c << " under " << c.a;
}

TEST(NextPixel, WalksRowByRow) {
  struct Case {
    std::int32_t col, row, width, col2, row2;
  };
  // Column 59 of a 60-wide row steps to column 0 of the next row. Width 0 is the odd case: the
  // step from column 0 must still wrap to row 6, which a test for column equal to width would
  // miss, as 1 is already past 0.
  const Case cases[] = {{58, 3, 60, 59, 3}, {59, 3, 60, 0, 4}, {0, 0, 60, 1, 0}, {0, 0, 1, 0, 1}, {0, 5, 0, 0, 6}};
  for (const Case& c : cases) {
    std::int32_t col = c.col, row = c.row;
    NextPixel(col, row, c.width);
    EXPECT_EQ(col, c.col2);
    EXPECT_EQ(row, c.row2);
  }
}

TEST(Compose, PixelBytesAreBlueGreenRedAlphaPremultiplied) {
  // Left: the example pixel; middle: colour left under a transparent pixel;
  // right: opaque keeps its colour exactly.
  const DecodedPng png = Image(3, 1, {90, 88, 72, 128, 200, 10, 30, 0, 1, 2, 3, 255});
  Bitmap32 bmp;
  ComposeFrame(png, bmp);
  // The first pixel is 90, 88, 72 under alpha 128. Each colour becomes c * 128 / 255, so 45, 44,
  // 36, and is stored in reverse order as 36, 44, 45, with the alpha last and unscaled.
  const std::vector<std::uint8_t> expected = {36, 44, 45, 128, 0, 0, 0, 0, 3, 2, 1, 255};
  EXPECT_EQ(bmp.Bits, expected);
  EXPECT_EQ(bmp.Width, 3);
  EXPECT_EQ(bmp.Height, 1);
}

TEST(Compose, NothingOfThePreviousFrameSurvives) {
  const DecodedPng big = Image(2, 2, std::vector<std::uint8_t>(16, 200));
  const DecodedPng small = Image(1, 1, {10, 20, 30, 255});
  Bitmap32 fresh, reused;
  ComposeFrame(small, fresh);
  // The larger frame leaves 16 bytes behind and the smaller one needs 4, so the reused bitmap
  // matches the fresh one only if its size shrinks as well as its pixels changing.
  ComposeFrame(big, reused);
  ComposeFrame(small, reused);
  EXPECT_EQ(reused.Bits, fresh.Bits);
  EXPECT_EQ(reused.Width, 1);
}

TEST(Compose, WithoutAnAlphaChannelThePixelsAreOpaque) {
  // Colour type 2 is PNG truecolour without an alpha channel. The samples still take four bytes a
  // pixel, with 255 in the fourth.
  const DecodedPng rgb = Image(1, 1, {10, 20, 30, 255}, 2);
  Bitmap32 bmp;
  ComposeFrame(rgb, bmp);
  EXPECT_EQ(bmp.Bits, (std::vector<std::uint8_t>{30, 20, 10, 255}));
}

TEST(CopyAlphaPlane, WritesOnlyTheFourthByteRowsTopFirst) {
  const DecodedPng png = Image(2, 2, {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4});
  Bitmap32 bmp;
  bmp.Width = 2;
  bmp.Height = 2;
  // The 9 marks every byte, so a write to a colour byte shows. The alphas 1 to 4 all differ, so
  // swapped rows or columns show too.
  bmp.Bits.assign(16, 9);
  CopyAlphaPlane(bmp, png);
  EXPECT_EQ(bmp.Bits, (std::vector<std::uint8_t>{9, 9, 9, 1, 9, 9, 9, 2, 9, 9, 9, 3, 9, 9, 9, 4}));
}

TEST(CopyAlphaPlane, AnEmptyBitmapWritesNothing) {
  Bitmap32 bmp;
  CopyAlphaPlane(bmp, DecodedPng{});
  EXPECT_TRUE(bmp.Bits.empty());
}

TEST(FrameNames, OnlyTheFortyEightExist) {
  for (const char* good : {"1_1", "8_6", "4_3"}) EXPECT_TRUE(IsFrameName(good)) << good;
  // The bad names sit just outside the rule of one digit 1 to 8, an underscore and one digit 1 to
  // 6. A leading zero is refused as well, so a frame has one spelling only.
  for (const char* bad : {"0_1", "9_1", "1_0", "1_7", "01_1", "1_01", "1-1", "", "1_", "11_1", "a_1"})
    EXPECT_FALSE(IsFrameName(bad)) << bad;
}

// A shell finds its copy of a frame by this id alone: two frames (of any
// set) must never share one, and no name that is not a frame's may get one.
TEST(FrameNames, EachFrameOfEachSetHasItsOwnId) {
  std::set<std::uint32_t> ids;
  for (int set : {100, 125, 150, 175, 200})
    for (char h = '1'; h <= '8'; ++h)
      for (char f = '1'; f <= '6'; ++f) {
        const std::string name{h, '_', f};
        const std::uint32_t id = FrameIdOf(name, set);
        // 0 is the answer for a name that is no frame, so a real frame must never get it.
        EXPECT_NE(id, 0u) << name << "@" << set;
        ids.insert(id);
      }
  // The set drops duplicates, so two frames sharing an id would leave fewer than 5 * 48 = 240
  // entries.
  EXPECT_EQ(ids.size(), 5u * 48u);
  // The set's size travels as its own argument; a name that carries it, such as 1_1@150, is no
  // frame name.
  for (const char* bad : {"", "9_1", "1_7", "1_1@150"}) EXPECT_EQ(FrameIdOf(bad, 100), 0u) << bad;
}

TEST(FrameCacheTest, DecodesAndComposesEachFrameOnceAndRefusesUnknownNames) {
  NullPlatform platform{NullPlatform::WindowsLike};
  FrameCache cache;
  const CachedFrame& a = cache.Get(platform, "1_1");
  const CachedFrame& b = cache.Get(platform, "1_1");
  // Equal addresses show that the second call found the kept entry and did not build another one
  // with the same contents.
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(platform.Seen.DecodeCount, 1);
  EXPECT_EQ(cache.Compositions(), 1);
  EXPECT_EQ(a.Png.Width, 60);
  EXPECT_EQ(a.Picture.Width, 60);
  // Checks the capacity, since a vector that is merely cleared has size 0 but still holds its
  // memory.
  EXPECT_EQ(a.Png.Rgba.capacity(), 0u) << "the decoded samples are given back once composed";
  EXPECT_THROW(cache.Get(platform, "9_1"), Error);
  EXPECT_THROW(cache.Get(platform, "1_7"), Error);
}

TEST(FrameCacheTest, TheCachedPictureEqualsAComposeFromAFreshDecode) {
  NullPlatform platform{NullPlatform::WindowsLike};
  FrameCache cache;
  // A second frame is composed after the first, so pixels shared between entries would show up as
  // a wrong picture for 2_3 below.
  for (const char* name : {"2_3", "5_6"}) cache.Get(platform, name);
  Bitmap32 fresh;
  ComposeFrame(platform.DecodePng(platform.FindFrame("2_3")), fresh);
  EXPECT_EQ(cache.Get(platform, "2_3").Picture.Bits, fresh.Bits);
}

TEST(FrameCacheTest, AnotherSetIsComposedAfreshAtItsOwnSize) {
  NullPlatform platform{NullPlatform::WindowsLike};
  FrameCache cache;
  cache.Get(platform, "1_1", 100);
  EXPECT_EQ(cache.Get(platform, "1_1", 200).Picture.Width, 120);
  EXPECT_EQ(cache.Get(platform, "1_1", 100).Picture.Width, 60);
  // The calls ask for 100, 200 and 100 again. The change to 200 gives up the first picture, so the
  // third call composes anew.
  EXPECT_EQ(cache.Compositions(), 3) << "one set is kept at a time";
}

// A shell that keeps frames holds the pixels; the cache keeps only the size
// and composes again only when asked for the pixels.
TEST(FrameCacheTest, DroppedPixelsGoAndComeBackOnlyWhenAskedFor) {
  NullPlatform platform{NullPlatform::WindowsLike};
  FrameCache cache;
  // This is a copy, because the entry's own pixels are gone after DropPixels and the later calls
  // need something to compare with.
  const std::vector<std::uint8_t> composed = cache.Get(platform, "4_2").Picture.Bits;
  cache.DropPixels("4_2");
  cache.DropPixels("9_9");  // not a frame: nothing
  const CachedFrame& dropped = cache.Get(platform, "4_2");
  EXPECT_EQ(dropped.Picture.Bits.capacity(), 0u) << "the memory is given back";
  EXPECT_EQ(dropped.Picture.Width, 60);
  EXPECT_EQ(dropped.Png.Height, 60);
  EXPECT_EQ(cache.Compositions(), 1);
  // The last argument asks for the pixels. The plain Get above returned the entry without them and
  // left the count at 1; this call has to compose again.
  EXPECT_EQ(cache.Get(platform, "4_2", 100, true).Picture.Bits, composed);
  EXPECT_EQ(cache.Compositions(), 2);
  EXPECT_EQ(cache.Get(platform, "4_2", 100, true).Picture.Bits, composed);
  EXPECT_EQ(cache.Compositions(), 2) << "pixels still there are not composed again";
}

TEST(FrameCacheTest, AFrameThatDoesNotDecodeIsAnErrorAndIsNotKept) {
  NullPlatform platform{NullPlatform::WindowsLike};
  // Four bytes are only the first half of the eight-byte PNG signature, so decoding must fail.
  platform.World.FrameOverrides["3_3"] = {0x89, 'P', 'N', 'G'};
  FrameCache cache;
  EXPECT_THROW(cache.Get(platform, "3_3"), Error);
  // With the override gone the same name must work, which it would not if the failed attempt had
  // left an entry in the cache.
  platform.World.FrameOverrides.clear();
  EXPECT_EQ(cache.Get(platform, "3_3").Png.Width, 60);
}

}  // namespace
}  // namespace wingabout
