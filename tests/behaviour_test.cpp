// The walk as plain functions: heading table, planner draws, rounding,
// bounds, nudges, frame names, and the random generator.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "behaviour/movement.h"
#include "behaviour/random.h"
#include "test_support.h"

namespace wingabout {
namespace {

using test::ScriptedRandom;

// Read with y growing downwards, the headings turn clockwise from up-left (1) to left (8). Exact
// comparison works because every step is a multiple of a half, which a double holds exactly.
TEST(HeadingTable, StepsOfEveryHeading) {
  struct Case {
    int heading;
    double dx, dy;
  };
  const Case cases[] = {{1, -1.5, -3.0}, {2, 1.0, -3.0}, {3, 3.0, -2.0}, {4, 2.5, 1.0},
                        {5, 2.0, 3.0},   {6, -1.0, 2.5}, {7, -3.0, 1.5}, {8, -3.0, -1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    EXPECT_EQ(HeadingStep(c.heading).Dx, c.dx);
    EXPECT_EQ(HeadingStep(c.heading).Dy, c.dy);
  }
}

TEST(HeadingTable, EveryStepIsAHalfPixelMultipleOfAtMostThree) {
  for (int h = 1; h <= 8; ++h) {
    const StepDelta s = HeadingStep(h);
    EXPECT_EQ(std::fmod(s.Dx * 2, 1.0), 0.0);
    EXPECT_EQ(std::fmod(s.Dy * 2, 1.0), 0.0);
    EXPECT_LE(std::fabs(s.Dx), 3.0);
    EXPECT_LE(std::fabs(s.Dy), 3.0);
  }
}

// Feeds scripted draws to the planner and checks the plan, the base and the range asked of each
// draw. For base 1 with draws 5, 0, 3, 10 the run has 10 + 5 = 15 steps, the heading 1 - 1 = 0
// wraps to 8, the nonzero third draw picks a short rest, and the delay is 1 + 10 = 11. A third
// draw of 0 picks a long rest instead: 1000 plus a draw below 5000.
TEST(RunPlanner, DrawsInOrderAndClosesTheRing) {
  struct Case {
    const char* what;
    bool newBase;
    std::int32_t baseBefore;
    std::vector<std::uint32_t> script;
    // With a new base, a draw below 8 comes first; without one, the list starts at the run length.
    // Comparing the whole list catches a draw that is added, dropped or moved even when the plan
    // comes out the same.
    std::vector<std::uint32_t> asked;  // the n of each draw, in order
    std::int32_t baseAfter;
    RunPlan plan;
  };
  const Case cases[] = {
      {"new base, shortest run, short rest", true, 0, {0, 0, 1, 1, 0}, {8, 100, 3, 10, 1000}, 1, {10, 1, 1}},
      {"new base 8, longest run, longest short rest", true, 0, {7, 99, 1, 9, 999}, {8, 100, 3, 10, 1000}, 8, {109, 8, 1000}},
      {"base 1, neighbour below wraps to 8", false, 1, {5, 0, 3, 10}, {100, 3, 10, 1000}, 1, {15, 8, 11}},
      {"base 8, neighbour above wraps to 1", false, 8, {5, 2, 3, 10}, {100, 3, 10, 1000}, 8, {15, 1, 11}},
      {"base 4, neighbour draw 1 keeps the base", false, 4, {0, 1, 3, 10}, {100, 3, 10, 1000}, 4, {10, 4, 11}},
      {"long rest, shortest", false, 3, {0, 2, 0, 0}, {100, 3, 10, 5000}, 3, {10, 4, 1000}},
      {"long rest, longest", false, 3, {0, 0, 0, 4999}, {100, 3, 10, 5000}, 3, {10, 2, 5999}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRandom random(c.script);
    std::int32_t base = c.baseBefore;
    const RunPlan plan = DrawRunPlan(random, base, c.newBase);
    EXPECT_EQ(random.asked, c.asked);
    EXPECT_EQ(base, c.baseAfter);
    EXPECT_EQ(plan, c.plan);
  }
}

// With the base held at 1, the headings can only be 8, 1 and 2, each expected 30000 / 3 = 10000
// times. The allowance of 400 is nearly five standard deviations (about 82), and the fixed seed
// makes the outcome repeatable.
TEST(RunPlanner, RunsStayAroundTheBaseEachNeighbourAboutEquallyOften) {
  DefaultRandom random;
  random.Seed(7);
  std::int32_t base = 1;
  // Nine entries, so that headings 1 to 8 index it directly.
  std::array<int, 9> seen{};
  for (int i = 0; i < 30000; ++i) {
    const RunPlan plan = DrawRunPlan(random, base, false);
    ASSERT_EQ(base, 1);
    ASSERT_GE(plan.Steps, 10);
    ASSERT_LE(plan.Steps, 109);
    ASSERT_GE(plan.Delay, 1);
    ASSERT_LE(plan.Delay, 5999);
    ++seen[static_cast<std::size_t>(plan.Heading)];
  }
  for (int h : {8, 1, 2}) EXPECT_NEAR(seen[static_cast<std::size_t>(h)], 10000, 400) << h;
  for (int h = 3; h <= 7; ++h) EXPECT_EQ(seen[static_cast<std::size_t>(h)], 0) << h;
}

// Rounding halves upwards would turn 100.5 into 101, and rounding them away from zero would turn
// -20.5 into -21; both must go to the even neighbour here.
TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  const std::pair<double, int> cases[] = {{100.5, 100}, {101.5, 102}, {-20.5, -20}, {-21.5, -22},
                                          {0.5, 0},     {-0.5, 0},    {1.5, 2},     {960.0, 960},
                                          {100.4, 100}, {100.6, 101}, {-19.6, -20}, {-3.0, -3}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

// At scale 1 the window may stand 20 pixels outside the low edges and up to the size less 40 at
// the far ones: 1000 - 40 = 960. Both limits count as inside, so the next half pixel, 960.5, is
// the first to fail. An area of 40 leaves 0 as its highest place.
TEST(Bounds, InclusiveAgainstTheWorkAreaSize) {
  struct Case {
    double x, y;
    int w, h;
    bool inside;
  };
  const Case cases[] = {
      {-20.0, -20.0, 1000, 800, true},   {-20.5, 0, 1000, 800, false}, {0, -20.5, 1000, 800, false},
      {960.0, 760.0, 1000, 800, true},   {960.5, 0, 1000, 800, false}, {0, 760.5, 1000, 800, false},
      {500, 400, 1000, 800, true},       {-21.5, -21.5, 1000, 800, false},
      // Only the size counts, however far the work area is offset.
      {0, 0, 40, 40, true},              {0.5, 0, 40, 40, false},
  };
  for (const Case& c : cases) EXPECT_EQ(InsideArea(c.x, c.y, c.w, c.h), c.inside) << c.x << "," << c.y;
}

// A nudge is one fixed move of 3 pixels, not a clamp to the edge: -21.5 becomes -18.5, past the
// limit of -20. Each axis is judged alone, so at an edge the other coordinate stays as it was.
TEST(Bounds, NudgesEachFailingAxisBackThreePixels) {
  struct Case {
    const char* what;
    double x, y;
    double nx, ny;
  };
  // Work area 1000 x 800: x runs -20..960, y -20..760.
  const Case cases[] = {
      {"left edge", -21.5, 100, -18.5, 100},
      {"top edge", 100, -23.0, 100, -20.0},
      {"right edge", 962.5, 100, 959.5, 100},
      {"bottom edge", 100, 763.0, 100, 760.0},
      {"top-left corner", -21.0, -22.0, -18.0, -19.0},
      {"bottom-right corner", 961.0, 761.5, 958.0, 758.5},
      {"inside stays", 10, 10, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // NudgeInside changes its arguments in place, so it gets copies and the table stays const.
    double x = c.x, y = c.y;
    NudgeInside(x, y, 1000, 800);
    EXPECT_EQ(x, c.nx);
    EXPECT_EQ(y, c.ny);
  }
}

// The middle between 100 and 125 is 112.5, so a scale of 1.125 is the tie that goes up to 125.
// Scales beyond either end take the nearest end, and NaN takes 100.
TEST(FrameSets, TheNearestSetForEveryScale) {
  const std::pair<double, int> cases[] = {
      {1.0, 100},   {0.5, 100},  {0.0, 100},   {-2.0, 100}, {std::nan(""), 100},
      {1.1, 100},   {1.125, 125},  // halfway goes to the larger set
      {1.25, 125},  {1.3, 125},  {1.5, 150},   {1.6, 150},  {1.75, 175},
      {1.875, 200}, {2.0, 200},  {2.5, 200},   {4.0, 200},
  };
  for (const auto& [scale, set] : cases) EXPECT_EQ(FrameSetFor(scale), set) << scale;
}

// The size is 60 * percent / 100, such as 105 for 175. The scales are multiples of a quarter, so
// multiplying by 60 is exact and needs no tolerance. Only the 100 set has names without a suffix.
TEST(FrameSets, SizesAndResourceNames) {
  const std::pair<int, int> sizes[] = {{100, 60}, {125, 75}, {150, 90}, {175, 105}, {200, 120}};
  for (const auto& [set, size] : sizes) {
    EXPECT_EQ(FrameSizeOf(set), size) << set;
    EXPECT_EQ(WalkScaleOf(set) * 60, size) << set;
  }
  EXPECT_EQ(FrameResourceName("1_1", 100), "1_1");
  EXPECT_EQ(FrameResourceName("8_6", 100), "8_6");
  EXPECT_EQ(FrameResourceName("3_5", 150), "3_5@150");
  EXPECT_EQ(FrameResourceName("1_1", 200), "1_1@200");
}

// Every distance is multiplied by the scale: 20 at the low edges, 40 at the far ones and 3 for a
// nudge. At 1.25 the far limit down is 800 - 50 = 750, so 751 is outside and moves 3.75 back to
// 747.25.
TEST(Bounds, MarginsAndNudgesGrowWithTheFrame) {
  struct Case {
    const char* what;
    double scale;
    double x, y;
    bool inside;
    double nx, ny;  // after a nudge
  };
  // Work area 1000 x 800. At 200 % the window may run from -40 to 920 across
  // (the 120-pixel frame less its 80-pixel margin), nudges are 6 pixels.
  const Case cases[] = {
      {"100 %: the old lowest", 1.0, -20.0, 0, true, -20.0, 0},
      {"200 %: -40 is inside", 2.0, -40.0, -40.0, true, -40.0, -40.0},
      {"200 %: -41 is out, nudged 6", 2.0, -41.0, 0, false, -35.0, 0},
      {"200 %: the far edge 1000 - 80", 2.0, 920.0, 720.0, true, 920.0, 720.0},
      {"200 %: past the far edges", 2.0, 921.0, 723.0, false, 915.0, 717.0},
      {"125 %: -25 and 1000 - 50", 1.25, -25.0, 750.0, true, -25.0, 750.0},
      {"125 %: nudged 3.75", 1.25, -26.0, 751.0, false, -22.25, 747.25},
      {"175 %: -35 and 1000 - 70", 1.75, -35.0, 730.0, true, -35.0, 730.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(InsideArea(c.x, c.y, 1000, 800, c.scale), c.inside);
    double x = c.x, y = c.y;
    NudgeInside(x, y, 1000, 800, c.scale);
    EXPECT_EQ(x, c.nx);
    EXPECT_EQ(y, c.ny);
  }
}

TEST(FrameNames, HeadingUnderscoreFrame) {
  EXPECT_EQ(FrameNameOf(1, 1), "1_1");
  EXPECT_EQ(FrameNameOf(3, 5), "3_5");
  EXPECT_EQ(FrameNameOf(8, 6), "8_6");
  // Entry f - 1 holds the frame after f; frame 6 leads back to 1.
  const std::int32_t cycle[] = {2, 3, 4, 5, 6, 1};
  for (std::int32_t f = 1; f <= 6; ++f) EXPECT_EQ(NextFrameNo(f), cycle[f - 1]);
}

TEST(RandomGenerator, DrawsAreUniformWithoutModuloBias) {
  // 3 * 2^30 does not divide 2^32: a plain modulo would make the lower third
  // come up twice as often as the upper two thirds.
  DefaultRandom random;
  random.Seed(99);
  // Unsigned, because 3 * 2^30 = 3221225472 fits in 32 unsigned bits but not in a signed int.
  const std::uint32_t n = 3u << 30;
  int low = 0;
  const int draws = 60000;
  for (int i = 0; i < draws; ++i) low += random.Below(n) < (1u << 30);
  // A plain modulo would put about half of the draws, 30000, in the lower third instead of 20000;
  // the allowance of 600 is far too small to let that pass.
  EXPECT_NEAR(low, draws / 3, 600);
}

TEST(RandomGenerator, CopiesStartedInTheSameInstantDiffer) {
  // Same clock reading, neighbouring process ids: different walks.
  DefaultRandom a, b;
  a.Seed(MixSeed(1'000'000, 100));
  b.Seed(MixSeed(1'000'000, 101));
  int same = 0;
  for (int i = 0; i < 32; ++i) same += a.Below(1000) == b.Below(1000);
  // Unrelated walks agree on a draw below 1000 about once in 1000, so even one match in 32 is
  // rare; four would point to related seeds.
  EXPECT_LT(same, 4);
  // The clock reading must change the seed too, not only the process id.
  EXPECT_NE(MixSeed(5, 1), MixSeed(6, 1));
}

// A range of one leaves 0 as the only possible result, the smallest case the generator has to
// handle.
TEST(RandomGenerator, BelowOneIsAlwaysZero) {
  DefaultRandom random;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(random.Below(1), 0u);
}

}  // namespace
}  // namespace wingabout
