#include "platform/wayland/wl_fly.h"

#include <utility>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/geometry.h"
#include "platform/posix/process.h"
#include "platform/wayland/wl_connection.h"
#include "platform/wayland/wl_outputs.h"
#include "platform/wayland/wl_shm.h"

#include <wayland-client.h>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace wingabout::wayland {
namespace {

// A commit whose frame callback has not come after this long was not drawn:
// something covers the whole fly.
constexpr std::int64_t kCoveredAfterNs = 1'000'000'000;

}  // namespace

FlySurfaces::FlySurfaces(WaylandConnection& connection, ShmBuffers& shm, Outputs& outputs, posix::FlyQueue& heard)
    : connection_(connection), outputs_(outputs), heard_(heard), frames_(shm) {}

FlySurfaces::~FlySurfaces() {
  DestroyAll();
  frames_.Clear();
}

// A layer surface takes per-pixel alpha as it is; what can stop it is shared
// memory for a frame's buffer, which a draw before this one could not have.
ShowOutcome FlySurfaces::Show(int left, int top, const FramePicture& frame) {
  ShowOutcome outcome;
  if (frames_.UploadError()) outcome.WindowRefused = std::strerror(frames_.UploadError());
  left_ = left;
  top_ = top;
  width_ = frame.Width;
  height_ = frame.Height;
  Frame* shown = frames_.Get(frame);
  outcome.Shown = shown != nullptr;
  // A frame by its Id alone that has no buffer here (any more): it comes
  // again with its pixels.
  outcome.NeedsPixels = !shown && frame.Id != 0 && frame.Pixels.empty();
  if (shown) {
    frame_ = shown;
    // A frame just uploaded is not on the screen yet: it goes at once.
    if (shown->Serial > newestFrame_) {
      newestFrame_ = shown->Serial;
      pacer_.Urgent();
    }
  }
  return outcome;
}

void FlySurfaces::Move(int left, int top) {
  if (left == left_ && top == top_) return;
  ShowHeldStep();
  left_ = left;
  top_ = top;
  pacer_.Urgent();
}

void FlySurfaces::SetShown(bool shown) {
  if (shown == wantShown_) return;
  ShowHeldStep();
  wantShown_ = shown;
  pacer_.Urgent();
}

void FlySurfaces::SetTopmost(bool topmost) {
  if (topmost == topmost_) return;
  ShowHeldStep();
  topmost_ = topmost;
  pacer_.Urgent();
}

// A step still waiting for the frame callback goes out before anything
// else changes the fly, so that no step before a rest or a hide is lost.
void FlySurfaces::ShowHeldStep() {
  if (!pacer_.Held()) return;
  pacer_.Urgent();
  Flush();
}

// Where the fly lives: above ordinary windows with OnTop, beneath them
// without. A fly that is to stay in front of full-screen windows too
// (OnTop, with no watch for them) goes in the overlay layer above those.
std::uint32_t FlySurfaces::FlyLayer() const {
  if (!topmost_) return ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM;
  return watchCover_ ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
}

