// The X11 shell's pure pieces: the frame cache's choices and the window icon.
#include "platform/x11/x11_pure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

namespace wingabout::x11 {
namespace {

// A smaller lastUse means used longer ago. keep is the index of the shown entry, or -1 for none,
// and the result is an index, or -1 when nothing may go. With {5, 2, 9} and entry 1 shown, the 2
// is passed over and the 5 at index 0 goes.
TEST(FrameCache, EvictsTheLeastRecentlyUsedButNeverTheShownOne) {
  struct Case {
    const char* what;
    std::vector<std::uint64_t> lastUse;
    int keep;
    int evict;
  };
  const Case cases[] = {
      {"oldest first", {5, 2, 9}, -1, 1},
      {"the shown one is the oldest", {5, 2, 9}, 1, 0},
      {"ties take the first", {4, 4, 4}, -1, 0},
      {"only the shown one", {3}, 0, -1},
      {"empty", {}, -1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(EntryToEvict(c.lastUse, c.keep), c.evict) << c.what;
}

// _NET_WM_ICON wants 0xAARRGGBB per pixel, straight alpha, after each size;
// a short image would read past its pixels, so it is left out.
TEST(NetWmIcon, PacksSizesThenArgbAndSkipsShortImages) {
  const std::uint8_t twoByOne[] = {0x11, 0x22, 0x33, 0x80, 0xff, 0x00, 0x01, 0x00};
  const std::uint8_t short1x2[] = {1, 2, 3, 4};
  // The 1 x 2 image needs eight bytes and has four, so even its size items must be left out. The
  // same four bytes are enough for the 1 x 1 image after it, which shows that skipping one image
  // does not stop the rest.
  const IconImage images[] = {{2, 1, twoByOne}, {1, 2, short1x2}, {0, 0, {}}, {1, 1, short1x2}};
  const std::vector<long> want = {2, 1, 0x80112233L, 0x00ff0001L, 1, 1, 0x04010203L};
  EXPECT_EQ(NetWmIconItems(images), want);
}

}  // namespace
}  // namespace wingabout::x11
