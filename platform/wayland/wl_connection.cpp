/*
 * Connects to the compositor and collects the globals it announces. Open registers the two
 * registry callbacks and makes one round trip, in which OnGlobal fills the members that Open then
 * checks. The callbacks stay registered with this object as their data, so globals that come or go
 * later still reach the hooks while events are dispatched. The destructor gives back whatever was
 * bound, also after an Open that failed halfway.
 */
#include "platform/wayland/wl_connection.h"

#include <fcntl.h>

#include <string_view>

#include <wayland-client.h>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wingabout::wayland {
namespace {

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
  return static_cast<T*>(BindGlobal(registry, name, interface, offered, wanted));
}

const xdg_wm_base_listener kWmBase = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

}  // namespace

void* BindGlobal(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
                 std::uint32_t wanted) {
  // Asking for more than the offered version is a protocol error, which ends the connection;
  // wanted 4 against offered 2 binds version 2.
  return wl_registry_bind(registry, name, interface, offered < wanted ? offered : wanted);
}

bool WaylandConnection::Open(Hooks hooks) {
  // Stored before the round trip below, because OnGlobal already calls the hooks during it, before
  // Open returns.
  hooks_ = std::move(hooks);
  display_ = wl_display_connect(nullptr);
  if (!display_) {
    why_ = "no Wayland compositor to connect to";
    return false;
  }
  fcntl(wl_display_get_fd(display_), F_SETFD, FD_CLOEXEC);
  registry_ = wl_display_get_registry(display_);
  // Static because libwayland keeps the pointer to the listener and not a copy, so it must outlive
  // the registry.
  static const wl_registry_listener listener = {&WaylandConnection::OnGlobal, &WaylandConnection::OnGlobalRemove};
  wl_registry_add_listener(registry_, &listener, this);
  wl_display_roundtrip(display_);
  if (!layerShell_) {
    why_ = "the compositor offers no layer shell (zwlr_layer_shell_v1)";
    return false;
  }
  if (!compositor_ || !shm_) {
    why_ = "the compositor offers no wl_compositor or wl_shm";
    return false;
  }
  return true;
}

// The globals go too: libwayland frees a proxy only when it is destroyed,
// disconnecting or not.
WaylandConnection::~WaylandConnection() {
  // Without a display nothing was bound. After a failed check in Open the display is set and only
  // some globals may be, hence the test on each.
  if (!display_) return;
  if (outputManager_) zxdg_output_manager_v1_destroy(outputManager_);
  if (fractionalManager_) wp_fractional_scale_manager_v1_destroy(fractionalManager_);
  if (viewporter_) wp_viewporter_destroy(viewporter_);
  if (wmBase_) xdg_wm_base_destroy(wmBase_);
  // NOTE: the layer shell has a destroy request from version 3 on only;
  // before, the proxy alone goes.
  if (layerShell_ && layerShellVersion_ >= 3)
    zwlr_layer_shell_v1_destroy(layerShell_);
  else if (layerShell_)
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell_));
  if (seat_) wl_seat_destroy(seat_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  // The destroy requests above are only queued; this tries to send them before the socket closes.
  // Disconnecting comes last, as the proxies need their display.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

void WaylandConnection::Roundtrip() {
  if (display_ && !lost_) wl_display_roundtrip(display_);
}

// A new region is empty, which means no input at all, whereas a null region would mean the whole
// surface. The compositor copies the region, so it can go at once; the change takes effect with
// the surface's next commit.
void WaylandConnection::TakeNoClicks(wl_surface* surface) const {
  wl_region* none = wl_compositor_create_region(compositor_);
  wl_surface_set_input_region(surface, none);
  wl_region_destroy(none);
}

void WaylandConnection::OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                                 std::uint32_t version) {
  auto* c = static_cast<WaylandConnection*>(data);
  const std::string_view i = interface;
  if (i == wl_compositor_interface.name) {
    c->compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (i == wl_shm_interface.name) {
    c->shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (i == wl_seat_interface.name && !c->seat_) {
    // Only one seat is held: while it is set, further seats match no branch and no hook hears of
    // them.
    c->seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 3);
    if (c->hooks_.SeatAdded) c->hooks_.SeatAdded();
  } else if (i == zwlr_layer_shell_v1_interface.name) {
    // The same lower-of-two that Bind uses, so this is the version really bound (offered 5 gives
    // 4); the destructor chooses its request by it.
    c->layerShellVersion_ = version < 4 ? version : 4;
    c->layerShell_ = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 4);
  } else if (i == xdg_wm_base_interface.name) {
    c->wmBase_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
    xdg_wm_base_add_listener(c->wmBase_, &kWmBase, c);
  } else if (i == wp_viewporter_interface.name) {
    c->viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (i == wp_fractional_scale_manager_v1_interface.name) {
    c->fractionalManager_ = Bind<wp_fractional_scale_manager_v1>(registry, name,
                                                                 &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (i == zxdg_output_manager_v1_interface.name) {
    c->outputManager_ = Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 2);
    if (c->hooks_.OutputManagerAdded) c->hooks_.OutputManagerAdded();
  } else if (i == wl_output_interface.name) {
    // Not bound here, as there can be several outputs: the hook gets the name and the offered
    // version it needs for binding one itself.
    if (c->hooks_.OutputAdded) c->hooks_.OutputAdded(name, version);
  }
}

void WaylandConnection::OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto* c = static_cast<WaylandConnection*>(data);
  if (c->hooks_.GlobalRemoved) c->hooks_.GlobalRemoved(name);
}

}  // namespace wingabout::wayland
