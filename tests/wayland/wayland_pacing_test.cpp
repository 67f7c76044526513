// The pacing of the fly's commits by frame callbacks: which of the walk's
// 10-ms steps a compositor drawing at different rates is sent, that the
// latest always is, and what goes out without waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/wayland/wl_pacing.h"

namespace wingabout::wayland {
namespace {

constexpr std::int64_t kMs = 1'000'000;

// A fly that steps every 10 ms (step i at i * 10 ms) and a compositor that
// draws a refresh at 1 ms + k * period, answering the awaited frame
// callback if the last commit reached the screen (not under a cover from
// `coveredFrom` on). Per step: 'x' committed at once, 'v' committed at a
// callback (the latest then), '.' replaced by a later step before it went.
// `urgent` lists the steps that are no plain step (a new frame, a move).
struct Walk {
  double hz = 60;
  int steps = 12;
  std::int64_t coveredFrom = INT64_MAX;
  std::string urgent;  // per step, 'u' for urgent
  int refreshesAfter = 3;  // the fly rests: the compositor draws on
};

Walk At(double hz, int steps = 12, std::int64_t coveredFrom = INT64_MAX, std::string urgent = "") {
  Walk w;
  w.hz = hz;
  w.steps = steps;
  w.coveredFrom = coveredFrom;
  w.urgent = std::move(urgent);
  return w;
}

struct Result {
  std::string shown;
  int commits = 0;
  int mostInOneRefresh = 0;  // commits of plain steps between two refreshes
};

Result Simulate(const Walk& w) {
  const auto period = static_cast<std::int64_t>(1e9 / w.hz);
  StepPacer pacer;
  Result r;
  r.shown.assign(static_cast<std::size_t>(w.steps), '.');
  bool awaiting = false;
  int latest = -1, inRefresh = 0;
  const auto commit = [&](int step, char how, bool plain) {
    r.shown[static_cast<std::size_t>(step)] = how;
    ++r.commits;
    if (plain) r.mostInOneRefresh = std::max(r.mostInOneRefresh, ++inRefresh);
    awaiting = true;
    pacer.Committed();
  };
  const std::int64_t end = (w.steps - 1) * 10 * kMs + w.refreshesAfter * period;
  std::int64_t refresh = 1 * kMs;
  for (int i = 0; i < w.steps || refresh <= end;) {
    const std::int64_t stepAt = i < w.steps ? i * 10 * kMs : INT64_MAX;
    if (stepAt < refresh) {
      latest = i;
      const bool urgent = i < static_cast<int>(w.urgent.size()) && w.urgent[static_cast<std::size_t>(i)] == 'u';
      if (urgent) pacer.Urgent();
      // The first step has no surface that shows a frame yet.
      if (!pacer.Hold(awaiting, i > 0)) commit(i, 'x', !urgent && i > 0);
      ++i;
      continue;
    }
    inRefresh = 0;
    if (awaiting && refresh < w.coveredFrom) {
      awaiting = false;
      // The flush after the callback.
      if (pacer.Held() && !pacer.Hold(awaiting, true)) commit(latest, 'v', true);
    }
    refresh += period;
  }
  return r;
}

TEST(StepPacer, AtMostOneStepPerRefreshAlwaysTheLatest) {
  struct Case {
    const char* what;
    Walk walk;
    const char* shown;
  };
  const Case cases[] = {
      {"60 Hz: a step at each callback, the latest", At(60), "xxxv.vv.v.vv"},
      {"144 Hz: every step, each at once", At(144), "xxxxxxxxxxxx"},
      {"30 Hz: one step in three or four", At(30), "xx.v..v...vv"},
      {"a new frame goes at once, between callbacks", At(60, 12, INT64_MAX, "......u"), "xxxv.vxxv.vv"},
  };
  for (const Case& c : cases) {
    const Result r = Simulate(c.walk);
    EXPECT_EQ(r.shown, c.shown) << c.what;
    EXPECT_EQ(r.mostInOneRefresh, 1) << c.what << ": plain steps committed between two refreshes";
    EXPECT_NE(r.shown.back(), '.') << c.what << ": the run's last step is shown";
  }
}

TEST(StepPacer, ACoveredFlyCommitsNothingMore) {
  // Covered from 25 ms on: the step at 20 ms is never answered, and the 97
  // steps after it wait instead of going into the void.
  const Result r = Simulate(At(60, 100, 25 * kMs));
  EXPECT_EQ(r.commits, 3);
  EXPECT_EQ(r.shown.substr(0, 4), "xxx.");
  // Never covered, the run's last step goes out at the callback after it.
  const Result uncovered = Simulate(At(60, 100));
  EXPECT_EQ(uncovered.shown.back(), 'v');
}

TEST(StepPacer, WhatIsNoStepGoesAtOnce) {
  StepPacer pacer;
  EXPECT_FALSE(pacer.Hold(false, true)) << "no callback awaited";
  EXPECT_FALSE(pacer.Hold(true, false)) << "a surface not configured, or showing no frame yet";
  EXPECT_TRUE(pacer.Hold(true, true));
  EXPECT_TRUE(pacer.Held()) << "a step waits: a move or a hide sends it first";
  pacer.Urgent();
  EXPECT_FALSE(pacer.Hold(true, true)) << "urgent (a move, a show, a layer, an upload)";
  pacer.Committed();
  EXPECT_FALSE(pacer.Held());
  EXPECT_TRUE(pacer.Hold(true, true)) << "urgency lasts one commit";
}

}  // namespace
}  // namespace wingabout::wayland
