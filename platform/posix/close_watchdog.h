// The session's end must not wait on the display server. SIGTERM reaches
// the fly through its loop, and a loop stuck inside Xlib or libwayland (a
// stopped X server, a compositor that accepts and never answers) would never
// hear it: the fly would neither save nor end until SIGKILL. A thread of its
// own wakes at the signal; when the loop has not taken the close up within a
// short grace and its thread has slept all along (inside the display
// library), it saves and ends the fly itself, never touching the display.
#pragma once

#include <functional>

namespace wingabout::posix {

// How long the loop has to take a termination signal up before the watchdog
// saves in its place (a loop that is only slow gets up to the backstop), and
// how long a close the loop took may then take.
inline constexpr int kCloseGraceMs = 400;
inline constexpr unsigned kCloseBackstopSeconds = 2;

// Starts the watchdog (once per process; a later call replaces `save`).
// `save` runs on the watchdog's thread, with the loop stuck: it must save
// through the settings store only. The process then ends with 0, its
// registry entry removed.
void StartCloseWatchdog(std::function<void()> save);

// A termination signal came. Async-signal-safe: the handlers call it.
void PokeCloseWatchdog();

// The loop (or an I/O error handler) takes the close at the session's end:
// true, and from then on the process ends at the latest a backstop later;
// false when the watchdog took it already, and the caller must not close too.
bool ClaimSessionClose();

// A step that waits on a display server that may never answer: when it has
// not ended within `seconds`, `message` goes to standard error and the
// process ends with `code`.
class ServerDeadline {
 public:
  ServerDeadline(unsigned seconds, const char* message, int code);
  ~ServerDeadline();
  ServerDeadline(const ServerDeadline&) = delete;
  ServerDeadline& operator=(const ServerDeadline&) = delete;
};

}  // namespace wingabout::posix