// Each surface gets one commit of whatever changed (place, layer, size,
// frame), as PlanCommit decides.
void FlySurfaces::Flush() {
  if (connection_.Lost() || !connection_.display()) return;
  if (!wantShown_ || !frame_) {
    // A covered fly keeps its surfaces: the frame callback says when the
    // cover goes.
    if (!coveredBy_) DestroyAll();
    return;
  }
  const Frame& f = *frame_;
  Output* middle = outputs_.At(left_ + f.Width / 2, top_ + f.Height / 2);
  if (!middle) return;
  facts_.Square = {left_, top_, left_ + f.Width, top_ + f.Height};
  facts_.Middle = outputs_.IndexOf(middle);
  facts_.Scale = outputs_.Scale();
  facts_.Layer = FlyLayer();
  facts_.LayerInPlace = connection_.layerShellVersion() >= 2;
  facts_.Frame = f.Serial;
  facts_.FrameWidth = f.Width;
  facts_.FrameHeight = f.Height;
  facts_.Outputs = outputs_.ForCommit();
  surfaceFacts_.clear();
  for (const auto& s : surfaces_) surfaceFacts_.push_back({outputs_.IndexOf(s->On), s->State.Layer});
  facts_.Surfaces = surfaceFacts_;
  PlanCommit(facts_, plan_);
  // Only a step is new when no surface is made or taken away, and each
  // already shows a frame.
  bool ready = plan_.Create.empty();
  for (const bool gone : plan_.Remove) ready = ready && !gone;
  for (std::size_t i = plan_.Remove.size(); i-- > 0;)
    if (plan_.Remove[i]) Destroy(surfaces_[i].get());
  for (const int o : plan_.Create) Create(*outputs_.ByIndex(o));
  // The surface on the middle's output first: it asks for frame callbacks.
  auto main = std::find_if(surfaces_.begin(), surfaces_.end(), [middle](const auto& s) { return s->On == middle; });
  if (main != surfaces_.begin() && main != surfaces_.end()) {
    if (frameCallback_) {
      wl_callback_destroy(frameCallback_);
      frameCallback_ = nullptr;
    }
    std::iter_swap(surfaces_.begin(), main);
  }
  outputs_.SetFlyOutput(surfaces_.empty() ? nullptr : surfaces_.front()->On);
  bool changed = false;
  for (const auto& s : surfaces_) {
    ready = ready && s->Configured && s->State.Frame != 0;
    changed = changed || UpdateOf(s->State, TargetOn(facts_, outputs_.IndexOf(s->On))).Any();
  }
  // The latest step waits while the compositor has not drawn the last
  // commit; the flush after its frame callback sends it.
  if (changed && pacer_.Hold(frameCallback_ != nullptr, ready)) return;
  for (auto& s : surfaces_)
    if (s->Configured) Commit(*s, f);
  pacer_.Committed();
}

// What the plan says this surface needs, in one commit; none when nothing changed.
void FlySurfaces::Commit(Surface& s, const Frame& f) {
  const SurfaceState target = TargetOn(facts_, outputs_.IndexOf(s.On));
  const SurfaceUpdate u = UpdateOf(s.State, target);
  if (!u.Any()) return;
  if (u.Size) {
    zwlr_layer_surface_v1_set_size(s.Layer, static_cast<std::uint32_t>(target.W), static_cast<std::uint32_t>(target.H));
    if (s.Viewport) wp_viewport_set_destination(s.Viewport, target.W, target.H);
  }
  if (u.Margin) zwlr_layer_surface_v1_set_margin(s.Layer, target.MarginTop, 0, 0, target.MarginLeft);
  if (u.Layer) zwlr_layer_surface_v1_set_layer(s.Layer, target.Layer);
  if (u.Attach) {
    wl_surface_attach(s.Wl, f.Buffer, 0, 0);
    wl_surface_damage_buffer(s.Wl, 0, 0, f.Width, f.Height);
    wl_surface_set_input_region(s.Wl, RegionOf(*frame_));
    if (!s.Viewport) wl_surface_set_buffer_scale(s.Wl, static_cast<std::int32_t>(std::lround(facts_.Scale)));
  }
  s.State = target;
  // One frame callback at a time, on the surface of the fly's own output:
  // it paces the steps, and one that does not come tells of a cover.
  if (&s == surfaces_.front().get() && !frameCallback_) {
    frameCallback_ = wl_surface_frame(s.Wl);
    static const wl_callback_listener listener = {&FlySurfaces::OnFrameDone};
    wl_callback_add_listener(frameCallback_, &listener, this);
    frameAskedAt_ = posix::MonotonicNs();
  }
  wl_surface_commit(s.Wl);
}

