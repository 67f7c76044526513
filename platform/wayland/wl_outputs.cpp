/*
 * Keeps a record of each connected output, filled by compositor events, and turns those records
 * into the monitor list, the scale and the per-output commit list. Event handlers store their
 * values in an Output, and the done events, a new probe size, a new preferred scale or a removal
 * lead to Changed, which has Update rebuild the lists and then tells the fly queue what differs.
 * Listeners hold raw Output pointers, so a record must stay at its address until its protocol
 * objects are destroyed. Outputs and the xdg-output manager may be announced in either order: Add
 * and WatchAll each cover one.
 */
#include "platform/wayland/wl_outputs.h"

#include <algorithm>

#include "base/geometry.h"
#include "platform/wayland/wl_connection.h"

#include <wayland-client.h>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace wingabout::wayland {
namespace {

OutputFacts FactsOf(const Output& o) {
  OutputFacts f;
  f.X = o.X;
  f.Y = o.Y;
  // Without an xdg-output the size keeps its default in the facts, and only the place from
  // geometry is passed on.
  if (o.HaveLogical) f.W = o.W, f.H = o.H;
  f.ModeW = o.ModeW;
  f.ModeH = o.ModeH;
  f.Scale = o.Scale;
  f.FreeW = o.FreeW;
  f.FreeH = o.FreeH;
  return f;
}

// Geometry, mode and scale only store; done applies them together, so no monitor is worked out
// from half an update. The two null entries are the name and description events of version 4, so
// the output must be bound below that.
const wl_output_listener kOutput = {
    // geometry: the place, where no xdg-output says better
    [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t, const char*,
       const char*, std::int32_t) {
      auto* out = static_cast<Output*>(data);
      if (!out->HaveLogical) out->X = x, out->Y = y;
    },
    // mode
    [](void* data, wl_output*, std::uint32_t flags, std::int32_t w, std::int32_t h, std::int32_t) {
      // An output may announce modes it is not using; only the current one counts.
      auto* out = static_cast<Output*>(data);
      if (flags & WL_OUTPUT_MODE_CURRENT) out->ModeW = w, out->ModeH = h;
    },
    // done
    [](void* data, wl_output*) { static_cast<Output*>(data)->Owner->Changed(); },
    // scale
    [](void* data, wl_output*, std::int32_t factor) { static_cast<Output*>(data)->Scale = factor > 0 ? factor : 1; },
    nullptr,
    nullptr,
};

// Once either event has set HaveLogical, a later wl_output geometry no longer overwrites the
// place. A done from both protocols does no harm, as Changed reports only differences.
const zxdg_output_v1_listener kXdgOutput = {
    [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
      auto* out = static_cast<Output*>(data);
      out->X = x, out->Y = y, out->HaveLogical = true;
    },
    [](void* data, zxdg_output_v1*, std::int32_t w, std::int32_t h) {
      auto* out = static_cast<Output*>(data);
      out->W = w, out->H = h, out->HaveLogical = true;
    },
    [](void* data, zxdg_output_v1*) { static_cast<Output*>(data)->Owner->Changed(); },
    [](void*, zxdg_output_v1*, const char*) {},
    [](void*, zxdg_output_v1*, const char*) {},
};

void OnProbeConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t w,
                      std::uint32_t h) {
  auto* o = static_cast<Output*>(data);
  // Every configure is acknowledged, even one that repeats the known size and needs no new
  // calculation.
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  if (o->FreeW == static_cast<int>(w) && o->FreeH == static_cast<int>(h)) return;
  o->FreeW = static_cast<int>(w);
  o->FreeH = static_cast<int>(h);
  o->Owner->Changed();
}

const zwlr_layer_surface_v1_listener kProbe = {&OnProbeConfigure, [](void*, zwlr_layer_surface_v1*) {}};

}  // namespace

Outputs::~Outputs() {
  for (auto& o : outputs_) Destroy(*o);
}

// Role and extension objects go before the surface or output they were made from. The pointers are
// not cleared, so the record must be dropped right afterwards.
void Outputs::Destroy(Output& o) {
  if (o.ProbeLayer) zwlr_layer_surface_v1_destroy(o.ProbeLayer);
  if (o.Probe) wl_surface_destroy(o.Probe);
  if (o.Xdg) zxdg_output_v1_destroy(o.Xdg);
  if (o.Wl) wl_output_destroy(o.Wl);
}

void Outputs::Add(std::uint32_t name, std::uint32_t version) {
  auto o = std::make_unique<Output>();
  o->Owner = this;
  o->Name = name;
  o->Wl = static_cast<wl_output*>(BindGlobal(connection_.registry(), name, &wl_output_interface, version, 2));
  wl_output_add_listener(o->Wl, &kOutput, o.get());
  // Taken before the move, which leaves o null; the record itself stays where it is on the heap.
  Output& added = *o;
  outputs_.push_back(std::move(o));
  if (connection_.outputManager()) Watch(added);
  if (probing_) MakeProbe(added);
}

void Outputs::Remove(std::uint32_t name) {
  for (auto it = outputs_.begin(); it != outputs_.end(); ++it) {
    Output& o = **it;
    if (o.Name != name) continue;
    // Leaving runs while the output's objects still exist, so its surfaces can be taken down
    // first. Changed comes after the erase, to replace the raw pointers in monitorOutputs_.
    if (Leaving) Leaving(o);
    if (flyOn_ == &o) flyOn_ = nullptr;
    Destroy(o);
    outputs_.erase(it);
    Changed();
    return;
  }
}

