// What keeps everybody from seeing the X screen, as the server shows it: its
// screen saver (MIT-SCREEN-SAVER's notify), the display off (DPMS, where the
// server has it), a locker's override-redirect windows over every monitor
// (i3lock, xscreensaver, light-locker), and the desktop's lock on the session
// bus. Each is told to the fly as its cause when it begins and ends; the fly
// decides what follows.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/geometry.h"
#include "platform/events.h"
#include "platform/posix/fly_queue.h"
#include "platform/posix/session_bus.h"
#include "platform/x11/x11_connection.h"

namespace wingabout::x11 {

class Screens;

// Whether the windows cover every monitor whole: what a locker does, where a
// menu, a tooltip or a panel never does.
inline bool CoversEveryMonitor(const std::vector<Monitor>& monitors, const std::vector<Rect>& windows) {
  if (monitors.empty() || windows.empty()) return false;
  for (const Monitor& m : monitors) {
    bool covered = false;
    for (const Rect& w : windows)
      covered = covered || (w.Left <= m.Bounds.Left && w.Top <= m.Bounds.Top && w.Right >= m.Bounds.Right &&
                            w.Bottom >= m.Bounds.Bottom);
    if (!covered) return false;
  }
  return true;
}

class UnseenWatch {
 public:
  UnseenWatch(X11Connection& connection, Screens& screens) : connection_(connection), screens_(screens) {}
  UnseenWatch(const UnseenWatch&) = delete;
  UnseenWatch& operator=(const UnseenWatch&) = delete;

  // Asks the server for what it tells of its screen saver and the root's
  // children, looks at what holds now, and tells the fly of it through
  // `heard`; then joins the session bus if there is one.
  void Start(posix::FlyQueue& heard);
  // Takes the screen saver's notify and what happens to a locker's windows;
  // true when the event was the watch's alone.
  bool HandleEvent(const XEvent& event);
  // The session bus's descriptor (-1 without a bus), and what to do when it
  // is readable.
  int BusFd() const { return bus_.fd(); }
  void BusReadable() { bus_.Dispatch(); }
  // DPMS tells nothing by itself, and a locker's windows are looked for
  // without SubstructureNotify on the root (which would bring an event back
  // for every step of the fly's own window): both are looked at at most
  // once a second, in the wake-ups the loop has anyway. While the display is
  // off the loop wakes once a second for it; a locker's going is an event
  // of its own windows.
  std::optional<std::int64_t> NextLook() const;
  void LookIfDue(std::int64_t nowNs);

 private:
  void Tell(Unseen cause, bool holds);
  void LookForLockers();
  bool IsOurs(Window window);
  void Forget(Window window);
  void UpdateCovered();
  void LookAtDpms();

  X11Connection& connection_;
  Screens& screens_;
  posix::FlyQueue* fly_ = nullptr;
  int saverEvent_ = -1;  // MIT-SCREEN-SAVER's first event, -1 without it
  bool dpms_ = false;    // the server has DPMS and a display it switches
  std::int64_t nextLook_ = 0;
  // Mapped override-redirect windows of others that take input and cover a
  // monitor, with their places; followed by their StructureNotify.
  std::vector<std::pair<Window, Rect>> overrides_;
  std::vector<Window> never_;  // the root's children that are no locker (managed, or ours)
  // What each source says, so that one cause told by two (the X server's
  // saver and the desktop's) ends only when both have ended.
  bool xSaver_ = false, busSaver_ = false;
  bool covered_ = false, busLocked_ = false;
  bool dpmsOff_ = false;
  unsigned told_ = 0;  // the causes as the fly last heard them
  posix::SessionBus bus_;
};

}  // namespace wingabout::x11
