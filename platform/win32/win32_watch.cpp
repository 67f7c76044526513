#include "platform/win32/win32_watch.h"

namespace wingabout {
namespace {

// The key RegistrySettings keeps the values in, and the key it lives in.
constexpr const wchar_t* kWatchedPath = L"Software\\Wingabout";
constexpr const wchar_t* kParentPath = L"Software";

}  // namespace

RegistryWatch::~RegistryWatch() { Stop(); }

void RegistryWatch::Stop() {
  key_.Close();
  parent_.Close();
  if (values_) CloseHandle(values_);
  if (keys_) CloseHandle(keys_);
  values_ = keys_ = nullptr;
}

// Opens the key for notification only (creating it, as a first start does)
// and its parent, and arms the first notifications. Auto-reset events: each
// wakes the loop once per notification.
bool RegistryWatch::Start() {
  Stop();
  values_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  keys_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!values_ || !keys_) {
    Stop();
    return false;
  }
  if (key_.Create(kWatchedPath, KEY_NOTIFY | KEY_QUERY_VALUE)) ArmValues();
  if (parent_.Open(kParentPath, KEY_NOTIFY)) ArmKeys();
  if (!key_ && !parent_) {
    Stop();
    return false;
  }
  return true;
}

DWORD RegistryWatch::Events(HANDLE (&events)[kMaxEvents]) const {
  DWORD count = 0;
  if (key_) events[count++] = values_;
  if (parent_) events[count++] = keys_;
  return count;
}

// Values set, replaced or deleted in the key itself; subkeys do not matter.
// A key that was deleted refuses: it is let go, and the parent's watch
// brings it back.
bool RegistryWatch::ArmValues() {
  if (RegNotifyChangeKeyValue(key_.get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, values_, TRUE) == ERROR_SUCCESS)
    return true;
  key_.Close();
  return false;
}

// Subkeys of Software created or deleted: ours among them.
bool RegistryWatch::ArmKeys() {
  if (RegNotifyChangeKeyValue(parent_.get(), FALSE, REG_NOTIFY_CHANGE_NAME, keys_, TRUE) == ERROR_SUCCESS)
    return true;
  parent_.Close();
  return false;
}

bool RegistryWatch::Reopen() {
  if (!key_.Open(kWatchedPath, KEY_NOTIFY | KEY_QUERY_VALUE)) return false;
  return ArmValues();
}

bool RegistryWatch::Fired(HANDLE event) {
  if (event == values_) {
    ArmValues();
    return true;
  }
  if (event != keys_) return false;
  ArmKeys();
  // NOTE: a watch armed on a key that was deleted afterwards may never fire
  // again; the key's handle tells whether it still stands.
  if (key_ && RegQueryInfoKeyW(key_.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr) == ERROR_SUCCESS)
    return false;
  key_.Close();
  // Back (written by another fly, a user or a tool): what it holds now may
  // have been written before the watch was armed again, so it is read.
  return Reopen();
}

}  // namespace wingabout
