// Which kind of window the fly takes: managed only under mutter's Xwayland.
#include "platform/x11/x11_managed.h"

#include <gtest/gtest.h>

namespace wingabout::x11 {
namespace {

TEST(ChooseFlyWindowKind, ManagedOnlyUnderMuttersXwayland) {
  constexpr auto Managed = FlyWindowKind::Managed, Override = FlyWindowKind::OverrideRedirect;
  const struct {
    const char* what;
    SessionFacts facts;
    FlyWindowKind kind;
  } cases[] = {
      {"mutter alone", {true, true, "Mutter"}, Managed},
      {"GNOME Shell", {true, true, "GNOME Shell"}, Managed},
      {"weston's WM", {true, true, "Weston WM"}, Override},
      {"KWin through Xwayland", {true, true, "KWin"}, Override},
      {"no WM named", {true, true, ""}, Override},
      {"a name that only starts like mutter's", {true, true, "Mutter (Metacity)"}, Override},
      // A plain X11 desktop, even with mutter as its WM (GNOME on Xorg).
      {"GNOME on Xorg", {false, false, "GNOME Shell"}, Override},
      // A Wayland session's variables left in a shell that talks to another X server.
      {"WAYLAND_DISPLAY over an Xorg server", {true, false, "Mutter"}, Override},
      // Xwayland reached from outside its session (a nested or forwarded display).
      {"Xwayland without WAYLAND_DISPLAY", {false, true, "Mutter"}, Override},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseFlyWindowKind(c.facts), c.kind) << c.what;
}

}  // namespace
}  // namespace wingabout::x11
