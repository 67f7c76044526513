// Cost of one walking tick and of one frame composition on the null shell,
// and what a walking tick allocates and composes (both should be nothing).
// Run: build/linux/bench/wingabout_bench
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/Unit1.h"
#include "bench/counting_shell.h"
#include "platform/null/null_platform.h"
#include "sprite/compose.h"

// Every allocation of the process is counted, so the tick's own show up.
// NOTE: GCC takes the malloc/free pair below for a mismatch with new/delete;
// both sides are ours, so it is not one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace wingabout {
namespace {

// The calls a tick makes into the shell, by what the tick did: a step inside
// the region (drawn), the first step after a rest (drawn, the timer back at
// 10 ms), the step that ended a run (drawn, the next run planned), a step
// the region refused (a move, the next run planned), a tick held under the
// pointer. Args: 1 for a shell whose layered style is a step of every
// draw (Windows), 0 for one whose window is made with it (X11, Wayland).
void BM_ShellCallsPerTick(benchmark::State& st) {
  NullPlatform inner{st.range(0) != 0 ? NullPlatform::WindowsLike : NullPlatform::LinuxLike};
  inner.World.Recording = false;
  bench::CountingShell shell(inner);
  FlyState state;
  DefaultRandom random;
  TfrmMain form(shell, state, random);
  form.Show();
  struct Tally {
    long ticks = 0, calls = 0;
  } walking, runStart, runEnd, refused, held;
  long ticks = 0;
  for (auto _ : st) {
    const long before = shell.Calls(), shows = shell.Shows();
    const int steps = state.StepsLeft;
    const bool hovering = state.HoverTicks > 0;
    const bool afterRest = form.Timer1.Interval() != RunTickInterval;
    form.TimerFired();
    const long calls = shell.Calls() - before;
    const bool drew = shell.Shows() > shows;
    Tally& t = hovering                                ? held
               : !drew                                ? refused
               : state.StepsLeft != steps - 1         ? runEnd
               : afterRest                            ? runStart
                                                      : walking;
    ++t.ticks;
    t.calls += calls;
    // Now and then the pointer comes by, as on a desktop.
    if (++ticks % 20'000 == 0) form.MouseMoved(0, 0, 0);
  }
  const auto per = [](const Tally& t) { return t.ticks ? static_cast<double>(t.calls) / static_cast<double>(t.ticks) : 0.0; };
  st.counters["calls/walking tick"] = per(walking);
  st.counters["calls/run's start"] = per(runStart);
  st.counters["calls/run's end"] = per(runEnd);
  st.counters["calls/refused step"] = per(refused);
  st.counters["calls/held tick"] = per(held);
  st.counters["walking share"] = static_cast<double>(walking.ticks) / static_cast<double>(ticks);
}
BENCHMARK(BM_ShellCallsPerTick)->Arg(0)->Arg(1)->Iterations(200'000);

// A fly walking, at the scale given in percent: the first run's frames are
// all drawn once before the measurement, as a fly that has walked a while.
// Args: the scale in percent; 1 for a shell that keeps the frames it was
// shown (X11, Wayland), 0 for one that takes the pixels at every draw
// (Windows).
void BM_WalkingTick(benchmark::State& st) {
  NullPlatform platform{NullPlatform::WindowsLike};
  platform.World.Recording = false;
  platform.World.Scale = static_cast<double>(st.range(0)) / 100.0;
  platform.World.Has.KeepsFrames = st.range(1) != 0;
  FlyState state;
  DefaultRandom random;
  TfrmMain form(platform, state, random);
  form.Show();
  // Walk until every heading's six frames are composed, then measure.
  for (int i = 0; i < 200'000 && state.Frames.Compositions() < 48; ++i) {
    form.TimerFired();
    state.HoverTicks = 0;
  }
  const long allocationsBefore = g_allocations.load();
  const int compositionsBefore = state.Frames.Compositions();
  long ticks = 0;
  for (auto _ : st) {
    form.TimerFired();
    ++ticks;
  }
  st.counters["allocations/tick"] =
      static_cast<double>(g_allocations.load() - allocationsBefore) / static_cast<double>(ticks);
  st.counters["compositions/tick"] =
      static_cast<double>(state.Frames.Compositions() - compositionsBefore) / static_cast<double>(ticks);
  st.counters["composed"] = state.Frames.Compositions();
  st.counters["frame KiB held"] = static_cast<double>(state.Frames.PixelBytes()) / 1024.0;
}
BENCHMARK(BM_WalkingTick)->Args({100, 0})->Args({200, 0})->Args({100, 1})->Args({200, 1});

// One composition, as the first draw of each frame pays it.
void BM_ComposeFromDecoded(benchmark::State& st) {
  NullPlatform platform{NullPlatform::WindowsLike};
  const DecodedPng png = platform.DecodePng(platform.FindFrame("1_1"));
  Bitmap32 bitmap;
  for (auto _ : st) {
    ComposeFrame(png, bitmap);
    benchmark::DoNotOptimize(bitmap.Bits.data());
  }
}
BENCHMARK(BM_ComposeFromDecoded);

void BM_ComposeFreshDecode(benchmark::State& st) {
  NullPlatform platform{NullPlatform::WindowsLike};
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
