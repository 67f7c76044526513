// The Linux program: the fly on an X11 display.
#include "app/Wingabout.h"
#include "platform/x11/x11_platform.h"
#include "wingabout_version.h"

#include <cstdio>
#include <string_view>

namespace {

// What `wingabout --help` prints: the one argument, and where the program keeps its files.
constexpr char kUsage[] =
    "Usage: wingabout [add]\n"
    "\n"
    "A fly that crawls over the X11 desktop. Right-click the fly for its menu;\n"
    "a double-click closes it. Each fly is its own process.\n"
    "\n"
    "  add         start one more fly, at a random place on the screen\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Files:\n"
    "  $XDG_CONFIG_HOME/wingabout/wingabout.conf  (~/.config/wingabout/wingabout.conf)\n"
    "      the settings OnTop, StartUp and HideInFullScreen, saved when a fly closes\n"
    "  $XDG_CONFIG_HOME/autostart/wingabout.desktop  (~/.config/autostart/wingabout.desktop)\n"
    "      the autostart entry that StartUp writes, so the fly starts at login\n";

}  // namespace

int main(int argc, char** argv) {
  // Both answers come before the display is opened, so they work anywhere.
  if (argc > 1 && std::string_view(argv[1]) == "--version") {
    std::printf("wingabout %s\n", WINGABOUT_VERSION);
    return 0;
  }
  if (argc > 1 && std::string_view(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  wingabout::x11::X11Platform platform(argc, argv);
  if (!platform.Connected()) {
    std::fprintf(stderr, "wingabout: cannot open the X display\n");
    return 1;
  }
  return wingabout::Wingabout(platform);
}
