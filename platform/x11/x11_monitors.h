// The desktop as the fly sees it: the screen's size, RandR 1.5's monitors
// with their share of the work area, and the scale from Xft.dpi. Read once
// per change, never once per step: the server announces every change (a new
// mode, an output plugged or pulled, a monitor declared, the work area or
// the X resources rewritten).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/platform.h"

#include "platform/x11/x11_connection.h"

namespace wingabout::x11 {

class Screens {
 public:
  explicit Screens(X11Connection& connection) : connection_(connection) {}
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;

  // How much a compositor grows X windows on their way to its screen, for
  // the X screen's size in pixels (under Xwayland; 1 elsewhere).
  using GrowthOf = std::function<double(int width, int height)>;

  // Reads the screen's size and the DPI and asks for RandR's events; once,
  // right after the connection opened. `growthOf`, where given, is asked
  // once what the compositor does to X windows.
  void Open(const GrowthOf& growthOf = {});
  // _NET_WORKAREA of the current desktop, or the whole screen.
  Rect WorkArea();
  // Every active monitor, never none.
  const std::vector<Monitor>& Monitors();
  // Xft.dpi from the X resources, when they set it; kept up to date.
  std::optional<double> Dpi() const { return xftDpi_; }
  // The fly's scale: Xft.dpi's, less what the compositor already grows X
  // windows by (weston's Xwayland with a scaled output: Xft.dpi 192 there
  // asks for 200 %, which the compositor has given already).
  double Scale() const;

  // What an event told of the desktop.
  enum class Change { Nothing, Screens, Scale };
  // Takes RandR's events and the root's size and properties; which of the
  // fly's answers may have changed with the event.
  Change HandleEvent(XEvent& event);

 private:
  void WatchMonitors();
  void ReadXftDpi();
  void Forget();

  X11Connection& connection_;
  int width_ = 0, height_ = 0;  // the screen's, in pixels
  std::optional<Rect> workArea_;
  std::optional<std::vector<Monitor>> monitors_;
  int randrEvent_ = -1;  // first RandR event code, -1 without RandR 1.5
  std::optional<double> xftDpi_;
  double growth_ = 1.0;  // what the compositor already scales X windows by
};

}  // namespace wingabout::x11