void Outputs::WatchAll() {
  for (auto& o : outputs_) Watch(*o);
}

void Outputs::Watch(Output& o) {
  // Makes a second call harmless, whichever of Add and WatchAll comes first.
  if (o.Xdg) return;
  o.Xdg = zxdg_output_manager_v1_get_xdg_output(connection_.outputManager(), o.Wl);
  zxdg_output_v1_add_listener(o.Xdg, &kXdgOutput, &o);
}

void Outputs::ProbeAll() {
  probing_ = true;
  for (auto& o : outputs_) MakeProbe(*o);
}

// The work area: a surface stretched to all four edges, size 0, in the
// background layer, is configured to the size of what the output's panels
// leave free. It never gets a buffer, so it is never seen.
void Outputs::MakeProbe(Output& o) {
  if (o.Probe) return;
  o.Probe = wl_compositor_create_surface(connection_.compositor());
  connection_.TakeNoClicks(o.Probe);
  o.ProbeLayer = zwlr_layer_shell_v1_get_layer_surface(connection_.layerShell(), o.Probe, o.Wl,
                                                       ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, "wingabout-workarea");
  zwlr_layer_surface_v1_add_listener(o.ProbeLayer, &kProbe, &o);
  zwlr_layer_surface_v1_set_anchor(o.ProbeLayer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                      ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                      ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_size(o.ProbeLayer, 0, 0);
  // Zone 0 makes the compositor keep the surface clear of panels that reserve space; -1 would
  // stretch it beneath them.
  zwlr_layer_surface_v1_set_exclusive_zone(o.ProbeLayer, 0);
  // This commit without a buffer is what asks for the first configure.
  wl_surface_commit(o.Probe);
}

// Something about the outputs changed: the monitors and the scale are
// worked out again and the fly hears of it, after the dispatch.
void Outputs::Changed() {
  const std::vector<Monitor> before = monitors_;
  const double scaleBefore = scale_;
  Update();
  // A new scale is reported on both lines, the scale first, even if the monitor list came out
  // equal.
  if (scale_ != scaleBefore) heard_.DisplayScaleChanged();
  if (monitors_ != before || scale_ != scaleBefore) heard_.ScreensChanged();
}

// Taken up at the next change: the surface on the new output is told its
// preferred scale soon after it is made.
void Outputs::SetFlyOutput(const Output* on) { flyOn_ = on; }

void Outputs::SetPreferredScale(double scale) {
  // An empty optional equals no number, so the first preferred scale always gets through.
  if (preferredScale_ == scale) return;
  preferredScale_ = scale;
  Changed();
}

// The scale of the fly's output (the first before it has one): what
// fractional-scale prefers, else physical over logical width (a fractional
// output scale without that protocol), else the integer scale.
void Outputs::Update() {
  const Output* on = flyOn_ ? flyOn_ : (outputs_.empty() ? nullptr : outputs_.front().get());
  // A preferred scale outside 0.5 to 8 is ignored: 1.5 is taken as it is, while 0.25 falls back to
  // the output's own facts.
  scale_ = preferredScale_ && *preferredScale_ >= 0.5 && *preferredScale_ <= 8 ? *preferredScale_
           : on                                                               ? OutputScale(FactsOf(*on))
                                                                              : 1.0;
  monitors_.clear();
  monitorOutputs_.clear();
  forCommit_.clear();
  for (const auto& o : outputs_) {
    std::optional<Monitor> m = MonitorOf(FactsOf(*o), scale_);
    // An output that yields no monitor still gets an entry, with an empty rectangle, so indexes
    // here match outputs_, as IndexOf and ByIndex count. With three outputs and the middle one
    // unusable, the last has index 2 here but 1 in monitors_.
    forCommit_.push_back({m ? m->Bounds : Rect{}, o->X, o->Y});
    if (!m) continue;
    m->Primary = monitors_.empty();
    monitors_.push_back(*m);
    monitorOutputs_.push_back(o.get());
  }
  if (monitors_.empty()) monitors_.push_back({{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true});
}

Output* Outputs::At(int x, int y) {
  if (outputs_.empty()) return nullptr;
  const Monitor m = MonitorAt(monitors_, x, y);
  for (std::size_t i = 0; i < monitorOutputs_.size(); ++i)
    if (monitors_[i] == m) return monitorOutputs_[i];
  return outputs_.front().get();
}

int Outputs::IndexOf(const Output* o) const {
  for (std::size_t i = 0; i < outputs_.size(); ++i)
    if (outputs_[i].get() == o) return static_cast<int>(i);
  // Also the answer for null. ByIndex does not check its argument, so -1 must not reach it.
  return -1;
}

zwlr_layer_surface_v1* Outputs::AnchorAt(wl_surface* surface, int x, int y, int logicalSize) {
  Output* on = At(x, y);
  if (!on) return nullptr;
  connection_.TakeNoClicks(surface);
  zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
      connection_.layerShell(), surface, on->Wl, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "wingabout-menu");
  zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
  zwlr_layer_surface_v1_set_size(layer, static_cast<std::uint32_t>(logicalSize), static_cast<std::uint32_t>(logicalSize));
  // Margins run top, right, bottom, left and count from the output's own corner. If x becomes
  // logical 2000 on an output whose X is 1920, the left margin is 80. The surface is not committed
  // here.
  zwlr_layer_surface_v1_set_margin(layer, LogicalPlace(y, scale_) - on->Y, 0, 0, LogicalPlace(x, scale_) - on->X);
  return layer;
}

}  // namespace wingabout::wayland
