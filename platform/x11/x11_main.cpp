// The Linux program: the fly on an X11 display.
#include "app/Wingabout.h"
#include "platform/x11/x11_platform.h"

#include <cstdio>

int main(int argc, char** argv) {
  wingabout::x11::X11Platform platform(argc, argv);
  if (!platform.Connected()) {
    std::fprintf(stderr, "wingabout: cannot open the X display\n");
    return 1;
  }
  return wingabout::Wingabout(platform);
}
