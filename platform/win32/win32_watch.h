// Watches the settings key for values written by other flies, through
// RegNotifyChangeKeyValue and events the message loop waits on.
#pragma once

#include "platform/win32/win32_windows.h"

#include "platform/win32/win32_settings.h"

namespace wingabout {

class RegistryWatch {
 public:
  static constexpr DWORD kMaxEvents = 2;

  RegistryWatch() = default;
  RegistryWatch(const RegistryWatch&) = delete;
  RegistryWatch& operator=(const RegistryWatch&) = delete;
  ~RegistryWatch();

  // Starts watching HKCU\Software\Wingabout, and HKCU\Software for the key
  // going and coming back. False when nothing can be watched: the fly then
  // only loses the following.
  bool Start();
  // The events to wait on, into `events`; returns how many (0 when not
  // watching).
  DWORD Events(HANDLE (&events)[kMaxEvents]) const;
  // After `event` fired: asks for the next change (a notification fires
  // once) and answers whether the settings may have changed: a value was
  // written, or the key went or came back.
  bool Fired(HANDLE event);

 private:
  void Stop();
  bool ArmValues();
  bool ArmKeys();
  // Watches the key again if it is there (it is not created here: a user
  // who deleted it may mean it). True when it came back.
  bool Reopen();

  RegKey key_;         // Software\Wingabout, while it exists
  RegKey parent_;      // Software
  HANDLE values_ = nullptr;  // fires when a value of key_ changes
  HANDLE keys_ = nullptr;    // fires when a subkey of Software comes or goes
};

}  // namespace wingabout
