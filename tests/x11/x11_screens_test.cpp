// The X11 shell's reading of its screens: RandR's monitors with their share
// of _NET_WORKAREA.
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/x11_screens.h"

namespace wingabout::x11 {
namespace {

// The rectangles hold edges, not sizes: the right monitor spans 1920 to 3200, so it is 1280 wide.
// With a work area of {200, 0, 3200, 1080} the left monitor is cut to start at 200, while the
// right one lies wholly inside and keeps its own bottom of 1024.
TEST(X11Screens, EachMonitorGetsItsShareOfTheDesktopsWorkArea) {
  struct Case {
    const char* what;
    std::vector<Monitor> randr;
    Rect desktop;
    std::vector<Monitor> expected;
  };
  const Rect left{0, 0, 1920, 1080}, right{1920, 0, 3200, 1024};
  const Case cases[] = {
      {"one monitor, a bottom panel", {{left, {}, true}}, {0, 0, 1920, 1040}, {{left, {0, 0, 1920, 1040}, true}}},
      {"two monitors, a dock at the left",
       {{left, {}, true}, {right, {}, false}},
       {200, 0, 3200, 1080},
       {{left, {200, 0, 1920, 1080}, true}, {right, right, false}}},
      {"a work area that leaves the second monitor out: it keeps its bounds",
       {{left, {}, true}, {right, {}, false}},
       {0, 0, 1920, 1080},
       {{left, left, true}, {right, right, false}}},
      {"a monitor without area is dropped",
       {{{0, 0, 0, 0}, {}, false}, {left, {}, true}},
       {0, 0, 1920, 1080},
       {{left, left, true}}},
      {"no RandR: the whole screen, primary", {}, {0, 0, 1280, 690}, {{{0, 0, 1280, 720}, {0, 0, 1280, 690}, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 1280 by 720 screen shows only in the case without monitors: it gives the bounds, and the
    // desktop's 690 the work area.
    EXPECT_EQ(CombineMonitors(c.randr, c.desktop, 1280, 720), c.expected);
  }
}

}  // namespace
}  // namespace wingabout::x11
