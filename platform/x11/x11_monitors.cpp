// The monitors on X11: RandR 1.5's monitor list, each with its share of the
// desktop's work area, read again whenever the server says a screen, a
// monitor or the work area changed.
#include "platform/x11/x11_platform.h"
#include "platform/x11/x11_screens.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

namespace wingabout::x11 {

// Asks for the events that announce a new mode, an output plugged or pulled,
// and a monitor declared or removed.
void X11Platform::WatchMonitors() {
  int error = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display(), &randrEvent_, &error) || !XRRQueryVersion(display(), &major, &minor) ||
      major < 1 || (major == 1 && minor < 5)) {
    randrEvent_ = -1;
    return;
  }
  XRRSelectInput(display(), root(), RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
}

// Every active monitor; read once per change, not once per step.
const std::vector<Monitor>& X11Platform::Monitors() {
  if (monitors_) return *monitors_;
  std::vector<Monitor> randr;
  if (randrEvent_ >= 0 && connection_.Usable()) {
    int count = 0;
    if (XRRMonitorInfo* info = XRRGetMonitors(display(), root(), True, &count)) {
      for (int i = 0; i < count; ++i)
        randr.push_back({{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height},
                         {},
                         info[i].primary != 0});
      XRRFreeMonitors(info);
    }
  }
  monitors_ = CombineMonitors(randr, WorkArea(), screenW_, screenH_);
  return *monitors_;
}

// The monitor the fly's body stands on, for the menu and the message boxes;
// before the fly is first shown, the primary, where it is about to appear.
Monitor X11Platform::FlyMonitor() {
  const std::vector<Monitor> all = Monitors();
  if (!mapped_) return PrimaryMonitor(all);
  return MonitorAt(all, left_ + width_ / 2, top_ + height_ / 2);
}

// True when the event was RandR's; the cached monitors are then forgotten.
bool X11Platform::HandleRandrEvent(XEvent& event) {
  if (randrEvent_ < 0) return false;
  if (event.type != randrEvent_ + RRScreenChangeNotify && event.type != randrEvent_ + RRNotify) return false;
  XRRUpdateConfiguration(&event);
  screenW_ = DisplayWidth(display(), screen());
  screenH_ = DisplayHeight(display(), screen());
  ScreensChanged();
  return true;
}

// The desktop's size, monitors or work area changed: read them afresh and
// let the fly come back if it is now outside them all.
void X11Platform::ScreensChanged() {
  workArea_.reset();
  monitors_.reset();
  if (form_) form_->ScreensChanged();
}

}  // namespace wingabout::x11
