// The Linux program: the fly on an X11 display.
#include "app/Wingabout.h"
#include "platform/wayland/wl_outputs.h"
#include "platform/wayland/wl_platform.h"
#include "platform/x11/x11_platform.h"
#include "wingabout_version.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/posix/fly_registry.h"

namespace {

// What `wingabout --help` prints: the one argument, and where the program keeps its files.
constexpr char kUsage[] =
    "Usage: wingabout [add]\n"
    "       wingabout --close-all\n"
    "\n"
    "A fly that crawls over the desktop. Right-click the fly for its menu;\n"
    "a double-click closes it. Each fly is its own process.\n"
    "\n"
    "  add         start one more fly, at a random place on the screen\n"
    "  --close-all close every fly of this user on this display (and Wayland\n"
    "              session), each saving its settings as at logout;\n"
    "              waits for them (10 s at most)\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Files:\n"
    "  $XDG_CONFIG_HOME/wingabout/wingabout.conf  (~/.config/wingabout/wingabout.conf)\n"
    "      the settings OnTop, StartUp and HideInFullScreen, saved when a fly closes\n"
    "  $XDG_CONFIG_HOME/autostart/wingabout.desktop  (~/.config/autostart/wingabout.desktop)\n"
    "      the autostart entry that StartUp writes, so the fly starts at login\n"
    "  $XDG_RUNTIME_DIR/wingabout/DISPLAY/  (/tmp/wingabout-UID/DISPLAY/)\n"
    "      one locked file per running fly; at most 64 flies run on a display\n"
    "\n"
    "Environment:\n"
    "  WINGABOUT_BACKEND=x11|wayland  the desktop to draw on. Unset: natively on\n"
    "      Wayland where the compositor offers the layer shell (KDE Plasma, sway\n"
    "      and the other wlroots desktops), else on X11 (GNOME on Wayland and\n"
    "      weston through Xwayland)\n";

// Closes the flies of this session without connecting to it: the
// registries of $DISPLAY and of $WAYLAND_DISPLAY say which processes they are.
int CloseAll() {
  int rc = 0, displays = 0;
  for (const bool wayland : {false, true}) {
    const char* display = std::getenv(wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
    if (!display || !*display) continue;
    ++displays;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> folder = wayland ? wingabout::posix::WaylandRegistryFolder(display, runtime)
                                                      : wingabout::posix::RegistryFolder(display, runtime);
    if (!folder) {
      std::fprintf(stderr, "wingabout: no private folder for the flies of %s\n", display);
      rc = 1;
      continue;
    }
    if (wingabout::posix::CloseAll(*folder, std::chrono::seconds(10), stdout, stderr) != 0) rc = 1;
  }
  if (displays == 0) {
    std::fprintf(stderr, "wingabout: neither DISPLAY nor WAYLAND_DISPLAY is set: no display to close the flies of\n");
    return 1;
  }
  return rc;
}

// Which shell runs the fly: WINGABOUT_BACKEND names one; else the native
// Wayland one where a compositor offers the layer shell, else X11.
enum class Backend { Any, X11, Wayland, Unknown };
Backend ChosenBackend() {
  const char* forced = std::getenv("WINGABOUT_BACKEND");
  if (!forced || !*forced) return Backend::Any;
  const std::string_view name = forced;
  return name == "x11" ? Backend::X11 : name == "wayland" ? Backend::Wayland : Backend::Unknown;
}

}  // namespace

int main(int argc, char** argv) {
  // These answers come before the display is opened, so they work anywhere.
  if (argc > 1 && std::string_view(argv[1]) == "--version") {
    std::printf("wingabout %s\n", WINGABOUT_VERSION);
    return 0;
  }
  if (argc > 1 && std::string_view(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 1 && std::string_view(argv[1]) == "--close-all") return CloseAll();
  const Backend backend = ChosenBackend();
  if (backend == Backend::Unknown) {
    std::fprintf(stderr, "wingabout: WINGABOUT_BACKEND must be x11 or wayland\n");
    return 2;
  }
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (backend == Backend::Wayland || (backend == Backend::Any && wayland && *wayland)) {
    wingabout::wayland::WaylandPlatform platform(argc, argv);
    if (platform.Usable()) return wingabout::Wingabout(platform);
    if (backend == Backend::Wayland) {
      std::fprintf(stderr, "wingabout: cannot run on Wayland: %s\n", platform.Why().c_str());
      return 1;
    }
  }
  // Under Xwayland, a compositor that lays the X screen out in logical
  // pixels scales X windows itself: the fly must not grow a second time.
  // One that lays it out in the outputs' own pixels leaves their scale to
  // the fly.
  wingabout::x11::Screens::GrowthOf growthOf;
  if (wayland && *wayland)
    growthOf = [](int width, int height) {
      const std::vector<wingabout::wayland::OutputFacts> outputs = wingabout::wayland::ReadOutputs();
      return wingabout::x11::Screens::XwaylandScales{wingabout::wayland::XwaylandGrowth(outputs, width, height),
                                                     wingabout::wayland::XwaylandUnappliedScale(outputs, width, height)};
    };
  wingabout::x11::X11Platform platform(argc, argv, growthOf);
  if (!platform.Connected()) {
    std::fprintf(stderr, "wingabout: cannot open the X display\n");
    return 1;
  }
  return wingabout::Wingabout(platform);
}
