#include "platform/win32/win32_settings.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/win32_registry_value.h"
#include "platform/win32/win32_startup_approved.h"
#include "platform/win32/win32_text.h"
#include "base/text.h"

namespace wingabout {
static_assert(RegSz == REG_SZ && RegExpandSz == REG_EXPAND_SZ && RegDword == REG_DWORD && RegMultiSz == REG_MULTI_SZ);

namespace {

constexpr const wchar_t* kSettingsPath = L"Software\\Wingabout";
constexpr const wchar_t* kRunPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The Task Manager's start-up switches, one per Run value of the same name.
constexpr const wchar_t* kStartupApprovedPath =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// The data of the Task Manager's switch for our Run value; empty when there
// is none or it is not REG_BINARY.
std::vector<std::uint8_t> ReadStartupApproved() {
  RegKey approved;
  if (!approved.Open(kStartupApprovedPath, KEY_QUERY_VALUE)) return {};
  const std::wstring name = Widen(LogonEntryName);
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExW(approved.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_BINARY || size == 0)
    return {};
  std::vector<std::uint8_t> data(size);
  if (RegQueryValueExW(approved.get(), name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS ||
      type != REG_BINARY)
    return {};
  data.resize(size);
  return data;
}

// The name of the value as the key lists it (the case it was first written
// in), found without regard to case; empty when there is none.
std::wstring StoredName(HKEY key, const std::wstring& name) {
  wchar_t found[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = 256;
    const LONG rc = RegEnumValueW(key, index, found, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_MORE_DATA) continue;  // a longer name than any of ours
    if (rc != ERROR_SUCCESS) return {};
    if (CompareStringOrdinal(found, static_cast<int>(length), name.c_str(), static_cast<int>(name.size()), TRUE) ==
        CSTR_EQUAL)
      return std::wstring(found, length);
  }
}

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

// Stores 1 or 0 as a REG_DWORD, replacing a value of any type. A value
// already stored exactly so is not written again: a key made read-only on
// purpose then closes without a failure, and the other flies' watches do
// not fire for nothing.
bool RegistrySettings::WriteBool(std::string_view name, bool value) {
  if (!key_) return false;
  const std::wstring wide = Widen(name);
  RegistryReply reply;
  DWORD type = REG_NONE;
  DWORD size = sizeof reply.Data;
  const LONG rc = RegQueryValueExW(key_.get(), wide.c_str(), nullptr, &type, reply.Data, &size);
  reply.Fetched = rc == ERROR_SUCCESS;
  reply.Type = type;
  reply.Size = size;
  if (reply.Fetched && StoredExactly(StoredName(key_.get(), wide), reply, wide, value)) return true;
  const DWORD number = value ? 1 : 0;
  return RegSetValueExW(key_.get(), wide.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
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
  if (RegSetValueExW(run.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()), bytes) !=
      ERROR_SUCCESS)
    return false;
  // The Task Manager's switch says off: it is turned on in place, so the
  // Task Manager still lists the entry, now as enabled.
  if (StartupApprovedDisabled(ReadStartupApproved())) {
    RegKey approved;
    if (!approved.Open(kStartupApprovedPath, KEY_SET_VALUE)) return false;
    if (RegSetValueExW(approved.get(), name.c_str(), 0, REG_BINARY, StartupApprovedEnabled.data(),
                       static_cast<DWORD>(StartupApprovedEnabled.size())) != ERROR_SUCCESS)
      return false;
  }
  return true;
}

// The Run value decides whether there is an entry; the Task Manager's
// switch beside it, whether it is off.
LogonSwitch RegistrySettings::ReadLogonSwitch() {
  // Only a value that is not there is gone (the user or a tool removed it):
  // one that cannot be read may be there, and nothing says it is off.
  HKEY run = nullptr;
  LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, kRunPath, 0, KEY_QUERY_VALUE, &run);
  if (rc == ERROR_SUCCESS) {
    rc = RegQueryValueExW(run, Widen(LogonEntryName).c_str(), nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(run);
  }
  if (rc == ERROR_FILE_NOT_FOUND) return LogonSwitch::Absent;
  return JudgeLogonSwitch(true, ReadStartupApproved());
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
