// The connection to the compositor: the display, the registry and the
// globals the shell binds, and the answer to the compositor's pings. What
// comes and goes at run time (outputs, the seat) is handed on through Hooks
// to the part it concerns.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct wl_compositor;
struct wl_interface;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;

namespace wingabout::wayland {

class WaylandConnection {
 public:
  struct Hooks {
    std::function<void(std::uint32_t name, std::uint32_t version)> OutputAdded;
    std::function<void()> OutputManagerAdded;
    std::function<void()> SeatAdded;
    std::function<void(std::uint32_t name)> GlobalRemoved;
  };

  WaylandConnection() = default;
  // Flushes what is left and disconnects, after every other part has let go.
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  // Connects to $WAYLAND_DISPLAY and binds the globals. False (and Why()
  // says so) when there is no such compositor or it lacks the layer shell,
  // wl_compositor or wl_shm.
  bool Open(Hooks hooks);
  const std::string& Why() const { return why_; }
  bool Usable() const { return layerShell_ && compositor_ && shm_; }

  wl_display* display() const { return display_; }
  wl_registry* registry() const { return registry_; }
  wl_compositor* compositor() const { return compositor_; }
  wl_shm* shm() const { return shm_; }
  wl_seat* seat() const { return seat_; }
  zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
  std::uint32_t layerShellVersion() const { return layerShellVersion_; }
  xdg_wm_base* wmBase() const { return wmBase_; }
  wp_viewporter* viewporter() const { return viewporter_; }
  wp_fractional_scale_manager_v1* fractionalScale() const { return fractionalManager_; }
  zxdg_output_manager_v1* outputManager() const { return outputManager_; }

  // The compositor went away (a read or a flush failed): nothing more is sent.
  bool Lost() const { return lost_; }
  void MarkLost() { lost_ = true; }
  void Roundtrip();
  // No clicks on that surface reach us: they go to whatever lies below.
  void TakeNoClicks(wl_surface* surface) const;

 private:
  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);

  Hooks hooks_;
  std::string why_;
  bool lost_ = false;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  std::uint32_t layerShellVersion_ = 0;
  xdg_wm_base* wmBase_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_fractional_scale_manager_v1* fractionalManager_ = nullptr;
  zxdg_output_manager_v1* outputManager_ = nullptr;
};

// Binds a global at the lower of the version offered and the one wanted.
void* BindGlobal(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
                 std::uint32_t offered, std::uint32_t wanted);

}  // namespace wingabout::wayland
