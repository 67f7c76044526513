#include "platform/x11/x11_platform.h"
#include "platform/posix/process.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace wingabout::x11 {

// Catches the signals, connects and reads the desktop; the window comes in Run.
X11Platform::X11Platform(int argc, char** argv, const Screens::GrowthOf& growthOf) {
  if (argc > 1) firstArgument_ = argv[1];
  loop_.CatchSignals();
  if (!connection_.Open()) return;
  screens_.Open(growthOf);
  window_.UpdateCompositing();
  // Counted among this display's flies for as long as we run; without the
  // entry the fly runs all the same, with no limit to what Add starts.
  const std::optional<std::string> flies =
      posix::RegistryFolder(DisplayString(connection_.display()), std::getenv("XDG_RUNTIME_DIR"));
  const auto got = flies ? registry_.RegisterWithin(*flies, getpid(), posix::kMaxFliesPerDisplay)
                         : posix::FlyEntry::Outcome::Failed;
  crowded_ = got == posix::FlyEntry::Outcome::Full;
  if (got == posix::FlyEntry::Outcome::Failed)
    std::fprintf(stderr, "wingabout: flies of this display cannot be counted (%s)\n",
                 flies ? flies->c_str() : "no private folder for them");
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

// Asked of the system once, at the first use.
std::string X11Platform::ProgramPath() {
  if (programPath_.empty()) programPath_ = posix::OwnProgramPath();
  return programPath_;
}

// Another copy of this program, run from its own path, with the argument.
bool X11Platform::LaunchCopy(std::string_view argument) {
  return posix::SpawnWithArgument(ProgramPath(), std::string(argument), false);
}

bool X11Platform::OpenAddress(std::string_view address) { return posix::OpenAddress(address); }

std::uint64_t X11Platform::ClockTicks() { return posix::ClockSeed(); }

std::uint32_t X11Platform::ProcessId() { return static_cast<std::uint32_t>(getpid()); }

}  // namespace wingabout::x11
