// The allowed region over several monitors, as plain functions: tables of
// desktops (one monitor at the origin, two of different sizes, a dock at the
// left, touching and non-touching work areas, a monitor removed).
#include <gtest/gtest.h>

#include <vector>

#include "behaviour/region.h"
#include "test_support.h"

namespace wingabout {
namespace {

using test::ScriptedRandom;

Monitor Whole(Rect r, bool primary = false) { return {r, r, primary}; }

// The desktops of the tables.
const std::vector<Monitor> kOne = {{{0, 0, 1000, 800}, {0, 0, 1000, 800}, true}};
// 1920 x 1080 primary with a taskbar, 1280 x 1024 right of it, tops aligned.
const std::vector<Monitor> kTwo = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true},
                                   Whole({1920, 0, 3200, 1024})};
// A dock 64 pixels wide down the left of the only monitor.
const std::vector<Monitor> kDock = {{{0, 0, 1920, 1080}, {64, 0, 1920, 1080}, true}};
// Two monitors with a gap between their work areas: a dock on the right of
// the first takes its last 50 pixels.
const std::vector<Monitor> kGap = {{{0, 0, 1000, 800}, {0, 0, 950, 800}, true}, Whole({1000, 0, 2000, 800})};
// A 2 x 2 wall of equal monitors.
const std::vector<Monitor> kWall = {Whole({0, 0, 1000, 800}, true), Whole({1000, 0, 2000, 800}),
                                    Whole({0, 800, 1000, 1600}), Whole({1000, 800, 2000, 1600})};

TEST(Region, WhereTheFlyMayStand) {
  struct Case {
    const char* what;
    const std::vector<Monitor>* desktop;
    double x, y;
    bool inside;
  };
  const Case cases[] = {
      // One monitor at the origin: FlyX >= -20, FlyX + 40 <= W, the same down.
      {"one: top-left corner, exactly", &kOne, -20, -20, true},
      {"one: half a pixel left of it", &kOne, -20.5, 100, false},
      {"one: half a pixel above it", &kOne, 100, -20.5, false},
      {"one: bottom-right corner, exactly", &kOne, 960, 760, true},
      {"one: half a pixel right of it", &kOne, 960.5, 100, false},
      {"one: half a pixel below it", &kOne, 100, 760.5, false},
      // Two monitors of different sizes.
      {"two: on the primary, above its taskbar", &kTwo, 100, 1000, true},
      {"two: over the primary's taskbar", &kTwo, 100, 1000.5, false},
      {"two: on the second", &kTwo, 2500, 900, true},
      {"two: across the seam", &kTwo, 1890, 500, true},
      {"two: across the seam, low as the second allows", &kTwo, 1890, 984, true},
      {"two: across the seam, half in the dead strip", &kTwo, 1890, 984.5, false},
      {"two: in the dead strip", &kTwo, 2500, 1000, false},
      {"two: at the second's far edge", &kTwo, 3160, 100, true},
      {"two: past it", &kTwo, 3160.5, 100, false},
      // A dock at the left: its own edge counts.
      {"dock: at its edge", &kDock, 44, 100, true},
      {"dock: half a pixel over it", &kDock, 43.5, 100, false},
      {"dock: at the far edge", &kDock, 1880, 100, true},
      // Work areas that do not touch: no crossing between them.
      {"gap: at the first's dock", &kGap, 910, 100, true},
      {"gap: over the gap", &kGap, 940, 100, false},
      {"gap: at the second's edge", &kGap, 980, 100, true},
      // Four monitors meeting at a corner: the body may sit on the corner.
      {"wall: on the corner of all four", &kWall, 970, 770, true},
      {"wall: across the horizontal seam", &kWall, 400, 770, true},
      // A monitor removed: its place is no longer allowed.
      {"one left of two", &kOne, 1200, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(InsideRegion(c.x, c.y, *c.desktop), c.inside);
  }
}

TEST(Region, OnOneMonitorAtTheOriginTheRegionIsTheOldArea) {
  for (double x = -25; x <= 1005; x += 0.5)
    for (double y : {-20.5, -20.0, 0.0, 759.5, 760.0, 760.5}) {
      ASSERT_EQ(InsideRegion(x, y, kOne), InsideArea(x, y, 1000, 800)) << x << "," << y;
    }
}

TEST(Region, AScaledBodyScalesTheMargins) {
  const BodyBox doubled{40, 80};
  EXPECT_TRUE(InsideRegion(-40, -40, kOne, doubled));
  EXPECT_FALSE(InsideRegion(-40.5, 0, kOne, doubled));
  EXPECT_TRUE(InsideRegion(920, 720, kOne, doubled));
  EXPECT_FALSE(InsideRegion(920.5, 0, kOne, doubled));
}

// Many small work areas cut the body into many pieces (the check keeps its
// lists from call to call): it must still answer right.
TEST(Region, ManyWorkAreasAcrossTheBodyStillAnswerRight) {
  // The body of a fly at (0, 0) spans 20..40 on each axis. Forty-nine
  // 1-pixel work areas in a grid inside it each punch a hole in the pieces left.
  std::vector<Monitor> holes;
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 7; ++j) {
      const Rect r{22 + 2 * i, 22 + 2 * j, 23 + 2 * i, 23 + 2 * j};
      holes.push_back({r, r, false});
    }
  EXPECT_FALSE(InsideRegion(0, 0, holes)) << "holes alone do not cover the body";
  // Two halves that cover the body only together, after the holes.
  std::vector<Monitor> covered = holes;
  covered.push_back({{0, 0, 30, 100}, {10, 10, 30, 50}, true});
  covered.push_back({{30, 0, 100, 100}, {30, 10, 50, 50}, false});
  EXPECT_TRUE(InsideRegion(0, 0, covered)) << "the halves cover what the holes left";
  covered.pop_back();
  EXPECT_FALSE(InsideRegion(0, 0, covered)) << "one half does not";
}

