/*
 * Several independent sources each set a flag of their own, and those flags are merged into causes
 * that reach the fly only when they change. Start reads the first state and subscribes; after that
 * the bus callback, HandleEvent and the timed LookIfDue refresh their flags and end in
 * UpdateCovered, which merges them and hands each result to Tell. Until Start has set the queue,
 * HandleEvent and LookIfDue do nothing.
 */
#include "platform/x11/x11_unseen.h"
#include "platform/posix/process.h"
#include "platform/x11/x11_monitors.h"

#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/extensions/shape.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace wingabout::x11 {
namespace {

constexpr std::int64_t kLookNs = 1'000'000'000;

// The enum's value is the bit's place in told_: a cause of value 2 gives 1u << 2, which is 4.
unsigned Bit(Unseen cause) { return 1u << static_cast<unsigned>(cause); }

// NOTE: a compositor's overlay window (picom's, mutter's) is an
// override-redirect window over the whole screen, mapped for as long as it
// runs; it takes no input (its input shape is empty), where a locker takes
// every key and click.
bool TakesInput(Display* display, Window window) {
  // Stays 0 when the query fails, so a window that has just gone counts as taking no input.
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(display, window, ShapeInput, &count, &ordering);
  if (rects) XFree(rects);
  return count > 0;
}

}  // namespace

void UnseenWatch::Start(posix::FlyQueue& heard) {
  // Set before the bus starts: Tell records a cause even without a queue, and would then not send
  // it again.
  fly_ = &heard;
  bus_.Start([this](Unseen cause, bool holds) {
    if (cause == Unseen::ScreenSaver) busSaver_ = holds;
    if (cause == Unseen::Locked) busLocked_ = holds;
    // Only the bus reports this cause, so it needs no merging; the other two wait for the X side's
    // flags.
    if (cause == Unseen::SessionInactive) Tell(cause, holds);
    UpdateCovered();
  });
  if (!connection_.Usable()) return;
  Display* d = connection_.display();
  const Window root = connection_.root();
  int error = 0;
  if (XScreenSaverQueryExtension(d, &saverEvent_, &error)) {
    // Selected before the state is queried, so that a change between the two still arrives as an
    // event.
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
  LookForLockers();
  LookAtDpms();
  UpdateCovered();
}

// One round trip for the root's children, and one for each that is
// override-redirect (a few: menus, tooltips, a locker) or not seen before;
// managed windows and our own are remembered as no locker.
void UnseenWatch::LookForLockers() {
  Display* d = connection_.display();
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, connection_.root(), &rootReturn, &parent, &children, &count)) return;
  const std::vector<Window> stack(children, children + count);
  if (children) XFree(children);
  // Rebuilt from the present children, so the ids of destroyed windows drop out instead of piling
  // up.
  std::vector<Window> never;
  std::vector<std::pair<Window, Rect>> found;
  const std::vector<Monitor>& monitors = screens_.Monitors();
  for (const Window w : stack) {
    if (std::find(never_.begin(), never_.end(), w) != never_.end()) {
      never.push_back(w);
      continue;
    }
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, w, &attrs)) continue;
    if (!attrs.override_redirect || attrs.c_class != InputOutput || IsOurs(w)) {
      never.push_back(w);
      continue;
    }
    // Not put in `never`: a locker may create its window early and map it later, so each look asks
    // again.
    if (attrs.map_state != IsViewable) continue;
    const Rect place{attrs.x, attrs.y, attrs.x + attrs.width, attrs.y + attrs.height};
    // One monitor is enough here, since a locker may use a window for each; with two monitors,
    // UpdateCovered needs both covered before it reports a lock.
    if (std::none_of(monitors.begin(), monitors.end(), [&](const Monitor& m) { return CoversEveryMonitor({m}, {place}); }))
      continue;
    if (TakesInput(d, w)) found.emplace_back(w, place);
  }
  never_ = std::move(never);
  for (const auto& o : overrides_)
    if (std::none_of(found.begin(), found.end(), [&](const auto& f) { return f.first == o.first; }))
      XSelectInput(d, o.first, NoEventMask);
  for (const auto& f : found)
    if (std::none_of(overrides_.begin(), overrides_.end(), [&](const auto& o) { return o.first == f.first; }))
      XSelectInput(d, f.first, StructureNotifyMask);
  overrides_ = std::move(found);
}

// Our menus and other flies are override-redirect too.
bool UnseenWatch::IsOurs(Window window) {
  XClassHint cls{};
  if (!XGetClassHint(connection_.display(), window, &cls)) return false;
  const bool ours = cls.res_class && std::strcmp(cls.res_class, "Wingabout") == 0;
  if (cls.res_name) XFree(cls.res_name);
  if (cls.res_class) XFree(cls.res_class);
  return ours;
}

// Invalidates iterators into overrides_, so HandleEvent must not use the one it found after this
// call.
void UnseenWatch::Forget(Window window) {
  overrides_.erase(std::remove_if(overrides_.begin(), overrides_.end(), [&](const auto& o) { return o.first == window; }),
                   overrides_.end());
}

bool UnseenWatch::HandleEvent(const XEvent& event) {
  if (!fly_) return false;
  if (saverEvent_ >= 0 && event.type == saverEvent_ + ScreenSaverNotify) {
    const auto& notify = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
    // A notify can also say the saver cycles, which still hides the screen; the query in Start can
    // say disabled, which does not, hence its stricter test.
    xSaver_ = notify.state != ScreenSaverOff;
    UpdateCovered();
    return true;
  }
  // A locker's own windows, which we follow while they cover a monitor.
  const Window w = event.xany.window;
  const auto o = std::find_if(overrides_.begin(), overrides_.end(), [&](const auto& x) { return x.first == w; });
  if (o == overrides_.end()) return false;
  switch (event.type) {
    case UnmapNotify:
    case DestroyNotify:
      Forget(w);
      break;
    case ConfigureNotify: {
      const XConfigureEvent& c = event.xconfigure;
      o->second = Rect{c.x, c.y, c.x + c.width, c.y + c.height};
      break;
    }
    default:
      break;
  }
  UpdateCovered();
  return true;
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
  // With told_ at 4, a cause of bit 4 that still holds returns here; once it ends, told_ becomes 0
  // and the fly hears of it.
  if (((told_ & bit) != 0) == holds) return;
  told_ = holds ? told_ | bit : told_ & ~bit;
  if (fly_) fly_->ScreenUnseen(cause, holds);
}

std::optional<std::int64_t> UnseenWatch::NextLook() const {
  if (!dpms_ || !dpmsOff_) return std::nullopt;
  return nextLook_;
}

void UnseenWatch::LookIfDue(std::int64_t nowNs) {
  if (!fly_ || !connection_.Usable() || nowNs < nextLook_) return;
  // Counted from now and not from the missed time, so a long sleep is followed by one look, not a
  // burst.
  nextLook_ = nowNs + kLookNs;
  LookAtDpms();
  LookForLockers();
  UpdateCovered();
}

void UnseenWatch::LookAtDpms() {
  if (!dpms_ || !connection_.Usable()) return;
  CARD16 level = DPMSModeOn;
  BOOL enabled = False;
  // A failed query keeps the last answer; standby and suspend count as off too, but no level
  // counts while DPMS is disabled.
  if (DPMSInfo(connection_.display(), &level, &enabled)) dpmsOff_ = enabled && level != DPMSModeOn;
}

}  // namespace wingabout::x11
