// The settings in the registry: HKEY_CURRENT_USER\Software\Wingabout, and the
// logon entry under ...\CurrentVersion\Run (with the Task Manager's switch
// for it under ...\Explorer\StartupApproved\Run).
#pragma once

#include "platform/win32/win32_windows.h"

#include "platform/platform.h"

namespace wingabout {

// Owns one open registry key and closes it once.
class RegKey {
 public:
  RegKey() = default;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey() { Close(); }

  // Opens (creating when missing) a key under HKEY_CURRENT_USER.
  bool Create(const wchar_t* path, REGSAM access);
  // Opens an existing key under HKEY_CURRENT_USER.
  bool Open(const wchar_t* path, REGSAM access);
  void Close();
  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  HKEY key_ = nullptr;
};

class RegistrySettings final : public SettingsStore {
 public:
  RegistrySettings() = default;
  ~RegistrySettings() override;
  RegistrySettings(const RegistrySettings&) = delete;
  RegistrySettings& operator=(const RegistrySettings&) = delete;

  bool OpenKey() override;
  bool ValueExists(std::string_view name) override;
  ReadResult ReadBool(std::string_view name) override;
  bool WriteBool(std::string_view name, bool value) override;
  void CloseKey() override;
  bool WriteLogonEntry(std::string_view programPath) override;
  void DeleteLogonEntry() override;
  // The Run value, and the Task Manager's switch beside it.
  LogonSwitch ReadLogonSwitch() override;
  // A mutex of the user's session that every fly opens by name; the system
  // hands it on when a holder dies.
  bool Lock() override;
  void Unlock() override;

 private:
  RegKey key_;
  HANDLE mutex_ = nullptr;
  bool locked_ = false;
  bool unreadable_ = false;  // the key exists but we may not read it
};

}  // namespace wingabout