TEST(Region, TheMonitorTheFlyStandsOn) {
  struct Case {
    const char* what;
    const std::vector<Monitor>* desktop;
    double x, y;
    std::size_t home;
  };
  const Case cases[] = {
      {"on the primary", &kTwo, 100, 100, 0},
      {"on the second", &kTwo, 2500, 100, 1},
      {"centre left of the seam", &kTwo, 1885, 100, 0},
      {"centre right of the seam", &kTwo, 1895, 100, 1},
      {"in the dead strip: nearer the second", &kTwo, 2500, 1010, 1},
      {"over the gap: nearer the first", &kGap, 915, 100, 0},
      {"far outside", &kWall, 5000, 5000, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HomeMonitor(c.x, c.y, *c.desktop), c.home);
  }
}

TEST(Region, NudgesPullEachFailingAxisTowardTheWorkArea) {
  struct Case {
    const char* what;
    Rect area;
    double x, y, nx, ny;
  };
  const Case cases[] = {
      {"inside: untouched", {0, 0, 1000, 800}, 100, 100, 100, 100},
      {"past the left", {0, 0, 1000, 800}, -21.5, 100, -18.5, 100},
      {"past the top and the right", {0, 0, 1000, 800}, 961, -21, 958, -18},
      {"past the bottom", {0, 0, 1000, 800}, 100, 761, 100, 758},
      {"over a left dock", {64, 0, 1920, 1080}, 43.5, 100, 46.5, 100},
      {"an area off the origin", {1920, 0, 3200, 1024}, 1895, 985, 1898, 982},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double x = c.x, y = c.y;
    NudgeToward(x, y, c.area);
    EXPECT_EQ(x, c.nx);
    EXPECT_EQ(y, c.ny);
  }
}

TEST(Region, ALostFlyAndTheWayBack) {
  struct Case {
    const char* what;
    const std::vector<Monitor>* desktop;
    double x, y;
    bool lost;
    Position back;
  };
  const Case cases[] = {
      {"inside", &kTwo, 100, 100, false, {100, 100}},
      {"partly outside: not lost", &kOne, 970, 100, false, {960, 100}},
      {"the second monitor removed", &kOne, 2800, 500, true, {960, 500}},
      {"the screen shrank under it", &kOne, 1500, 1200, true, {960, 760}},
      {"in the dead strip: the nearer monitor", &kTwo, 2500, 1010, true, {2500, 984}},
      {"over a left dock", &kDock, -10, 300, true, {44, 300}},
      {"far above the wall", &kWall, 1500, -900, true, {1500, -20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WhollyOutside(c.x, c.y, *c.desktop), c.lost);
    const std::optional<Position> back = NearestInside(c.x, c.y, *c.desktop);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.back);
    EXPECT_TRUE(InsideRegion(back->X, back->Y, *c.desktop));
  }
  const std::vector<Monitor> tiny = {Whole({0, 0, 10, 10})};
  EXPECT_FALSE(NearestInside(500, 500, tiny).has_value()) << "no room for the body anywhere";
  EXPECT_FALSE(NearestInside(0, 0, {}).has_value());
}

