#include "platform/wayland/wl_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>

#include <utility>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "behaviour/region.h"
#include "platform/draw/outline.h"
#include "platform/posix/deadline.h"
#include "platform/posix/process.h"
#include "platform/wayland/wl_pure.h"
#include "platform/wayland/wl_text.h"

#include <wayland-client.h>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wingabout::wayland {
namespace {

// A commit whose frame callback has not come after this long was not drawn:
// something covers the whole fly.
constexpr std::int64_t kCoveredAfterNs = 1'000'000'000;
constexpr std::int64_t kFrameAskEveryNs = 250'000'000;
// linux/input-event-codes.h
constexpr std::uint32_t kBtnLeft = 0x110, kBtnRight = 0x111, kBtnMiddle = 0x112;

std::int64_t Now() { return posix::MonotonicNs(); }

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, offered < wanted ? offered : wanted));
}

// An anonymous shared-memory file of `bytes`, mapped; -1 on failure (errno set).
int SharedMemory(std::size_t bytes, void*& mapped) {
  const int fd = memfd_create("wingabout", MFD_CLOEXEC);
  if (fd < 0) return -1;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    const int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) {
    const int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

wl_buffer* BufferOf(wl_shm* shm, int fd, int width, int height) {
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, width * height * 4);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
  wl_shm_pool_destroy(pool);
  return buffer;
}

const xdg_wm_base_listener kWmBase = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

}  // namespace

// ---------------------------------------------------------------------------
// Set-up and tear-down

WaylandPlatform::WaylandPlatform(int argc, char** argv) {
  if (argc > 1) firstArgument_ = argv[1];
  signals_.Catch();
  display_ = wl_display_connect(nullptr);
  if (!display_) {
    why_ = "no Wayland compositor to connect to";
    return;
  }
  fcntl(wl_display_get_fd(display_), F_SETFD, FD_CLOEXEC);
  wlRegistry_ = wl_display_get_registry(display_);
  static const wl_registry_listener listener = {&WaylandPlatform::OnGlobal, &WaylandPlatform::OnGlobalRemove};
  wl_registry_add_listener(wlRegistry_, &listener, this);
  wl_display_roundtrip(display_);
  if (!layerShell_) {
    why_ = "the compositor offers no layer shell (zwlr_layer_shell_v1)";
    return;
  }
  if (!compositor_ || !shm_) {
    why_ = "the compositor offers no wl_compositor or wl_shm";
    return;
  }
  // The outputs' modes, scales and logical places, then what their panels
  // leave free.
  wl_display_roundtrip(display_);
  for (auto& o : outputs_) MakeProbe(*o);
  wl_display_roundtrip(display_);
  UpdateMonitors();
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const std::optional<std::string> flies = posix::WaylandRegistryFolder(name ? name : "", std::getenv("XDG_RUNTIME_DIR"));
  if (!flies || !registry_.Register(*flies, getpid()))
    std::fprintf(stderr, "wingabout: flies of this display cannot be counted (%s)\n",
                 flies ? flies->c_str() : "no private folder for them");
}

