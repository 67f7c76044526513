// The frame store: a frame's buffer is made once, and a walk through every
// scale holds two sets' buffers at most.
#include <gtest/gtest.h>

#include <errno.h>

#include <cstdint>
#include <set>
#include <vector>

#include "platform/wayland/wl_frames.h"

namespace wingabout::wayland {
namespace {

// Buffers that are only numbers: how many were made, and which still live.
class CountedBuffers final : public FrameBuffers {
 public:
  int Made = 0;
  bool Fail = false;
  std::set<std::uintptr_t> Live;

  wl_buffer* MakeBuffer(std::span<const std::uint8_t>, int, int) override {
    if (Fail) {
      errno = ENOSPC;
      return nullptr;
    }
    const std::uintptr_t n = static_cast<std::uintptr_t>(++Made);
    Live.insert(n);
    return reinterpret_cast<wl_buffer*>(n);
  }
  void Free(wl_buffer* buffer, wl_region*) override { Live.erase(reinterpret_cast<std::uintptr_t>(buffer)); }
};

constexpr int kSets[] = {100, 125, 150, 175, 200};
constexpr int kFramesInASet = 48;

int SideOf(int percent) { return 60 * percent / 100; }

// Frame `slot` of a set, as the core hands it: by Id, with or without pixels.
FramePicture FrameOf(int percent, int slot, const std::vector<std::uint8_t>& pixels, bool withPixels) {
  FramePicture f;
  f.Id = static_cast<std::uint32_t>(percent * 100 + slot + 1);
  f.Width = f.Height = SideOf(percent);
  if (withPixels) f.Pixels = pixels;
  return f;
}

std::vector<std::uint8_t> PixelsOf(int percent) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(SideOf(percent) * SideOf(percent) * 4), 0xff);
}

TEST(FrameStore, AWalkThroughEveryScaleHoldsTwoSetsAtMost) {
  CountedBuffers buffers;
  FrameStore store(buffers);
  std::vector<int> walk(std::begin(kSets), std::end(kSets));
  walk.insert(walk.end(), std::rbegin(kSets) + 1, std::rend(kSets));  // and back down to 100 %
  std::size_t most = 0;
  for (const int percent : walk) {
    const std::vector<std::uint8_t> pixels = PixelsOf(percent);
    for (int slot = 0; slot < kFramesInASet; ++slot) {
      ASSERT_NE(store.Get(FrameOf(percent, slot, pixels, true)), nullptr) << percent << "% frame " << slot;
      most = std::max(most, buffers.Live.size());
    }
  }
  EXPECT_LE(most, 2u * kFramesInASet);
  EXPECT_EQ(store.Held(), buffers.Live.size());
  store.Clear();
  EXPECT_TRUE(buffers.Live.empty());
}

// A fly on the edge between a 100 % and a 200 % output goes back and forth:
// both sets stay, and no buffer is made twice.
TEST(FrameStore, GoingBackAndForthBetweenTwoSetsMakesEachFrameOnce) {
  CountedBuffers buffers;
  FrameStore store(buffers);
  const std::vector<std::uint8_t> small = PixelsOf(100), big = PixelsOf(200);
  for (int round = 0; round < 3; ++round)
    for (int slot = 0; slot < kFramesInASet; ++slot) {
      ASSERT_NE(store.Get(FrameOf(100, slot, small, round == 0)), nullptr);
      ASSERT_NE(store.Get(FrameOf(200, slot, big, round == 0)), nullptr);
    }
  EXPECT_EQ(buffers.Made, 2 * kFramesInASet);
}

TEST(FrameStore, ALetGoFrameAsksForItsPixelsAndAFrameStaysPutWhileItsSetIsHeld) {
  CountedBuffers buffers;
  FrameStore store(buffers);
  const std::vector<std::uint8_t> p100 = PixelsOf(100), p125 = PixelsOf(125), p150 = PixelsOf(150);
  Frame* first = store.Get(FrameOf(100, 0, p100, true));
  ASSERT_NE(first, nullptr);
  const std::uint64_t serial = first->Serial;
  ASSERT_NE(store.Get(FrameOf(125, 0, p125, true)), nullptr);
  EXPECT_EQ(store.Get(FrameOf(100, 0, p100, false)), first) << "the set before is kept, where it was";
  EXPECT_EQ(first->Serial, serial);
  ASSERT_NE(store.Get(FrameOf(150, 0, p150, true)), nullptr);  // 100 % was the last shown: 125 % goes
  EXPECT_EQ(store.Get(FrameOf(125, 0, p125, false)), nullptr) << "by its Id alone it is no longer here";
  EXPECT_EQ(store.Get(FrameOf(100, 0, p100, false)), first);
  Frame* again = store.Get(FrameOf(125, 0, p125, true));
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->Serial, serial) << "a frame made again is a new one to every surface";
}

TEST(FrameStore, AFrameThatCannotBeMadeSaysWhyUntilOneCan) {
  CountedBuffers buffers;
  FrameStore store(buffers);
  const std::vector<std::uint8_t> pixels = PixelsOf(100);
  EXPECT_EQ(store.Get(FrameOf(100, 0, pixels, false)), nullptr) << "no pixels to make it from";
  EXPECT_EQ(store.UploadError(), 0);
  buffers.Fail = true;
  EXPECT_EQ(store.Get(FrameOf(100, 0, pixels, true)), nullptr);
  EXPECT_EQ(store.UploadError(), ENOSPC);
  buffers.Fail = false;
  EXPECT_NE(store.Get(FrameOf(100, 0, pixels, true)), nullptr);
  EXPECT_EQ(store.UploadError(), 0);
  // Pixels without an Id are found again by their key.
  FramePicture keyed;
  keyed.Width = keyed.Height = 60;
  keyed.Pixels = pixels;
  Frame* byKey = store.Get(keyed);
  EXPECT_EQ(store.Get(keyed), byKey);
  EXPECT_EQ(buffers.Made, 2);
}

}  // namespace
}  // namespace wingabout::wayland