TEST(Region, PrimaryAndTheMonitorAtAPoint) {
  EXPECT_EQ(PrimaryMonitor(kTwo).Bounds, (Rect{0, 0, 1920, 1080}));
  const std::vector<Monitor> noPrimary = {Whole({0, 0, 800, 600}), Whole({800, 0, 1600, 600})};
  EXPECT_EQ(PrimaryMonitor(noPrimary).Bounds, (Rect{0, 0, 800, 600})) << "the first, when none is primary";
  const std::vector<Monitor> secondPrimary = {Whole({0, 0, 800, 600}), Whole({800, 0, 1600, 600}, true)};
  EXPECT_EQ(PrimaryMonitor(secondPrimary).Bounds, (Rect{800, 0, 1600, 600}));
  EXPECT_EQ(PrimaryMonitor({}).Bounds, Rect{});

  EXPECT_EQ(MonitorAt(kTwo, 1919, 10).Bounds, kTwo[0].Bounds);
  EXPECT_EQ(MonitorAt(kTwo, 1920, 10).Bounds, kTwo[1].Bounds) << "the seam belongs to the right";
  EXPECT_EQ(MonitorAt(kTwo, 2500, 1050).Bounds, kTwo[1].Bounds) << "the dead strip: the nearest";
  EXPECT_EQ(MonitorAt(kTwo, -50, 50).Bounds, kTwo[0].Bounds);
}

TEST(Region, ABoxKeptOnItsMonitor) {
  struct Case {
    int wanted, size, low, high, placed;
  };
  const Case cases[] = {
      {100, 140, 0, 1920, 100},     // fits where asked
      {1850, 140, 0, 1920, 1780},   // pushed back from the seam
      {1950, 140, 1920, 3200, 1950},
      {1900, 140, 1920, 3200, 1920},  // opened left of its monitor
      {3150, 140, 1920, 3200, 3060},
      {50, 2000, 0, 1920, 0},       // larger than the monitor: its left edge
  };
  for (const Case& c : cases) EXPECT_EQ(KeepOnAxis(c.wanted, c.size, c.low, c.high), c.placed) << c.wanted;
}

TEST(Region, RandomPlacesInsideTheRegion) {
  {
    SCOPED_TRACE("one monitor: x then y, no monitor draw");
    ScriptedRandom random({980, 0});
    EXPECT_EQ(DrawPlaceInside(random, kOne), (Position{960, -20}));
    EXPECT_EQ(random.asked, (std::vector<std::uint32_t>{981, 781}));
  }
  {
    SCOPED_TRACE("a left dock: its own edge");
    ScriptedRandom random({0, 0});
    EXPECT_EQ(DrawPlaceInside(random, kDock), (Position{44, -20}));
    EXPECT_EQ(random.asked, (std::vector<std::uint32_t>{1837, 1061}));
  }
  {
    SCOPED_TRACE("two monitors: the first draw picks one by its room");
    const std::uint32_t first = 1901u * 1021u, second = 1261u * 1005u;
    ScriptedRandom last({first - 1, 1900, 1020});
    EXPECT_EQ(DrawPlaceInside(last, kTwo), (Position{1880, 1000}));
    ScriptedRandom next({first, 0, 0});
    EXPECT_EQ(DrawPlaceInside(next, kTwo), (Position{1900, -20}));
    EXPECT_EQ(next.asked, (std::vector<std::uint32_t>{first + second, 1261, 1005}));
  }
  {
    SCOPED_TRACE("no room anywhere: nothing, no draw");
    ScriptedRandom random;
    EXPECT_FALSE(DrawPlaceInside(random, std::vector<Monitor>{Whole({0, 0, 15, 15})}).has_value());
    EXPECT_TRUE(random.asked.empty());
  }
  DefaultRandom real;
  real.Seed(5);
  for (int i = 0; i < 2000; ++i) {
    const std::optional<Position> p = DrawPlaceInside(real, kTwo);
    ASSERT_TRUE(p && InsideRegion(p->X, p->Y, kTwo)) << i;
  }
}

}  // namespace
}  // namespace wingabout
