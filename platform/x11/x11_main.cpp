// The Linux program: the fly on an X11 display.
#include "app/Wingabout.h"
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
    "A fly that crawls over the X11 desktop. Right-click the fly for its menu;\n"
    "a double-click closes it. Each fly is its own process.\n"
    "\n"
    "  add         start one more fly, at a random place on the screen\n"
    "  --close-all close every fly of this user on this display, each saving its\n"
    "              settings as at logout; waits for them (10 s at most)\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Files:\n"
    "  $XDG_CONFIG_HOME/wingabout/wingabout.conf  (~/.config/wingabout/wingabout.conf)\n"
    "      the settings OnTop, StartUp and HideInFullScreen, saved when a fly closes\n"
    "  $XDG_CONFIG_HOME/autostart/wingabout.desktop  (~/.config/autostart/wingabout.desktop)\n"
    "      the autostart entry that StartUp writes, so the fly starts at login\n"
    "  $XDG_RUNTIME_DIR/wingabout/DISPLAY/  (/tmp/wingabout-UID/DISPLAY/)\n"
    "      one locked file per running fly; at most 64 flies run on a display\n";

// Closes the flies of $DISPLAY without connecting to it: the registry says
// which processes they are.
int CloseAll() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr, "wingabout: DISPLAY is not set: no display to close the flies of\n");
    return 1;
  }
  const std::optional<std::string> folder = wingabout::posix::RegistryFolder(display, std::getenv("XDG_RUNTIME_DIR"));
  if (!folder) {
    std::fprintf(stderr, "wingabout: no private folder for the flies of %s\n", display);
    return 1;
  }
  return wingabout::posix::CloseAll(*folder, std::chrono::seconds(10), stdout, stderr);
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
  wingabout::x11::X11Platform platform(argc, argv);
  if (!platform.Connected()) {
    std::fprintf(stderr, "wingabout: cannot open the X display\n");
    return 1;
  }
  return wingabout::Wingabout(platform);
}
