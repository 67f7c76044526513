// What keeps everybody from seeing the screen, as a shell learns it: the
// plain facts that the shells report and the fly's rule reads.
#pragma once

namespace wingabout {

enum class Unseen : unsigned {
  ScreenSaver,      // the screen saver is on (the X server's own, or the desktop's)
  Locked,           // the session is locked (a locker over every monitor, the desktop's lock)
  DisplayOff,       // the display is off (DPMS, the system's power settings)
  SessionInactive,  // another session has the seat or the console (user switching, remote desktop)
  NotDrawn,         // the compositor draws none of the fly's surfaces (outputs off, a lock screen)
};

}  // namespace wingabout
