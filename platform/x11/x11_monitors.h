// The desktop as the fly sees it: the screen's size, RandR 1.5's monitors
// with their share of the work area, and the scale from XSETTINGS, Xft.dpi
// or, under Xwayland, the compositor's outputs. Read once
// per change, never once per step: the server announces every change (a new
// mode, an output plugged or pulled, a monitor declared, the work area or
// the X resources rewritten).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/platform.h"

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_xsettings.h"

namespace wingabout::x11 {

class Screens {
 public:
  explicit Screens(X11Connection& connection) : connection_(connection) {}
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;

  // What a compositor does to X windows, for the X screen's size in pixels
  // (under Xwayland; 1 and 1 elsewhere): how much it grows them on their
  // way to its screen, and the scale its outputs ask for that it leaves to
  // X programs (mutter's outputs laid out in their own pixels).
  struct XwaylandScales {
    double Growth = 1.0;
    double Unapplied = 1.0;
  };
  using GrowthOf = std::function<XwaylandScales(int width, int height)>;

  // Reads the screen's size and the DPI and asks for RandR's events; once,
  // right after the connection opened. `growthOf`, where given, is asked
  // once what the compositor does to X windows.
  void Open(const GrowthOf& growthOf = {});
  // _NET_WORKAREA of the current desktop, or the whole screen.
  Rect WorkArea();
  // Every active monitor, never none.
  const std::vector<Monitor>& Monitors();
  // The DPI the fly's text is drawn at, where something sets one: XSETTINGS'
  // (Xft/DPI, at least 96 times Gdk/WindowScalingFactor), else Xft.dpi from
  // the X resources, else 96 times the scale the compositor's outputs leave
  // to X programs; kept up to date.
  std::optional<double> Dpi() const;
  // The fly's scale: what XSETTINGS (Xft/DPI, Gdk/WindowScalingFactor) or
  // else Xft.dpi ask for, less what the compositor already grows X windows
  // by (weston's Xwayland with a scaled output: Xft.dpi 192 there asks for
  // 200 %, which the compositor has given already). Where neither says, the
  // scale the compositor's outputs ask for and leave to X programs (GNOME
  // without its settings daemon).
  double Scale() const;

  // What an event told of the desktop.
  enum class Change { Nothing, Screens, Scale };
  // Takes RandR's events and the root's size and properties; which of the
  // fly's answers may have changed with the event.
  Change HandleEvent(XEvent& event);

 private:
  void WatchMonitors();
  void ReadXftDpi();
  void ReadXSettings();
  void Forget();

  X11Connection& connection_;
  int width_ = 0, height_ = 0;  // the screen's, in pixels
  std::optional<Rect> workArea_;
  std::optional<std::vector<Monitor>> monitors_;
  int randrEvent_ = -1;  // first RandR event code, -1 without RandR 1.5
  std::optional<double> xftDpi_;
  XwaylandScales xwayland_;
  // XSETTINGS: the selection's owner (its window carries the settings), and
  // what they say of the scale.
  Atom xsettingsSelection_ = 0, xsettingsProperty_ = 0, manager_ = 0;
  Window xsettingsOwner_ = 0;
  XSettingsScale xsettings_;
};

}  // namespace wingabout::x11
