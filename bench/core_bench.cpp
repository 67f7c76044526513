// Cost of one walking tick and of one frame composition on the null shell.
// Run: build/linux/bench/wingabout_bench
#include <benchmark/benchmark.h>

#include "app/Unit1.h"
#include "platform/null/null_platform.h"
#include "sprite/compose.h"

namespace wingabout {
namespace {

void BM_WalkingTick(benchmark::State& st) {
  NullPlatform platform;
  FlyState state;
  DefaultRandom random;
  TfrmMain form(platform, state, random);
  form.Show();
  for (auto _ : st) {
    form.TimerFired();
    // Keep the recorder from growing without bound (its copies of every
    // update are part of the measured cost: the null shell's, not the core's).
    if (platform.Updates.size() > 256) {
      platform.Calls.clear();
      platform.Updates.clear();
    }
  }
}
BENCHMARK(BM_WalkingTick);

void BM_ComposeCached(benchmark::State& st) {
  NullPlatform platform;
  FrameCache cache;
  Bitmap32 bitmap;
  int i = 0;
  const char* names[] = {"1_1", "1_2", "1_3", "1_4", "1_5", "1_6"};
  for (auto _ : st) {
    ComposeFrame(cache.Get(platform, names[i++ % 6]), bitmap);
    benchmark::DoNotOptimize(bitmap.Bits.data());
  }
}
BENCHMARK(BM_ComposeCached);

void BM_ComposeFreshDecode(benchmark::State& st) {
  NullPlatform platform;
  Bitmap32 bitmap;
  int i = 0;
  const char* names[] = {"1_1", "1_2", "1_3", "1_4", "1_5", "1_6"};
  for (auto _ : st) {
    ComposeFrame(platform.DecodePng(platform.FindFrame(names[i++ % 6])), bitmap);
    benchmark::DoNotOptimize(bitmap.Bits.data());
  }
}
BENCHMARK(BM_ComposeFreshDecode);

}  // namespace
}  // namespace wingabout

BENCHMARK_MAIN();
