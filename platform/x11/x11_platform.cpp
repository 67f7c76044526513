#include "platform/x11/x11_platform.h"
#include "platform/posix/process.h"

#include <cstdlib>

namespace wingabout::x11 {

// Catches the signals, connects and reads the desktop; the window comes in Run.
X11Platform::X11Platform(int argc, char** argv, const Screens::GrowthOf& growthOf) : ProcessShell(argc, argv) {
  loop_.CatchSignals();
  if (!connection_.Open()) return;
  screens_.Open(growthOf);
  window_.UpdateCompositing();
  // Counted among this display's flies for as long as we run.
  process_.Register(posix::RegistryFolder(DisplayString(connection_.display()), std::getenv("XDG_RUNTIME_DIR")));
}

// Starts following the focused window; where a full-screen one stands now.
std::optional<Rect> X11Platform::WatchFullScreen() {
  if (!connection_.Usable()) return std::nullopt;
  return fullScreen_.Start();
}

void X11Platform::Tell(MessageKind kind, std::string_view title, std::string_view text) {
  if (kind == MessageKind::Log)
    posix::LogErrorLine(title, text);
  else
    messages_.Show(title, text, kind == MessageKind::ErrorReport);
}

}  // namespace wingabout::x11
