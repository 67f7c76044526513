// The Linux program: the fly natively on Wayland where the compositor lets
// it, else on X11 (an X server of its own or Xwayland). main() answers the
// arguments that need no display, then tries the shells in the table below.
#include "app/Wingabout.h"
#include "platform/posix/fly_registry.h"
#include "platform/wayland/wl_platform.h"
#include "platform/wayland/wl_xwayland_scale.h"
#include "platform/x11/x11_platform.h"
#include "wingabout_version.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/posix/close_watchdog.h"
#include "settings/settings.h"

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

// A server that accepts the connection and never answers would keep the
// start waiting for ever: past this, the fly gives up and says why.
constexpr unsigned kConnectSeconds = 8;
constexpr char kX11Silent[] = "wingabout: the X display does not answer (no reply in 8 s)\n";
constexpr char kWaylandSilent[] = "wingabout: the Wayland compositor does not answer (no reply in 8 s)\n";

static_assert(wingabout::posix::kMaxFliesPerDisplay == wingabout::MaxFlies);

// A fly that finds the display full at its start says so in the box Add
// shows, and starts nothing: the limit holds however flies are started.
template <class Shell>
int Run(Shell& platform) {
  if (!platform.Crowded()) return wingabout::Wingabout(platform);
  platform.Tell(wingabout::MessageKind::Plain, wingabout::ApplicationTitle(platform.ProgramPath()),
                wingabout::FormatMessage(wingabout::TooManyFliesMessage, std::to_string(wingabout::MaxFlies)));
  return 0;
}

bool HaveWaylandDisplay() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return wayland && *wayland;
}

// The fly on the compositor at $WAYLAND_DISPLAY, as a layer surface; nothing
// (and the reason in `why`) where it cannot run there.
std::optional<int> RunOnWayland(int argc, char** argv, std::string& why) {
  std::optional<wingabout::posix::ServerDeadline> connecting(std::in_place, kConnectSeconds, kWaylandSilent, 1);
  wingabout::wayland::WaylandPlatform platform(argc, argv);
  connecting.reset();
  if (!platform.Usable()) {
    why = platform.Why();
    return std::nullopt;
  }
  return Run(platform);
}

// The fly in an X window at $DISPLAY. Under Xwayland, a compositor that lays
// the X screen out in logical pixels scales X windows itself: the fly must
// not grow a second time.
std::optional<int> RunOnX11(int argc, char** argv, std::string& why) {
  wingabout::x11::Screens::GrowthOf growthOf;
  // One that lays it out in the outputs' own pixels leaves their scale to
  // the fly.
  if (HaveWaylandDisplay())
    growthOf = [](int width, int height) {
      const wingabout::wayland::XwaylandScaling s = wingabout::wayland::XwaylandScale(width, height);
      return wingabout::x11::Screens::XwaylandScales{s.Growth, s.Unapplied};
    };
  std::optional<wingabout::posix::ServerDeadline> connecting(std::in_place, kConnectSeconds, kX11Silent, 1);
  wingabout::x11::X11Platform platform(argc, argv, growthOf);
  connecting.reset();
  if (!platform.Connected()) {
    why = "cannot open the X display";
    return std::nullopt;
  }
  return Run(platform);
}

// The shells in the order they are tried: the first whose session this is
// and that can run in it runs the fly. WINGABOUT_BACKEND names one by hand.
struct Shell {
  std::string_view Name;                  // as WINGABOUT_BACKEND spells it
  bool (*OwnSession)();                   // tried unasked only in its own session
  std::optional<int> (*Run)(int argc, char** argv, std::string& why);
};
constexpr Shell kShells[] = {
    {"wayland", &HaveWaylandDisplay, &RunOnWayland},
    {"x11", [] { return true; }, &RunOnX11},
};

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
  const char* forced = std::getenv("WINGABOUT_BACKEND");
  const std::string_view chosen = forced ? forced : "";
  if (!chosen.empty() && std::none_of(std::begin(kShells), std::end(kShells),
                                      [chosen](const Shell& s) { return s.Name == chosen; })) {
    std::fprintf(stderr, "wingabout: WINGABOUT_BACKEND must be x11 or wayland\n");
    return 2;
  }
  std::string why;
  for (const Shell& shell : kShells) {
    if (chosen.empty() ? !shell.OwnSession() : shell.Name != chosen) continue;
    why.clear();
    if (const std::optional<int> rc = shell.Run(argc, argv, why)) return *rc;
    if (!chosen.empty()) break;
  }
  if (chosen == "wayland")
    std::fprintf(stderr, "wingabout: cannot run on Wayland: %s\n", why.c_str());
  else
    std::fprintf(stderr, "wingabout: %s\n", why.c_str());
  return 1;
}
