#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_fetch.h"
#include "platform/x11/x11_metrics.h"
#include "platform/x11/x11_screens.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace wingabout::x11 {

// The screen's size and the DPI as they are, and RandR's events from now on.
void Screens::Open(const GrowthOf& growthOf) {
  Display* d = connection_.display();
  width_ = DisplayWidth(d, connection_.screen());
  height_ = DisplayHeight(d, connection_.screen());
  if (growthOf) growth_ = growthOf(width_, height_);
  ReadXftDpi();
  WatchMonitors();
}

// Asks for the events that announce a new mode, an output plugged or pulled,
// and a monitor declared or removed.
void Screens::WatchMonitors() {
  Display* d = connection_.display();
  int error = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(d, &randrEvent_, &error) || !XRRQueryVersion(d, &major, &minor) || major < 1 ||
      (major == 1 && minor < 5)) {
    randrEvent_ = -1;
    return;
  }
  XRRSelectInput(d, connection_.root(), RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
}

// Xft.dpi from the X resources on the root (RESOURCE_MANAGER, a STRING of
// 8-bit items); no value when the property is absent or not of that form.
void Screens::ReadXftDpi() {
  // 1 MB (in 32-bit units), what the reader takes: far more than any database.
  const FetchedProperty resources(connection_.display(), connection_.root(), XA_RESOURCE_MANAGER, XA_STRING, 1L << 18);
  const std::optional<std::string> text = ReadText(resources.Reply(), XA_STRING);
  xftDpi_ = text ? XftDpiOf(*text) : std::nullopt;
}

double Screens::Scale() const { return std::max(1.0, ScaleOfDpi(xftDpi_) / growth_); }

// _NET_WORKAREA of the current desktop, or the whole screen. Cached until
// the root's properties or the screens change, so the monitor list is
// rebuilt without a round trip.
Rect Screens::WorkArea() {
  if (workArea_) return *workArea_;
  Rect area{0, 0, width_, height_};
  if (connection_.Usable()) {
    Display* d = connection_.display();
    const Atoms& atoms = connection_.atoms();
    const FetchedProperty desktop(d, connection_.root(), atoms.NetCurrentDesktop, XA_CARDINAL, 1);
    const FetchedProperty areas(d, connection_.root(), atoms.NetWorkarea, XA_CARDINAL);
    // Without a (sound) current desktop, the first desktop's area.
    const std::uint32_t index = ReadCardinal(desktop.Reply(), XA_CARDINAL).value_or(0);
    if (const std::optional<Rect> a = ReadWorkArea(areas.Reply(), index, XA_CARDINAL, width_, height_)) area = *a;
  }
  workArea_ = area;
  return area;
}

// Every active monitor; read once per change, not once per step.
const std::vector<Monitor>& Screens::Monitors() {
  if (monitors_) return *monitors_;
  std::vector<Monitor> randr;
  if (randrEvent_ >= 0 && connection_.Usable()) {
    int count = 0;
    if (XRRMonitorInfo* info = XRRGetMonitors(connection_.display(), connection_.root(), True, &count)) {
      for (int i = 0; i < count; ++i)
        randr.push_back({{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height},
                         {},
                         info[i].primary != 0});
      XRRFreeMonitors(info);
    }
  }
  monitors_ = CombineMonitors(randr, WorkArea(), width_, height_);
  return *monitors_;
}

// The desktop's size, monitors or work area changed: they are read afresh
// at the next question.
void Screens::Forget() {
  workArea_.reset();
  monitors_.reset();
}

// RandR's events and the root's size and properties; what is cached of them
// is read afresh at the next question.
Screens::Change Screens::HandleEvent(XEvent& event) {
  Display* d = connection_.display();
  if (randrEvent_ >= 0 && (event.type == randrEvent_ + RRScreenChangeNotify || event.type == randrEvent_ + RRNotify)) {
    XRRUpdateConfiguration(&event);
    width_ = DisplayWidth(d, connection_.screen());
    height_ = DisplayHeight(d, connection_.screen());
    Forget();
    return Change::Screens;
  }
  if (event.xany.window != connection_.root()) return Change::Nothing;
  if (event.type == PropertyNotify) {
    const Atom a = event.xproperty.atom;
    if (a == XA_RESOURCE_MANAGER) {  // xrdb, a settings daemon: maybe a new scale
      ReadXftDpi();
      return Change::Scale;
    }
    if (a == connection_.atoms().NetWorkarea || a == connection_.atoms().NetCurrentDesktop) {
      Forget();
      return Change::Screens;
    }
  } else if (event.type == ConfigureNotify) {
    width_ = event.xconfigure.width;
    height_ = event.xconfigure.height;
    Forget();
    return Change::Screens;
  }
  return Change::Nothing;
}

}  // namespace wingabout::x11
