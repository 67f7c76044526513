// Watches the settings key for values written by other flies, through
// RegNotifyChangeKeyValue and an event the message loop waits on.
#pragma once

#include "platform/win32/win32_windows.h"

#include "platform/win32/win32_settings.h"

namespace wingabout {

class RegistryWatch {
 public:
  RegistryWatch() = default;
  RegistryWatch(const RegistryWatch&) = delete;
  RegistryWatch& operator=(const RegistryWatch&) = delete;
  ~RegistryWatch();

  // Starts watching HKCU\Software\Wingabout. False when the key or the
  // notification cannot be had: the fly then only loses the following.
  bool Start();
  // The event to wait on; nullptr when not watching.
  HANDLE event() const { return event_; }
  // After the event fired: asks for the next change (a notification fires
  // once). False when that failed, and the watch has stopped.
  bool Rearm();

 private:
  void Stop();
  RegKey key_;
  HANDLE event_ = nullptr;
};

}  // namespace wingabout
