#include "platform/x11/x11_managed.h"

namespace wingabout::x11 {

// NOTE: GNOME's mutter (named "GNOME Shell" inside GNOME, "Mutter" alone)
// draws an Xwayland override-redirect window above every native window, a
// focused full-screen one and those OnTop off should keep it beneath
// included. A managed window it stacks among the native ones: a dock sinks
// beneath a full-screen window on its monitor, _NET_WM_STATE_BELOW lays it
// beneath ordinary windows, and its moves land where we ask. weston's WM
// frames a managed window, places it itself and ignores its moves, so the
// fly could not walk; there, as on every X11 desktop, it stays
// override-redirect (weston draws that one above native windows even with
// OnTop off).
FlyWindowKind ChooseFlyWindowKind(const SessionFacts& facts) {
  if (!facts.WaylandSession || !facts.XwaylandServer) return FlyWindowKind::OverrideRedirect;
  if (facts.WmName == "Mutter" || facts.WmName == "GNOME Shell") return FlyWindowKind::Managed;
  return FlyWindowKind::OverrideRedirect;
}

}  // namespace wingabout::x11
