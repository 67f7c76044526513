#include "platform/wayland/wl_platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/wayland/wl_text.h"

namespace wingabout::wayland {

// Catches the signals, connects, and reads the outputs, their places and
// what their panels leave free; the fly's surfaces come at its first show.
WaylandPlatform::WaylandPlatform(int argc, char** argv) : ProcessShell(argc, argv) {
  loop_.CatchSignals();
  fly_.SurfaceGone = [this](wl_surface* surface) { seat_.SurfaceGone(surface); };
  outputs_.Leaving = [this](Output& o) { fly_.LeaveOutput(o); };
  WaylandConnection::Hooks hooks;
  hooks.OutputAdded = [this](std::uint32_t name, std::uint32_t version) { outputs_.Add(name, version); };
  hooks.OutputManagerAdded = [this] { outputs_.WatchAll(); };
  hooks.SeatAdded = [this] { seat_.Bind(); };
  hooks.GlobalRemoved = [this](std::uint32_t name) { outputs_.Remove(name); };
  if (!connection_.Open(std::move(hooks))) return;
  // The outputs' modes, scales and logical places, then what their panels
  // leave free.
  connection_.Roundtrip();
  outputs_.ProbeAll();
  connection_.Roundtrip();
  outputs_.Changed();
  const char* name = std::getenv("WAYLAND_DISPLAY");
  process_.Register(posix::WaylandRegistryFolder(name ? name : "", std::getenv("XDG_RUNTIME_DIR")));
}

// The fonts go first; the parts then in their reverse order (the seat
// before the fly's surfaces, which no longer tell it of theirs).
WaylandPlatform::~WaylandPlatform() {
  text_.reset();
  fly_.SurfaceGone = {};
}

WaylandText* WaylandPlatform::Text() {
  if (!text_ && !textFailed_) {
    std::string error;
    text_ = WaylandText::Open(outputs_.Scale(), error);
    if (!text_) {
      textFailed_ = true;
      std::fprintf(stderr, "wingabout: no menu or message boxes: %s\n", error.c_str());
    }
  }
  return text_.get();
}

}  // namespace wingabout::wayland