WaylandPlatform::~WaylandPlatform() {
  if (!display_) return;
  text_.reset();
  DestroyFly();
  FreeFrames();
  for (auto& o : outputs_) {
    if (o->ProbeLayer) zwlr_layer_surface_v1_destroy(o->ProbeLayer);
    if (o->Probe) wl_surface_destroy(o->Probe);
    if (o->Xdg) zxdg_output_v1_destroy(o->Xdg);
    if (o->Wl) wl_output_destroy(o->Wl);
  }
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

void WaylandPlatform::OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                               std::uint32_t version) {
  auto* p = static_cast<WaylandPlatform*>(data);
  const std::string_view i = interface;
  if (i == wl_compositor_interface.name) {
    p->compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (i == wl_shm_interface.name) {
    p->shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (i == wl_seat_interface.name && !p->seat_) {
    p->seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 3);
    p->BindSeat();
  } else if (i == zwlr_layer_shell_v1_interface.name) {
    p->layerShellVersion_ = version < 4 ? version : 4;
    p->layerShell_ = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 4);
  } else if (i == xdg_wm_base_interface.name) {
    p->wmBase_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
    xdg_wm_base_add_listener(p->wmBase_, &kWmBase, p);
  } else if (i == wp_viewporter_interface.name) {
    p->viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (i == wp_fractional_scale_manager_v1_interface.name) {
    p->fractionalManager_ = Bind<wp_fractional_scale_manager_v1>(registry, name,
                                                                 &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (i == zxdg_output_manager_v1_interface.name) {
    p->outputManager_ = Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 2);
    for (auto& o : p->outputs_) p->WatchOutput(*o);
  } else if (i == wl_output_interface.name) {
    p->AddOutput(name, version);
  }
}

// An output unplugged: the fly leaves it (the next flush puts it on another).
void WaylandPlatform::OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto* p = static_cast<WaylandPlatform*>(data);
  for (auto it = p->outputs_.begin(); it != p->outputs_.end(); ++it) {
    Output& o = **it;
    if (o.Name != name) continue;
    for (std::size_t i = p->windows_.size(); i-- > 0;)
      if (p->windows_[i]->On == &o) p->DestroyWindow(p->windows_[i].get());
    if (o.ProbeLayer) zwlr_layer_surface_v1_destroy(o.ProbeLayer);
    if (o.Probe) wl_surface_destroy(o.Probe);
    if (o.Xdg) zxdg_output_v1_destroy(o.Xdg);
    wl_output_destroy(o.Wl);
    p->outputs_.erase(it);
    p->OutputChanged();
    return;
  }
}

void WaylandPlatform::AddOutput(std::uint32_t name, std::uint32_t version) {
  auto o = std::make_unique<Output>();
  o->Owner = this;
  o->Name = name;
  o->Wl = Bind<wl_output>(wlRegistry_, name, &wl_output_interface, version, 2);
  static const wl_output_listener listener = {
      // geometry: the place, where no xdg-output says better
      [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
         const char*, const char*, std::int32_t) {
        auto* out = static_cast<Output*>(data);
        if (!out->HaveLogical) out->X = x, out->Y = y;
      },
      // mode
      [](void* data, wl_output*, std::uint32_t flags, std::int32_t w, std::int32_t h, std::int32_t) {
        auto* out = static_cast<Output*>(data);
        if (flags & WL_OUTPUT_MODE_CURRENT) out->ModeW = w, out->ModeH = h;
      },
      // done
      [](void* data, wl_output*) { static_cast<Output*>(data)->Owner->OutputChanged(); },
      // scale
      [](void* data, wl_output*, std::int32_t factor) { static_cast<Output*>(data)->Scale = factor > 0 ? factor : 1; },
      nullptr,
      nullptr,
  };
  wl_output_add_listener(o->Wl, &listener, o.get());
  Output& added = *o;
  outputs_.push_back(std::move(o));
  if (outputManager_) WatchOutput(added);
  if (form_) MakeProbe(added);
}

void WaylandPlatform::WatchOutput(Output& o) {
  if (o.Xdg) return;
  o.Xdg = zxdg_output_manager_v1_get_xdg_output(outputManager_, o.Wl);
  static const zxdg_output_v1_listener listener = {
      [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        auto* out = static_cast<Output*>(data);
        out->X = x, out->Y = y, out->HaveLogical = true;
      },
      [](void* data, zxdg_output_v1*, std::int32_t w, std::int32_t h) {
        auto* out = static_cast<Output*>(data);
        out->W = w, out->H = h, out->HaveLogical = true;
      },
      [](void* data, zxdg_output_v1*) { static_cast<Output*>(data)->Owner->OutputChanged(); },
      [](void*, zxdg_output_v1*, const char*) {},
      [](void*, zxdg_output_v1*, const char*) {},
  };
  zxdg_output_v1_add_listener(o.Xdg, &listener, &o);
}

// The work area: a surface stretched to all four edges, size 0, in the
// background layer, is configured to the size of what the output's panels
// leave free. It never gets a buffer, so it is never seen.
void WaylandPlatform::MakeProbe(Output& o) {
  if (o.Probe) return;
  o.Probe = wl_compositor_create_surface(compositor_);
  wl_region* none = wl_compositor_create_region(compositor_);
  wl_surface_set_input_region(o.Probe, none);
  wl_region_destroy(none);
  o.ProbeLayer = zwlr_layer_shell_v1_get_layer_surface(layerShell_, o.Probe, o.Wl, ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
                                                       "wingabout-workarea");
  static const zwlr_layer_surface_v1_listener listener = {&WaylandPlatform::OnProbeConfigure,
                                                          [](void*, zwlr_layer_surface_v1*) {}};
  zwlr_layer_surface_v1_add_listener(o.ProbeLayer, &listener, &o);
  zwlr_layer_surface_v1_set_anchor(o.ProbeLayer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                      ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                      ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_size(o.ProbeLayer, 0, 0);
  zwlr_layer_surface_v1_set_exclusive_zone(o.ProbeLayer, 0);
  wl_surface_commit(o.Probe);
}

void WaylandPlatform::OnProbeConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t w,
                                       std::uint32_t h) {
  auto* o = static_cast<Output*>(data);
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  if (o->FreeW == static_cast<int>(w) && o->FreeH == static_cast<int>(h)) return;
  o->FreeW = static_cast<int>(w);
  o->FreeH = static_cast<int>(h);
  o->Owner->OutputChanged();
}

// Something about the outputs changed: the monitors and the scale are
// worked out again and the fly hears of it, after the dispatch.
void WaylandPlatform::OutputChanged() {
  const std::vector<Monitor> before = monitors_;
  const double scaleBefore = scale_;
  UpdateMonitors();
  if (!form_) return;
  if (scale_ != scaleBefore) scaleChanged_ = true;
  if (monitors_ != before || scale_ != scaleBefore) screensChanged_ = true;
}

void WaylandPlatform::SetPreferredScale(double scale) {
  if (preferredScale_ == scale) return;
  preferredScale_ = scale;
  OutputChanged();
}

// The scale of the fly's output (the first before it has one): what
// fractional-scale prefers, else physical over logical width (a fractional
// output scale without that protocol), else the integer scale.
void WaylandPlatform::UpdateMonitors() {
  const auto factsOf = [](const Output& o) {
    OutputFacts f;
    if (o.HaveLogical) f.X = o.X, f.Y = o.Y, f.W = o.W, f.H = o.H;
    else f.X = o.X, f.Y = o.Y;
    f.ModeW = o.ModeW;
    f.ModeH = o.ModeH;
    f.Scale = o.Scale;
    f.FreeW = o.FreeW;
    f.FreeH = o.FreeH;
    return f;
  };
  const Output* on = !windows_.empty() ? windows_.front()->On : (outputs_.empty() ? nullptr : outputs_.front().get());
  scale_ = preferredScale_ && *preferredScale_ >= 0.5 && *preferredScale_ <= 8 ? *preferredScale_
           : on                                                               ? OutputScale(factsOf(*on))
                                                                              : 1.0;
  monitors_.clear();
  monitorOutputs_.clear();
  for (const auto& o : outputs_) {
    std::optional<Monitor> m = MonitorOf(factsOf(*o), scale_);
    if (!m) continue;
    m->Primary = monitors_.empty();
    monitors_.push_back(*m);
    monitorOutputs_.push_back(o.get());
  }
  if (monitors_.empty()) monitors_.push_back({{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true});
}

// A place in the core's pixels as a logical one the compositor puts on a
// whole screen pixel: at 150 % only every other logical pixel does, so the
// fly keeps to those and its frames stay crisp, one pixel per pixel.
int WaylandPlatform::Logical(int corePixels) const {
  const double step = WholePixelStep(scale_);
  return static_cast<int>(std::lround(corePixels / scale_ / step) * step);
}

WaylandPlatform::Output* WaylandPlatform::OutputAt(int x, int y) {
  if (outputs_.empty()) return nullptr;
  const Monitor m = MonitorAt(monitors_, x, y);
  for (std::size_t i = 0; i < monitorOutputs_.size(); ++i)
    if (monitors_[i] == m) return monitorOutputs_[i];
  return outputs_.front().get();
}

Monitor WaylandPlatform::FlyMonitor() { return MonitorAt(monitors_, left_ + width_ / 2, top_ + height_ / 2); }

// ---------------------------------------------------------------------------
// The seat

void WaylandPlatform::BindSeat() {
  static const wl_seat_listener listener = {
      [](void* data, wl_seat* seat, std::uint32_t caps) {
        auto* p = static_cast<WaylandPlatform*>(data);
        if ((caps & WL_SEAT_CAPABILITY_POINTER) && !p->pointer_) {
          p->pointer_ = wl_seat_get_pointer(seat);
          wl_pointer_add_listener(p->pointer_, &kPointer, p);
        }
        if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !p->keyboard_) {
          p->keyboard_ = wl_seat_get_keyboard(seat);
          wl_keyboard_add_listener(p->keyboard_, &kKeyboard, p);
        }
      },
      [](void*, wl_seat*, const char*) {},
  };
  wl_seat_add_listener(seat_, &listener, this);
}

const wl_pointer_listener WaylandPlatform::kPointer = {
    // enter
    [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
      auto* p = static_cast<WaylandPlatform*>(data);
      p->pointerOn_ = surface;
      p->Pointer(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    // leave
    [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
      auto* p = static_cast<WaylandPlatform*>(data);
      if (p->modal_ && surface == p->modal_->Surface()) p->modal_->PointerLeft();
      p->pointerOn_ = nullptr;
    },
    // motion
    [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
      auto* p = static_cast<WaylandPlatform*>(data);
      p->Pointer(p->pointerOn_, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    // button
    [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time, std::uint32_t button, std::uint32_t state) {
      static_cast<WaylandPlatform*>(data)->PointerButton(serial, time, button,
                                                         state == WL_POINTER_BUTTON_STATE_PRESSED);
    },
    // axis
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

const wl_keyboard_listener WaylandPlatform::kKeyboard = {
    // keymap: the menu reads keys by their codes, which no layout moves
    [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
    [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    // key
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
      auto* p = static_cast<WaylandPlatform*>(data);
      if (p->modal_) p->modal_->Key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    },
    [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    nullptr,
};

// A point on one of the fly's surfaces in the fly's own pixels: its
// surfaces on other outputs show the same square from another corner.
int WaylandPlatform::CoreX(const FlyWindow& w, double x) const {
  return static_cast<int>(std::lround((w.On->X + w.MarginLeft + x) * scale_)) - left_;
}
int WaylandPlatform::CoreY(const FlyWindow& w, double y) const {
  return static_cast<int>(std::lround((w.On->Y + w.MarginTop + y) * scale_)) - top_;
}

// The pointer over one of our surfaces: the fly hears it in its own pixels.
void WaylandPlatform::Pointer(wl_surface* surface, double x, double y) {
  pointerX_ = x;
  pointerY_ = y;
  if (!surface) return;
  if (modal_ && surface == modal_->Surface()) {
    modal_->PointerMoved(x, y);
  } else if (FlyWindow* w = WindowOf(surface); w && form_) {
    const int fx = CoreX(*w, x), fy = CoreY(*w, y);
    pending_.push_back([this, fx, fy] { form_->MouseMoved(0, fx, fy); });
  }
}

void WaylandPlatform::PointerButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button, bool pressed) {
  if (pressed) buttonSerial_ = serial;
  if (modal_) {
    // A menu or box is open: it owns the user's clicks.
    if (pointerOn_ && pointerOn_ == modal_->Surface()) modal_->Button(button, pressed, serial);
    return;
  }
  FlyWindow* on = pointerOn_ ? WindowOf(pointerOn_) : nullptr;
  if (!on || !form_) return;
  const int x = CoreX(*on, pointerX_), y = CoreY(*on, pointerY_);
  const TMouseButton which = button == kBtnLeft    ? TMouseButton::mbLeft
                             : button == kBtnRight ? TMouseButton::mbRight
                                                   : TMouseButton::mbMiddle;
  if (button != kBtnLeft && button != kBtnRight && button != kBtnMiddle) return;
  if (!pressed) {
    pending_.push_back([this, which, x, y] { form_->MouseReleased(which, 0, x, y); });
    return;
  }
  if (button == kBtnLeft) {
    // The desktop's own double-click time, read at the first click.
    static const std::uint32_t doubleClickMs = static_cast<std::uint32_t>(posix::DesktopDoubleClickMs());
    if (lastLeftPress_ && time - *lastLeftPress_ <= doubleClickMs) {
      lastLeftPress_.reset();
      pending_.push_back([this] { form_->DoubleClicked(); });
      return;
    }
    lastLeftPress_ = time;
  }
  pending_.push_back([this, which, x, y] { form_->MousePressed(which, 0, x, y); });
  if (button == kBtnRight) pending_.push_back([this, x, y] { form_->ContextMenu(left_ + x, top_ + y); });
}

// ---------------------------------------------------------------------------
// The loop

int WaylandPlatform::Run(FlyEvents& form) {
  form_ = &form;
  bus_.Start([this](Unseen cause, bool holds) { pending_.push_back([=, this] { form_->ScreenUnseen(cause, holds); }); });
  form.Show();
  settingsWatch_.Start(settings_.SettingsPath());
  while (!terminated_) {
    if (closeRequested_) {
      closeRequested_ = false;
      form.Close(sessionEnding_ ? TCloseReason::crSession : TCloseReason::crUser);
      continue;
    }
    if (settingsChanged_) {
      settingsChanged_ = false;
      form.SettingsChanged();
    }
    if (scaleChanged_) {
      scaleChanged_ = false;
      form.DisplayScaleChanged();
    }
    if (screensChanged_) {
      screensChanged_ = false;
      form.ScreensChanged();
    }
    Pump(nullptr);
  }
  wantShown_ = false;
  coveredBy_.reset();
  Flush();
  if (display_) wl_display_flush(display_);
  form_ = nullptr;
  return 0;
}

// One round: send what is pending, sleep in poll() until the compositor, a
// signal, the settings or the timer wakes us, then handle all of it; what
// the fly must hear runs after the dispatch, never inside it (a handler may
// open a menu, which runs this loop again).
void WaylandPlatform::Pump(ModalSurface* modal) {
  ModalSurface* const outer = modal_;
  modal_ = modal;
  const auto lost = [this] {
    displayLost_ = true;
    closeRequested_ = true;
    sessionEnding_ = true;
  };
  if (!displayLost_) {
    Flush();
    while (wl_display_prepare_read(display_) != 0)
      if (wl_display_dispatch_pending(display_) < 0) break;
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) lost();
    pollfd fds[4] = {{wl_display_get_fd(display_), POLLIN, 0},
                     {signals_.fd(), POLLIN, 0},
                     {settingsWatch_.fd(), POLLIN, 0},
                     {bus_.fd(), POLLIN, 0}};
    std::optional<std::int64_t> wake = deadline_;
    if ((watchCover_ || FlyLayer() == ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY) && frameCallback_ && !coveredBy_) {
      const std::int64_t coverAt = frameAskedAt_ + kCoveredAfterNs;
      if (!wake || coverAt < *wake) wake = coverAt;
    }
    const int timeout = posix::PollTimeoutMs(wake, Now());
    const int ready = pending_.empty() ? poll(fds, 4, timeout) : poll(fds, 4, 0);
    if (ready > 0 && fds[0].revents) {
      if (wl_display_read_events(display_) < 0) lost();
    } else {
      wl_display_cancel_read(display_);
    }
    if (!displayLost_ && wl_display_dispatch_pending(display_) < 0) lost();
    if (ready > 0 && (fds[1].revents & POLLIN) && signals_.Drain()) {
      closeRequested_ = true;
      sessionEnding_ = true;
    }
    if (ready > 0 && (fds[2].revents & POLLIN) && settingsWatch_.Drain()) settingsChanged_ = true;
    if (ready > 0 && (fds[3].revents & POLLIN)) bus_.Dispatch();
  } else {
    terminated_ = terminated_ || !form_;
  }
  // A list of this round's own: a handler may open a menu, whose loop runs
  // this again while the list is being walked.
  std::vector<std::function<void()>> due;
  due.swap(pending_);
  for (auto& f : due) f();
  FireTimerIfDue();
  WatchCover(Now());
  modal_ = outer;
}

// Ticks on a fixed rhythm: the next deadline is set before the form runs, so
// a handler that restarts or stops the timer has the last word.
void WaylandPlatform::FireTimerIfDue() {
  if (!deadline_ || !form_) return;
  const std::int64_t now = Now();
  if (now < *deadline_) return;
  deadline_ = posix::NextDeadline(*deadline_, interval_, now);
  form_->TimerFired();
}

void WaylandPlatform::StartTimer(int intervalMs) {
  interval_ = static_cast<std::int64_t>(intervalMs > 0 ? intervalMs : 1) * 1'000'000;
  deadline_ = Now() + interval_;
}

// ---------------------------------------------------------------------------
// The fly's surface

// A layer surface takes per-pixel alpha as it is; what can stop it is shared
// memory for a frame's buffer, which a draw before this one could not have.
ShowOutcome WaylandPlatform::ShowFrame(int left, int top, const FramePicture& frame) {
  ShowOutcome outcome;
  if (uploadError_) outcome.WindowRefused = std::strerror(static_cast<int>(uploadError_));
  left_ = left;
  top_ = top;
  width_ = frame.Width;
  height_ = frame.Height;
  const int index = FrameIndex(frame);
  outcome.Shown = index >= 0;
  // A frame by its Id alone that has no buffer here: it comes again with
  // its pixels.
  outcome.NeedsPixels = index < 0 && frame.Id != 0 && frame.Pixels.empty();
  if (outcome.Shown) frame_ = index;
  return outcome;
}

// The frame's buffer, made at its first show: its pixels go into shared
// memory once, and every later show only attaches it.
int WaylandPlatform::FrameIndex(const FramePicture& update) {
  const std::uint64_t id = update.Id ? update.Id : draw::FrameKey(update.Pixels, update.Width, update.Height) | 1;
  for (std::size_t i = 0; i < frames_.size(); ++i)
    if (frames_[i].Id == id && frames_[i].Width == update.Width && frames_[i].Height == update.Height)
      return static_cast<int>(i);
  const std::size_t bytes = static_cast<std::size_t>(update.Width) * static_cast<std::size_t>(update.Height) * 4;
  if (update.Width <= 0 || update.Height <= 0 || update.Pixels.size() < bytes) return -1;
  void* mapped = nullptr;
  const int fd = SharedMemory(bytes, mapped);
  if (fd < 0) {
    uploadError_ = static_cast<std::uint32_t>(errno);
    return -1;
  }
  std::memcpy(mapped, update.Pixels.data(), bytes);
  Frame f;
  f.Id = id;
  f.Width = update.Width;
  f.Height = update.Height;
  f.Buffer = BufferOf(shm_, fd, f.Width, f.Height);
  munmap(mapped, bytes);
  close(fd);
  std::vector<std::uint8_t> mask;
  std::vector<draw::OutlineRect> rects;
  draw::BuildShapeMask(update.Pixels, f.Width, f.Height, mask);
  draw::OutlineRectangles(mask, f.Width, f.Height, rects);
  f.Body.reserve(rects.size());
  for (const draw::OutlineRect& r : rects) f.Body.push_back({r.X, r.Y, r.Width, r.Height});
  uploadError_ = 0;
  frames_.push_back(std::move(f));
  return static_cast<int>(frames_.size() - 1);
}

void WaylandPlatform::FreeFrames() {
  for (Frame& f : frames_) {
    if (f.Region) wl_region_destroy(f.Region);
    if (f.Buffer) wl_buffer_destroy(f.Buffer);
  }
  frames_.clear();
  frame_ = -1;
}

// The body as the input region, in the surface's logical pixels: clicks on
// every other pixel go to whatever lies below. Made once a frame and scale.
wl_region* WaylandPlatform::RegionOf(Frame& f) {
  if (f.Region && f.RegionScale == scale_) return f.Region;
  if (f.Region) wl_region_destroy(f.Region);
  f.Region = wl_compositor_create_region(compositor_);
  f.RegionScale = scale_;
  for (const auto& r : f.Body) {
    const int x0 = static_cast<int>(std::floor(r.X / scale_)), y0 = static_cast<int>(std::floor(r.Y / scale_));
    const int x1 = static_cast<int>(std::ceil((r.X + r.W) / scale_));
    const int y1 = static_cast<int>(std::ceil((r.Y + r.H) / scale_));
    wl_region_add(f.Region, x0, y0, x1 - x0, y1 - y0);
  }
  return f.Region;
}

// Where the fly lives: above ordinary windows with OnTop, beneath them
// without. A fly that is to stay in front of full-screen windows too
// (OnTop, with no watch for them) goes in the overlay layer above those.
std::uint32_t WaylandPlatform::FlyLayer() const {
  if (!topmost_) return ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM;
  return watchCover_ ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
}

// A surface of the fly on one output, placed and sized; shown once the
// compositor has configured it.
void WaylandPlatform::CreateFly(Output& on) {
  auto made = std::make_unique<FlyWindow>();
  FlyWindow& w = *made;
  w.Owner = this;
  w.On = &on;
  w.InLayer = FlyLayer();
  w.Surface = wl_compositor_create_surface(compositor_);
  if (viewporter_) w.Viewport = wp_viewporter_get_viewport(viewporter_, w.Surface);
  if (fractionalManager_) {
    w.Fractional = wp_fractional_scale_manager_v1_get_fractional_scale(fractionalManager_, w.Surface);
    static const wp_fractional_scale_v1_listener listener = {
        [](void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
          auto* window = static_cast<FlyWindow*>(data);
          WaylandPlatform& p = *window->Owner;
          // The surface on the fly's own output speaks for its scale.
          if (!p.windows_.empty() && p.windows_.front().get() == window) p.SetPreferredScale(scale / 120.0);
        }};
    wp_fractional_scale_v1_add_listener(w.Fractional, &listener, &w);
  }
  // Nothing of a half-made fly takes clicks.
  wl_region* none = wl_compositor_create_region(compositor_);
  wl_surface_set_input_region(w.Surface, none);
  wl_region_destroy(none);
  w.Layer = zwlr_layer_shell_v1_get_layer_surface(
      layerShell_, w.Surface, on.Wl, w.InLayer, "wingabout");
  static const zwlr_layer_surface_v1_listener listener = {&WaylandPlatform::OnFlyConfigure,
                                                          &WaylandPlatform::OnFlyClosed};
  zwlr_layer_surface_v1_add_listener(w.Layer, &listener, &w);
  zwlr_layer_surface_v1_set_anchor(w.Layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
  zwlr_layer_surface_v1_set_keyboard_interactivity(w.Layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  const Frame& f = frames_[static_cast<std::size_t>(frame_)];
  w.W = std::max(1, static_cast<int>(std::lround(f.Width / scale_)));
  w.H = std::max(1, static_cast<int>(std::lround(f.Height / scale_)));
  zwlr_layer_surface_v1_set_size(w.Layer, static_cast<std::uint32_t>(w.W), static_cast<std::uint32_t>(w.H));
  if (w.Viewport) wp_viewport_set_destination(w.Viewport, w.W, w.H);
  w.MarginLeft = Logical(left_) - on.X;
  w.MarginTop = Logical(top_) - on.Y;
  zwlr_layer_surface_v1_set_margin(w.Layer, w.MarginTop, 0, 0, w.MarginLeft);
  wl_surface_commit(w.Surface);
  windows_.push_back(std::move(made));
}

zwlr_layer_surface_v1* WaylandPlatform::AnchorAt(wl_surface* surface, int x, int y, int logicalSize) {
  Output* on = OutputAt(x, y);
  if (!on) return nullptr;
  wl_region* none = wl_compositor_create_region(compositor_);
  wl_surface_set_input_region(surface, none);
  wl_region_destroy(none);
  zwlr_layer_surface_v1* layer =
      zwlr_layer_shell_v1_get_layer_surface(layerShell_, surface, on->Wl, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "wingabout-menu");
  zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
  zwlr_layer_surface_v1_set_size(layer, static_cast<std::uint32_t>(logicalSize), static_cast<std::uint32_t>(logicalSize));
  zwlr_layer_surface_v1_set_margin(layer, Logical(y) - on->Y, 0, 0, Logical(x) - on->X);
  return layer;
}

void WaylandPlatform::OnFlyConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t,
                                     std::uint32_t) {
  auto* w = static_cast<FlyWindow*>(data);
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  if (!w->Configured) {
    w->Configured = true;
    w->Owner->Flush();
  }
}

// The compositor took a surface away (its output went): a new one is made
// at the next flush where the fly still is.
void WaylandPlatform::OnFlyClosed(void* data, zwlr_layer_surface_v1*) {
  auto* w = static_cast<FlyWindow*>(data);
  w->Owner->DestroyWindow(w);
}

void WaylandPlatform::DestroyWindow(FlyWindow* w) {
  if (!windows_.empty() && windows_.front().get() == w && frameCallback_) {
    wl_callback_destroy(frameCallback_);
    frameCallback_ = nullptr;
  }
  if (w->Fractional) wp_fractional_scale_v1_destroy(w->Fractional);
  if (w->Viewport) wp_viewport_destroy(w->Viewport);
  if (w->Layer) zwlr_layer_surface_v1_destroy(w->Layer);
  if (w->Surface) wl_surface_destroy(w->Surface);
  if (pointerOn_ == w->Surface) pointerOn_ = nullptr;
  std::erase_if(windows_, [w](const std::unique_ptr<FlyWindow>& kept) { return kept.get() == w; });
}

void WaylandPlatform::DestroyFly() {
  while (!windows_.empty()) DestroyWindow(windows_.back().get());
}

WaylandPlatform::FlyWindow* WaylandPlatform::WindowOf(wl_surface* surface) {
  for (auto& w : windows_)
    if (w->Surface == surface) return w.get();
  return nullptr;
}

// Brings the compositor's copies of the fly up to what the core wants: a
// surface on each output its square touches (the one of its middle first),
// each with one commit of whatever changed (place, layer, size, frame).
void WaylandPlatform::Flush() {
  if (displayLost_ || !display_) return;
  const bool show = wantShown_ && frame_ >= 0;
  if (!show) {
    // A covered fly keeps its surfaces: the frame callback says when the
    // cover goes.
    if (!coveredBy_) DestroyFly();
    return;
  }
  Frame& f = frames_[static_cast<std::size_t>(frame_)];
  Output* middle = OutputAt(left_ + f.Width / 2, top_ + f.Height / 2);
  if (!middle) return;
  const Rect square{left_, top_, left_ + f.Width, top_ + f.Height};
  std::vector<Output*>& wanted = wantedScratch_;  // kept: a step allocates nothing
  wanted.assign(1, middle);
  for (std::size_t i = 0; i < monitorOutputs_.size(); ++i) {
    const Rect& b = monitors_[i].Bounds;
    Output* o = monitorOutputs_[i];
    if (o != middle && square.Left < b.Right && b.Left < square.Right && square.Top < b.Bottom && b.Top < square.Bottom)
      wanted.push_back(o);
  }
  // Surfaces on outputs the fly left go, and all of them where the layer
  // cannot be changed in place.
  for (std::size_t i = windows_.size(); i-- > 0;) {
    FlyWindow* w = windows_[i].get();
    if (std::find(wanted.begin(), wanted.end(), w->On) == wanted.end() ||
        (w->InLayer != FlyLayer() && layerShellVersion_ < 2))
      DestroyWindow(w);
  }
  for (Output* o : wanted)
    if (std::none_of(windows_.begin(), windows_.end(), [o](const auto& w) { return w->On == o; })) CreateFly(*o);
  // The surface on the middle's output first: it asks for frame callbacks.
  auto main = std::find_if(windows_.begin(), windows_.end(), [middle](const auto& w) { return w->On == middle; });
  if (main != windows_.begin() && main != windows_.end()) {
    if (frameCallback_) {
      wl_callback_destroy(frameCallback_);
      frameCallback_ = nullptr;
    }
    std::iter_swap(windows_.begin(), main);
  }
  const int w = std::max(1, static_cast<int>(std::lround(f.Width / scale_)));
  const int h = std::max(1, static_cast<int>(std::lround(f.Height / scale_)));
  for (auto& window : windows_) {
    FlyWindow& fw = *window;
    if (!fw.Configured) continue;
    bool changed = false;
    if (w != fw.W || h != fw.H) {
      fw.W = w;
      fw.H = h;
      zwlr_layer_surface_v1_set_size(fw.Layer, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
      if (fw.Viewport) wp_viewport_set_destination(fw.Viewport, w, h);
      changed = true;
    }
    const int ml = Logical(left_) - fw.On->X;
    const int mt = Logical(top_) - fw.On->Y;
    if (ml != fw.MarginLeft || mt != fw.MarginTop) {
      fw.MarginLeft = ml;
      fw.MarginTop = mt;
      zwlr_layer_surface_v1_set_margin(fw.Layer, mt, 0, 0, ml);
      changed = true;
    }
    if (fw.InLayer != FlyLayer()) {
      fw.InLayer = FlyLayer();
      zwlr_layer_surface_v1_set_layer(fw.Layer, fw.InLayer);
      changed = true;
    }
    if (frame_ != fw.SentFrame) {
      fw.SentFrame = frame_;
      wl_surface_attach(fw.Surface, f.Buffer, 0, 0);
      wl_surface_damage_buffer(fw.Surface, 0, 0, f.Width, f.Height);
      wl_surface_set_input_region(fw.Surface, RegionOf(f));
      if (!fw.Viewport) wl_surface_set_buffer_scale(fw.Surface, static_cast<std::int32_t>(std::lround(scale_)));
      changed = true;
    }
    if (!changed) continue;
    // One frame callback at a time, and not one a step: enough to notice a
    // cover within a second or so without a wake-up for every step drawn.
    if (&fw == windows_.front().get() && !frameCallback_ && Now() - frameAskedAt_ >= kFrameAskEveryNs) {
      frameCallback_ = wl_surface_frame(fw.Surface);
      static const wl_callback_listener listener = {&WaylandPlatform::OnFrameDone};
      wl_callback_add_listener(frameCallback_, &listener, this);
      frameAskedAt_ = Now();
    }
    wl_surface_commit(fw.Surface);
  }
}

// ---------------------------------------------------------------------------
// Full-screen windows: what the compositor's drawing tells

std::optional<Rect> WaylandPlatform::WatchFullScreen() {
  watchCover_ = true;
  return coveredBy_;
}

void WaylandPlatform::OnFrameDone(void* data, wl_callback* callback, std::uint32_t) {
  auto* p = static_cast<WaylandPlatform*>(data);
  wl_callback_destroy(callback);
  if (callback == p->frameCallback_) p->frameCallback_ = nullptr;
  if (p->coveredBy_) {
    p->coveredBy_.reset();
    const bool undrawn = std::exchange(p->undrawnTold_, false);
    if (p->form_ && undrawn) p->pending_.push_back([p] { p->form_->ScreenUnseen(Unseen::NotDrawn, false); });
    if (p->form_ && !undrawn) p->pending_.push_back([p] { p->form_->FullScreenWindow(std::nullopt); });
  }
}

// A commit that was not drawn for a second: the fly is covered. Its output
// is reported as the full-screen window's place; in the overlay layer, above
// full-screen windows, only a lock screen or outputs switched off can do it,
// and that is told as the fly not drawn. The callback, when it comes, says
// the cover went.
void WaylandPlatform::WatchCover(std::int64_t now) {
  const bool overlay = !watchCover_ && FlyLayer() == ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
  if (!(watchCover_ || overlay) || !form_ || coveredBy_ || !frameCallback_ || now - frameAskedAt_ < kCoveredAfterNs)
    return;
  coveredBy_ = FlyMonitor().Bounds;
  undrawnTold_ = overlay;
  if (overlay)
    form_->ScreenUnseen(Unseen::NotDrawn, true);
  else
    form_->FullScreenWindow(coveredBy_);
}

// ---------------------------------------------------------------------------
// Pictures for the menu and the boxes

ShmPicture WaylandPlatform::NewPicture(int width, int height) {
  ShmPicture p;
  p.Width = width;
  p.Height = height;
  p.Bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  void* mapped = nullptr;
  const int fd = SharedMemory(p.Bytes, mapped);
  if (fd < 0) return p;
  p.Pixels = static_cast<std::uint32_t*>(mapped);
  p.Buffer = BufferOf(shm_, fd, width, height);
  close(fd);
  return p;
}

void WaylandPlatform::FreePicture(ShmPicture& picture) {
  if (picture.Buffer) wl_buffer_destroy(picture.Buffer);
  if (picture.Pixels) munmap(picture.Pixels, picture.Bytes);
  picture = {};
}

WaylandText* WaylandPlatform::Text() {
  if (!text_ && !textFailed_) {
    std::string error;
    text_ = WaylandText::Open(scale_, error);
    if (!text_) {
      textFailed_ = true;
      std::fprintf(stderr, "wingabout: no menu or message boxes: %s\n", error.c_str());
    }
  }
  return text_.get();
}

// ---------------------------------------------------------------------------
// Process, clock

std::string WaylandPlatform::ProgramPath() {
  if (programPath_.empty()) programPath_ = posix::OwnProgramPath();
  return programPath_;
}

bool WaylandPlatform::LaunchCopy(std::string_view argument) {
  return posix::SpawnWithArgument(ProgramPath(), std::string(argument), false);
}

bool WaylandPlatform::OpenAddress(std::string_view address) { return posix::OpenAddress(address); }

std::uint64_t WaylandPlatform::ClockTicks() { return posix::ClockSeed(); }

std::uint32_t WaylandPlatform::ProcessId() { return static_cast<std::uint32_t>(getpid()); }

}  // namespace wingabout::wayland