// The body as the input region, in the surface's logical pixels: clicks on
// every other pixel go to whatever lies below. Made once a frame and scale.
wl_region* FlySurfaces::RegionOf(Frame& f) {
  const double scale = outputs_.Scale();
  if (f.Region && f.RegionScale == scale) return f.Region;
  if (f.Region) wl_region_destroy(f.Region);
  f.Region = wl_compositor_create_region(connection_.compositor());
  f.RegionScale = scale;
  for (const auto& r : f.Body) {
    const int x0 = static_cast<int>(std::floor(r.X / scale)), y0 = static_cast<int>(std::floor(r.Y / scale));
    const int x1 = static_cast<int>(std::ceil((r.X + r.W) / scale));
    const int y1 = static_cast<int>(std::ceil((r.Y + r.H) / scale));
    wl_region_add(f.Region, x0, y0, x1 - x0, y1 - y0);
  }
  return f.Region;
}

void FlySurfaces::OnPreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
  auto* s = static_cast<Surface*>(data);
  FlySurfaces& fly = *s->Owner;
  // The surface on the fly's own output speaks for its scale.
  if (!fly.surfaces_.empty() && fly.surfaces_.front().get() == s) fly.outputs_.SetPreferredScale(scale / 120.0);
}

// A surface of the fly on one output, placed and sized; shown once the
// compositor has configured it.
void FlySurfaces::Create(Output& on) {
  auto made = std::make_unique<Surface>();
  Surface& s = *made;
  s.Owner = this;
  s.On = &on;
  s.Wl = wl_compositor_create_surface(connection_.compositor());
  if (connection_.viewporter()) s.Viewport = wp_viewporter_get_viewport(connection_.viewporter(), s.Wl);
  if (connection_.fractionalScale()) {
    s.Fractional = wp_fractional_scale_manager_v1_get_fractional_scale(connection_.fractionalScale(), s.Wl);
    static const wp_fractional_scale_v1_listener listener = {&FlySurfaces::OnPreferredScale};
    wp_fractional_scale_v1_add_listener(s.Fractional, &listener, &s);
  }
  // Nothing of a half-made fly takes clicks.
  connection_.TakeNoClicks(s.Wl);
  s.State = TargetOn(facts_, outputs_.IndexOf(&on));
  s.State.Frame = 0;
  s.Layer = zwlr_layer_shell_v1_get_layer_surface(connection_.layerShell(), s.Wl, on.Wl, s.State.Layer, "wingabout");
  static const zwlr_layer_surface_v1_listener listener = {&FlySurfaces::OnConfigure, &FlySurfaces::OnClosed};
  zwlr_layer_surface_v1_add_listener(s.Layer, &listener, &s);
  zwlr_layer_surface_v1_set_anchor(s.Layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
  zwlr_layer_surface_v1_set_keyboard_interactivity(s.Layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  zwlr_layer_surface_v1_set_size(s.Layer, static_cast<std::uint32_t>(s.State.W), static_cast<std::uint32_t>(s.State.H));
  if (s.Viewport) wp_viewport_set_destination(s.Viewport, s.State.W, s.State.H);
  zwlr_layer_surface_v1_set_margin(s.Layer, s.State.MarginTop, 0, 0, s.State.MarginLeft);
  wl_surface_commit(s.Wl);
  surfaces_.push_back(std::move(made));
}

void FlySurfaces::OnConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t,
                              std::uint32_t) {
  auto* s = static_cast<Surface*>(data);
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  if (!s->Configured) {
    s->Configured = true;
    s->Owner->Flush();
  }
}

// The compositor took a surface away (its output went): a new one is made
// at the next flush where the fly still is.
void FlySurfaces::OnClosed(void* data, zwlr_layer_surface_v1*) {
  auto* s = static_cast<Surface*>(data);
  s->Owner->Destroy(s);
}

void FlySurfaces::Destroy(Surface* s) {
  if (!surfaces_.empty() && surfaces_.front().get() == s && frameCallback_) {
    wl_callback_destroy(frameCallback_);
    frameCallback_ = nullptr;
  }
  if (s->Fractional) wp_fractional_scale_v1_destroy(s->Fractional);
  if (s->Viewport) wp_viewport_destroy(s->Viewport);
  if (s->Layer) zwlr_layer_surface_v1_destroy(s->Layer);
  if (s->Wl) wl_surface_destroy(s->Wl);
  if (SurfaceGone) SurfaceGone(s->Wl);
  std::erase_if(surfaces_, [s](const std::unique_ptr<Surface>& kept) { return kept.get() == s; });
  outputs_.SetFlyOutput(surfaces_.empty() ? nullptr : surfaces_.front()->On);
}

void FlySurfaces::DestroyAll() {
  while (!surfaces_.empty()) Destroy(surfaces_.back().get());
}

void FlySurfaces::LeaveOutput(const Output& o) {
  for (std::size_t i = surfaces_.size(); i-- > 0;)
    if (surfaces_[i]->On == &o) Destroy(surfaces_[i].get());
}

void FlySurfaces::Leave() {
  wantShown_ = false;
  coveredBy_.reset();
  Flush();
}

std::optional<FlyPixel> FlySurfaces::FlyPoint(wl_surface* surface, double x, double y) const {
  const double scale = outputs_.Scale();
  for (const auto& s : surfaces_)
    if (s->Wl == surface)
      // Its surfaces on other outputs show the same square from another corner.
      return FlyPixel{static_cast<int>(std::lround((s->On->X + s->State.MarginLeft + x) * scale)) - left_,
                      static_cast<int>(std::lround((s->On->Y + s->State.MarginTop + y) * scale)) - top_};
  return std::nullopt;
}

Monitor FlySurfaces::FlyMonitor() const {
  return MonitorAt(outputs_.Monitors(), left_ + width_ / 2, top_ + height_ / 2);
}

// ---------------------------------------------------------------------------
// Full-screen windows: what the compositor's drawing tells

std::optional<Rect> FlySurfaces::WatchFullScreen() {
  watchCover_ = true;
  return coveredBy_;
}

void FlySurfaces::OnFrameDone(void* data, wl_callback* callback, std::uint32_t) {
  auto* fly = static_cast<FlySurfaces*>(data);
  wl_callback_destroy(callback);
  if (callback == fly->frameCallback_) fly->frameCallback_ = nullptr;
  if (fly->coveredBy_) {
    fly->coveredBy_.reset();
    if (std::exchange(fly->undrawnTold_, false))
      fly->heard_.ScreenUnseen(Unseen::NotDrawn, false);
    else
      fly->heard_.FullScreenWindow(std::nullopt);
  }
}

// In the overlay layer, above full-screen windows, only a lock screen or
// outputs switched off keep the fly from being drawn.
bool FlySurfaces::WatchesUndrawn() const { return !watchCover_ && FlyLayer() == ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY; }

std::optional<std::int64_t> FlySurfaces::CoverWake() const {
  if (!(watchCover_ || WatchesUndrawn()) || !frameCallback_ || coveredBy_) return std::nullopt;
  return frameAskedAt_ + kCoveredAfterNs;
}

// A commit that was not drawn for a second: the fly is covered. Its output
// is reported as the full-screen window's place; in the overlay layer it is
// told as the fly not drawn. The callback, when it comes, says the cover
// went.
void FlySurfaces::WatchCover(std::int64_t now) {
  const bool overlay = WatchesUndrawn();
  if (!(watchCover_ || overlay) || !heard_.Fly() || coveredBy_ || !frameCallback_ ||
      now - frameAskedAt_ < kCoveredAfterNs)
    return;
  coveredBy_ = FlyMonitor().Bounds;
  undrawnTold_ = overlay;
  if (overlay)
    heard_.ScreenUnseen(Unseen::NotDrawn, true);
  else
    heard_.FullScreenWindow(coveredBy_);
}

}  // namespace wingabout::wayland
