#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_fetch.h"
#include "platform/x11/x11_metrics.h"
#include "platform/x11/x11_screens.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <string>

namespace wingabout::x11 {

// The screen's size and the DPI as they are, and RandR's events from now on.
void Screens::Open(const GrowthOf& growthOf) {
  Display* d = connection_.display();
  width_ = DisplayWidth(d, connection_.screen());
  height_ = DisplayHeight(d, connection_.screen());
  if (growthOf) xwayland_ = growthOf(width_, height_);
  ReadXftDpi();
  const std::string selection = "_XSETTINGS_S" + std::to_string(connection_.screen());
  char* names[] = {const_cast<char*>(selection.c_str()), const_cast<char*>("_XSETTINGS_SETTINGS"),
                   const_cast<char*>("MANAGER")};
  Atom atoms[3] = {};
  if (XInternAtoms(d, names, 3, False, atoms)) {
    xsettingsSelection_ = atoms[0];
    xsettingsProperty_ = atoms[1];
    manager_ = atoms[2];
    ReadXSettings();
  }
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

// The settings daemon's XSETTINGS, off its selection owner's window, which
// is watched from now on for new settings and for its end.
void Screens::ReadXSettings() {
  Display* d = connection_.display();
  xsettings_ = {};
  xsettingsOwner_ = xsettingsSelection_ ? XGetSelectionOwner(d, xsettingsSelection_) : None;
  if (!xsettingsOwner_) return;
  // An owner that is gone by now leaves the settings unset.
  connection_.WatchErrors();
  XSelectInput(d, xsettingsOwner_, PropertyChangeMask | StructureNotifyMask);
  const FetchedProperty settings(d, xsettingsOwner_, xsettingsProperty_, xsettingsProperty_, 1L << 16);
  std::span<const std::uint8_t> bytes;
  if (const PropertyReply& reply = settings.Reply(); reply.Format == 8 && reply.Type == xsettingsProperty_ && reply.Data)
    bytes = {static_cast<const std::uint8_t*>(reply.Data), reply.Items};
  xsettings_ = ReadXSettingsScale(bytes);
  if (connection_.EndWatch() != 0) {
    xsettings_ = {};
    xsettingsOwner_ = None;
  }
}

std::optional<double> Screens::Dpi() const {
  std::optional<double> dpi = xsettings_.Dpi ? xsettings_.Dpi : xftDpi_;
  if (xsettings_.WindowScale) dpi = std::max(dpi.value_or(0.0), 96.0 * *xsettings_.WindowScale);
  if (!dpi && xwayland_.Unapplied > 1.0) dpi = 96.0 * xwayland_.Unapplied;
  return dpi;
}

double Screens::Scale() const {
  const std::optional<double> dpi = xsettings_.Dpi ? xsettings_.Dpi : xftDpi_;
  if (!dpi && !xsettings_.WindowScale) return std::max(1.0, xwayland_.Unapplied);
  const double asked = std::max(ScaleOfDpi(dpi), static_cast<double>(xsettings_.WindowScale.value_or(1)));
  return std::max(1.0, asked / xwayland_.Growth);
}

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
  if (xsettingsOwner_ && event.xany.window == xsettingsOwner_) {
    if ((event.type == PropertyNotify && event.xproperty.atom == xsettingsProperty_) || event.type == DestroyNotify) {
      ReadXSettings();
      return Change::Scale;
    }
    return Change::Nothing;
  }
  // A settings daemon that starts announces its selection on the root.
  if (event.type == ClientMessage && event.xclient.message_type == manager_ && manager_ &&
      static_cast<Atom>(event.xclient.data.l[1]) == xsettingsSelection_) {
    ReadXSettings();
    return Change::Scale;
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
