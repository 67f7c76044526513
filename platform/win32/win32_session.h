// What Windows tells a window that asked about who can see the screen: the
// session locked and unlocked, its console or remote connection gone and
// back (fast user switching, remote desktop), and the display switched off
// or dimmed. Each is told to the fly as its cause; the fly decides.
#pragma once

#include "platform/events.h"
#include "platform/win32/win32_windows.h"

#include <optional>

namespace wingabout {

// What one message says, where it says anything: a cause and whether it now
// holds. Pure, for the unit tests.
struct SessionNews {
  Unseen Cause;
  bool Holds;
};
// WM_WTSSESSION_CHANGE's code.
std::optional<SessionNews> SessionChangeNews(WPARAM code);
// A display state's value (0 off, 1 on, 2 dimmed) as the display's news.
SessionNews DisplayStateNews(DWORD state);

class SessionWatch {
 public:
  // Registers `window` for the session's changes and the display's state.
  explicit SessionWatch(HWND window);
  // Unregisters both, while the window still exists.
  ~SessionWatch();
  SessionWatch(const SessionWatch&) = delete;
  SessionWatch& operator=(const SessionWatch&) = delete;

  // Takes WM_WTSSESSION_CHANGE and WM_POWERBROADCAST's setting changes and
  // tells `fly` what changed; true when the message was one of these.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, FlyEvents& fly);

 private:
  void TellDisplay(FlyEvents& fly);

  HWND window_;
  bool sessionRegistered_ = false;
  HPOWERNOTIFY console_ = nullptr, session_ = nullptr;
  // The console's display and this session's, each as last told: the
  // display is off while either is.
  bool consoleOff_ = false, sessionOff_ = false, told_ = false;
};

}  // namespace wingabout
