// The fly's surfaces: one layer surface on each output its square touches
// (the one on the output of its middle first), each with its frame's buffer
// and the body as its input region; the commit that brings them up to what
// the core asked for (planned in wl_commit), a step at most per frame
// callback (wl_pacing); and the cover watch, which tells from the frame
// callbacks when something covers the whole fly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "platform/platform.h"
#include "platform/posix/fly_queue.h"
#include "platform/wayland/wl_commit.h"
#include "platform/wayland/wl_frames.h"
#include "platform/wayland/wl_pacing.h"

struct wl_callback;
struct wl_region;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct zwlr_layer_surface_v1;

namespace wingabout::wayland {

class WaylandConnection;
class Outputs;
class ShmBuffers;
struct Output;

// A point in the fly's own pixels.
struct FlyPixel {
  int X = 0, Y = 0;
};

class FlySurfaces {
 public:
  FlySurfaces(WaylandConnection& connection, ShmBuffers& shm, Outputs& outputs, posix::FlyQueue& heard);
  ~FlySurfaces();
  FlySurfaces(const FlySurfaces&) = delete;
  FlySurfaces& operator=(const FlySurfaces&) = delete;

  // --- what the core asks: the compositor hears of it at the next Flush ---
  // A step of the walk; one of a frame the compositor holds may wait for
  // the frame callback (wl_pacing).
  ShowOutcome Show(int left, int top, const FramePicture& frame);
  // These go at once, after a step still waiting.
  void Move(int left, int top);
  void SetShown(bool shown);
  void SetTopmost(bool topmost);
  // Brings the compositor's copies of the fly up to what the core wants,
  // but for a step that waits for the last commit's frame callback.
  void Flush();
  // The fly goes from the screen for good (the loop ends).
  void Leave();

  // --- the cover watch ---
  std::optional<Rect> WatchFullScreen();
  // When the cover watch must look next (CLOCK_MONOTONIC ns), if it waits.
  std::optional<std::int64_t> CoverWake() const;
  void WatchCover(std::int64_t now);

  // --- for the seat, the menu and the boxes ---
  // A point on one of the fly's surfaces (logical, on that surface) in the
  // fly's own pixels; nothing when the surface is none of the fly's.
  std::optional<FlyPixel> FlyPoint(wl_surface* surface, double x, double y) const;
  int Left() const { return left_; }
  int Top() const { return top_; }
  Monitor FlyMonitor() const;
  // Told when one of the fly's surfaces goes (the pointer may be on it).
  std::function<void(wl_surface*)> SurfaceGone;
  // The surfaces on an output about to go.
  void LeaveOutput(const Output& o);

 private:
  struct Surface {
    FlySurfaces* Owner = nullptr;
    wl_surface* Wl = nullptr;
    zwlr_layer_surface_v1* Layer = nullptr;
    wp_viewport* Viewport = nullptr;
    wp_fractional_scale_v1* Fractional = nullptr;
    Output* On = nullptr;
    bool Configured = false;
    SurfaceState State;  // what the compositor has of it
  };
  static void OnConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t w,
                          std::uint32_t h);
  static void OnClosed(void* data, zwlr_layer_surface_v1* layer);
  static void OnFrameDone(void* data, wl_callback* callback, std::uint32_t time);
  static void OnPreferredScale(void* data, wp_fractional_scale_v1* fractional, std::uint32_t scale);
  std::uint32_t FlyLayer() const;
  bool WatchesUndrawn() const;
  void Create(Output& on);
  void Commit(Surface& s, const Frame& f);
  void ShowHeldStep();
  void Destroy(Surface* s);
  void DestroyAll();
  wl_region* RegionOf(Frame& f);

  WaylandConnection& connection_;
  Outputs& outputs_;
  posix::FlyQueue& heard_;
  FrameStore frames_;
  Frame* frame_ = nullptr;  // the frame to show
  int left_ = 532, top_ = 318, width_ = 117, height_ = 96;
  bool wantShown_ = false;
  bool topmost_ = true;
  std::vector<std::unique_ptr<Surface>> surfaces_;
  // The flush's facts and plan, kept: a step allocates nothing.
  CommitFacts facts_;
  std::vector<CommitFacts::Surface> surfaceFacts_;
  CommitPlan plan_;

  // Frame callbacks: a commit asks for one when none is awaited. Steps wait
  // for it (so a covered fly, whose callback never comes, commits nothing
  // more); none for a second means the compositor draws something over the
  // whole fly (a full-screen window).
  StepPacer pacer_;
  std::uint64_t newestFrame_ = 0;  // the serial of the newest frame uploaded
  wl_callback* frameCallback_ = nullptr;
  std::int64_t frameAskedAt_ = 0;
  bool watchCover_ = false;
  std::optional<Rect> coveredBy_;
  // In the overlay layer the cover is told as the fly not drawn (a lock
  // screen, outputs switched off), not as a full-screen window.
  bool undrawnTold_ = false;
};

}  // namespace wingabout::wayland
