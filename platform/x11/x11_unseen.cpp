#include "platform/x11/x11_unseen.h"
#include "platform/posix/process.h"
#include "platform/x11/x11_monitors.h"

#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/extensions/shape.h>

#include <algorithm>

namespace wingabout::x11 {
namespace {

constexpr std::int64_t kDpmsLookNs = 1'000'000'000;

unsigned Bit(Unseen cause) { return 1u << static_cast<unsigned>(cause); }

// NOTE: a compositor's overlay window (picom's, mutter's) is an
// override-redirect window over the whole screen, mapped for as long as it
// runs; it takes no input (its input shape is empty), where a locker takes
// every key and click.
bool TakesInput(Display* display, Window window) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(display, window, ShapeInput, &count, &ordering);
  if (rects) XFree(rects);
  return count > 0;
}

}  // namespace

void UnseenWatch::Start(FlyEvents& fly) {
  fly_ = &fly;
  bus_.Start([this](Unseen cause, bool holds) {
    if (cause == Unseen::ScreenSaver) busSaver_ = holds;
    if (cause == Unseen::Locked) busLocked_ = holds;
    if (cause == Unseen::SessionInactive) Tell(cause, holds);
    UpdateCovered();
  });
  if (!connection_.Usable()) return;
  Display* d = connection_.display();
  const Window root = connection_.root();
  // The root's children come and go under SubstructureNotify, added to what
  // the connection selected there.
  XWindowAttributes rootAttrs;
  if (XGetWindowAttributes(d, root, &rootAttrs))
    XSelectInput(d, root, rootAttrs.your_event_mask | SubstructureNotifyMask);
  int error = 0;
  if (XScreenSaverQueryExtension(d, &saverEvent_, &error)) {
    XScreenSaverSelectInput(d, root, ScreenSaverNotifyMask);
    if (XScreenSaverInfo* info = XScreenSaverAllocInfo()) {
      if (XScreenSaverQueryInfo(d, root, info)) xSaver_ = info->state == ScreenSaverOn;
      XFree(info);
    }
  } else {
    saverEvent_ = -1;
  }
  int dpmsEvent = 0, dpmsError = 0;
  dpms_ = DPMSQueryExtension(d, &dpmsEvent, &dpmsError) && DPMSCapable(d);
  Window parent = 0, rootReturn = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, root, &rootReturn, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) Track(children[i]);
    if (children) XFree(children);
  }
  LookAtDpms();
  UpdateCovered();
}

// A mapped override-redirect window of someone else's that takes input and
// is as big as a monitor at least is kept, with its place.
void UnseenWatch::Track(Window window) {
  Display* d = connection_.display();
  XWindowAttributes attrs;
  Forget(window);
  if (!XGetWindowAttributes(d, window, &attrs) || !attrs.override_redirect || attrs.map_state != IsViewable ||
      attrs.c_class != InputOutput)
    return;
  const Rect place{attrs.x, attrs.y, attrs.x + attrs.width, attrs.y + attrs.height};
  const std::vector<Monitor>& monitors = screens_.Monitors();
  if (std::none_of(monitors.begin(), monitors.end(), [&](const Monitor& m) { return CoversEveryMonitor({m}, {place}); }))
    return;
  if (!TakesInput(d, window)) return;
  overrides_.emplace_back(window, place);
}

void UnseenWatch::Forget(Window window) {
  overrides_.erase(std::remove_if(overrides_.begin(), overrides_.end(), [&](const auto& o) { return o.first == window; }),
                   overrides_.end());
}

bool UnseenWatch::HandleEvent(const XEvent& event) {
  if (!fly_) return false;
  if (saverEvent_ >= 0 && event.type == saverEvent_ + ScreenSaverNotify) {
    const auto& notify = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
    xSaver_ = notify.state != ScreenSaverOff;
    UpdateCovered();
    return true;
  }
  // What SubstructureNotify brings of the root's children; the root's own
  // changes (and events of a child that selected them itself) go on.
  const Window root = connection_.root();
  switch (event.type) {
    case MapNotify:
      if (event.xmap.event != root) return false;
      if (event.xmap.override_redirect) {
        Track(event.xmap.window);
        UpdateCovered();
      }
      return true;
    case ConfigureNotify:
      if (event.xconfigure.event != root || event.xconfigure.window == root) return false;
      if (event.xconfigure.override_redirect) {
        Track(event.xconfigure.window);
        UpdateCovered();
      }
      return true;
    case UnmapNotify:
      if (event.xunmap.event != root) return false;
      Forget(event.xunmap.window);
      UpdateCovered();
      return true;
    case DestroyNotify:
      if (event.xdestroywindow.event != root) return false;
      Forget(event.xdestroywindow.window);
      UpdateCovered();
      return true;
    case ReparentNotify:
      if (event.xreparent.event != root) return false;
      if (event.xreparent.parent != root) Forget(event.xreparent.window);
      UpdateCovered();
      return true;
    case CreateNotify:
      return event.xcreatewindow.parent == root;
    case CirculateNotify:
      return event.xcirculate.event == root;
    case GravityNotify:
      return event.xgravity.event == root;
    default:
      return false;
  }
}

// The causes the X side sees, merged with the bus's, each told on change.
void UnseenWatch::UpdateCovered() {
  std::vector<Rect> places;
  for (const auto& o : overrides_) places.push_back(o.second);
  covered_ = CoversEveryMonitor(screens_.Monitors(), places);
  Tell(Unseen::ScreenSaver, xSaver_ || busSaver_);
  Tell(Unseen::Locked, covered_ || busLocked_);
  Tell(Unseen::DisplayOff, dpmsOff_);
}

void UnseenWatch::Tell(Unseen cause, bool holds) {
  const unsigned bit = Bit(cause);
  if (((told_ & bit) != 0) == holds) return;
  told_ = holds ? told_ | bit : told_ & ~bit;
  if (fly_) fly_->ScreenUnseen(cause, holds);
}

std::optional<std::int64_t> UnseenWatch::NextLook() const {
  if (!dpms_ || !dpmsOff_) return std::nullopt;
  return nextDpmsLook_;
}

void UnseenWatch::LookIfDue(std::int64_t nowNs) {
  if (!dpms_ || !fly_ || nowNs < nextDpmsLook_) return;
  nextDpmsLook_ = nowNs + kDpmsLookNs;
  LookAtDpms();
  Tell(Unseen::DisplayOff, dpmsOff_);
}

void UnseenWatch::LookAtDpms() {
  if (!dpms_ || !connection_.Usable()) return;
  CARD16 level = DPMSModeOn;
  BOOL enabled = False;
  if (DPMSInfo(connection_.display(), &level, &enabled)) dpmsOff_ = enabled && level != DPMSModeOn;
}

}  // namespace wingabout::x11
