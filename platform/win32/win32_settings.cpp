#include "platform/win32/win32_settings.h"

#include <cstring>
#include <string>

#include "platform/win32/win32_registry_value.h"
#include "platform/win32/win32_text.h"
#include "settings/settings.h"

namespace wingabout {
static_assert(RegSz == REG_SZ && RegExpandSz == REG_EXPAND_SZ && RegDword == REG_DWORD && RegMultiSz == REG_MULTI_SZ);

namespace {

constexpr const wchar_t* kSettingsPath = L"Software\\Wingabout";
constexpr const wchar_t* kRunPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace

// Opens or creates the key; a key already held is closed first.
bool RegKey::Create(const wchar_t* path, REGSAM access) {
  Close();
  return RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key_,
                         nullptr) == ERROR_SUCCESS;
}

// Opens the key if it exists; a key already held is closed first.
bool RegKey::Open(const wchar_t* path, REGSAM access) {
  Close();
  return RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, access, &key_) == ERROR_SUCCESS;
}

// Closes the key if one is held.
void RegKey::Close() {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
}

// Opens HKCU\Software\Wingabout for reading and writing, creating it if
// needed. A key we may only read is opened for reading (writes then fail);
// one we may not even read is marked, so that each value reports it.
bool RegistrySettings::OpenKey() {
  unreadable_ = false;
  if (key_.Create(kSettingsPath, KEY_ALL_ACCESS)) return true;
  if (key_.Open(kSettingsPath, KEY_READ)) return true;
  HKEY probe = nullptr;
  unreadable_ = RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsPath, 0, KEY_READ, &probe) == ERROR_ACCESS_DENIED;
  if (probe) RegCloseKey(probe);
  key_.Close();
  return false;
}

// Asks for the value without fetching its data: any type counts.
bool RegistrySettings::ValueExists(std::string_view name) {
  if (unreadable_) return true;  // it may hold anything: the read reports it
  if (!key_) return false;
  return RegQueryValueExW(key_.get(), Widen(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Reads into a DWORD-sized buffer and judges what came back.
ReadResult RegistrySettings::ReadBool(std::string_view name) {
  if (unreadable_ || !key_) return {ReadStatus::GetFailed, false};
  RegistryReply reply;
  DWORD type = REG_NONE;
  DWORD size = sizeof reply.Data;
  const LONG rc = RegQueryValueExW(key_.get(), Widen(name).c_str(), nullptr, &type, reply.Data, &size);
  reply.Fetched = rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
  reply.Type = type;
  reply.Size = size;
  return JudgeRegistryReply(reply);
}

// Stores 1 or 0 as a REG_DWORD, replacing a value of any type.
bool RegistrySettings::WriteBool(std::string_view name, bool value) {
  if (!key_) return false;
  const DWORD number = value ? 1 : 0;
  return RegSetValueExW(key_.get(), Widen(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                        sizeof number) == ERROR_SUCCESS;
}

void RegistrySettings::CloseKey() {
  key_.Close();
  unreadable_ = false;
}

// Writes the quoted program path as the Run key's "Wingabout" string.
bool RegistrySettings::WriteLogonEntry(std::string_view programPath) {
  RegKey run;
  if (!run.Create(kRunPath, KEY_ALL_ACCESS)) return false;
  const std::wstring command = Widen(QuotedPath(programPath));
  // REG_SZ sizes count bytes, the terminating zero included.
  const DWORD bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
  const std::wstring name = Widen(LogonEntryName);
  return RegSetValueExW(run.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()), bytes) ==
         ERROR_SUCCESS;
}

// Removes the Run key's "Wingabout" string; absence and failure are both fine.
void RegistrySettings::DeleteLogonEntry() {
  RegKey run;
  if (!run.Open(kRunPath, KEY_ALL_ACCESS)) return;
  RegDeleteValueW(run.get(), Widen(LogonEntryName).c_str());
}

RegistrySettings::~RegistrySettings() {
  Unlock();
  if (mutex_) CloseHandle(mutex_);
}

bool RegistrySettings::Lock() {
  if (locked_) return false;
  if (!mutex_) mutex_ = CreateMutexW(nullptr, FALSE, L"Local\\Wingabout.Settings");
  if (!mutex_) return false;
  // Abandoned: its holder died; what it left half done, the next save mends.
  const DWORD got = WaitForSingleObject(mutex_, 1000);
  locked_ = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
  return locked_;
}

void RegistrySettings::Unlock() {
  if (!locked_) return;
  ReleaseMutex(mutex_);
  locked_ = false;
}

}  // namespace wingabout
