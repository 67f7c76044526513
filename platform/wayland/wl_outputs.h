// The outputs: each wl_output with its xdg-output (the logical place and
// size), a probe surface that tells what its panels leave free, the
// monitors the core sees, the scale, and logical <-> the core's pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "platform/posix/fly_queue.h"
#include "platform/wayland/wl_commit.h"
#include "platform/wayland/wl_pure.h"

struct wl_output;
struct wl_surface;
struct zwlr_layer_surface_v1;
struct zxdg_output_v1;

namespace wingabout::wayland {

class WaylandConnection;
class Outputs;

struct Output {
  Outputs* Owner = nullptr;
  std::uint32_t Name = 0;
  wl_output* Wl = nullptr;
  zxdg_output_v1* Xdg = nullptr;
  int X = 0, Y = 0, W = 0, H = 0;  // logical, from xdg-output (or the mode)
  int ModeW = 0, ModeH = 0;        // physical pixels
  int Scale = 1;                   // the integer scale wl_output gives
  bool HaveLogical = false;
  // A surface the size of what panels leave free: never shown, only
  // configured, it tells the work area's size.
  wl_surface* Probe = nullptr;
  zwlr_layer_surface_v1* ProbeLayer = nullptr;
  int FreeW = 0, FreeH = 0;
};

class Outputs {
 public:
  // What changes reach the fly through `heard` (ScreensChanged,
  // DisplayScaleChanged), once the dispatch is over.
  Outputs(WaylandConnection& connection, posix::FlyQueue& heard) : connection_(connection), heard_(heard) {}
  ~Outputs();
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;

  // --- from the registry ---
  void Add(std::uint32_t name, std::uint32_t version);
  // An output unplugged: `Leaving` hears of it first, then it goes.
  void Remove(std::uint32_t name);
  void WatchAll();  // xdg-output came: every output's logical place
  // From now on every output has its work-area probe.
  void ProbeAll();
  std::function<void(Output&)> Leaving;

  // --- for the fly ---
  // The output whose scale is the fly's (nullptr: the first).
  void SetFlyOutput(const Output* on);
  // What fractional-scale says the fly's surface should be drawn at.
  void SetPreferredScale(double scale);
  // The core's pixels are the compositor's logical ones times this: the
  // frames then show one pixel per screen pixel.
  double Scale() const { return scale_; }
  const std::vector<Monitor>& Monitors() const { return monitors_; }
  // The output of that point in the core's pixels (the first where none
  // has it); nullptr without outputs.
  Output* At(int x, int y);
  // Every output as a flush sees it, in order, and the index of one.
  std::span<const CommitOutput> ForCommit() const { return forCommit_; }
  int IndexOf(const Output* o) const;
  Output* ByIndex(int i) const { return outputs_[static_cast<std::size_t>(i)].get(); }
  // A layer surface for `surface` with its corner at (x, y) in the core's
  // pixels, above windows, taking no clicks: what a menu hangs from.
  zwlr_layer_surface_v1* AnchorAt(wl_surface* surface, int x, int y, int logicalSize);

  void Changed();  // the listeners: something of an output changed

 private:
  void Watch(Output& o);
  void MakeProbe(Output& o);
  void Update();
  static void Destroy(Output& o);

  WaylandConnection& connection_;
  posix::FlyQueue& heard_;
  std::vector<std::unique_ptr<Output>> outputs_;
  bool probing_ = false;
  const Output* flyOn_ = nullptr;
  std::optional<double> preferredScale_;  // what fractional-scale says, if offered
  double scale_ = 1.0;
  std::vector<Monitor> monitors_;
  std::vector<Output*> monitorOutputs_;  // the output of each monitor
  std::vector<CommitOutput> forCommit_;  // one per output
};

}  // namespace wingabout::wayland
