#include "platform/win32/win32_watch.h"

namespace wingabout {
namespace {

// The key RegistrySettings keeps the two values in.
constexpr const wchar_t* kWatchedPath = L"Software\\Wingabout";

}  // namespace

RegistryWatch::~RegistryWatch() { Stop(); }

void RegistryWatch::Stop() {
  key_.Close();
  if (event_) CloseHandle(event_);
  event_ = nullptr;
}

// Opens the key for notification only (creating it, as a first start does)
// and arms the first notification.
bool RegistryWatch::Start() {
  Stop();
  if (!key_.Create(kWatchedPath, KEY_NOTIFY)) return false;
  event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto-reset
  if (!event_) {
    Stop();
    return false;
  }
  return Rearm();
}

// Values set, replaced or deleted in the key itself; subkeys do not matter.
bool RegistryWatch::Rearm() {
  if (!key_ || !event_) return false;
  if (RegNotifyChangeKeyValue(key_.get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, event_, TRUE) == ERROR_SUCCESS)
    return true;
  Stop();
  return false;
}

}  // namespace wingabout
