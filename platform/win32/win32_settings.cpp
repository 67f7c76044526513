#include "platform/win32/win32_settings.h"

#include <cstring>
#include <string>

#include "platform/win32/win32_text.h"
#include "settings/settings.h"

namespace wingabout {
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

// Opens HKCU\Software\Wingabout for reading and writing, creating it if needed.
bool RegistrySettings::OpenKey() {
  if (key_.Create(kSettingsPath, KEY_ALL_ACCESS)) return true;
  key_.Close();
  return false;
}

// Asks for the value without fetching its data: any type counts.
bool RegistrySettings::ValueExists(std::string_view name) {
  if (!key_) return false;
  return RegQueryValueExW(key_.get(), Widen(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Reads into a DWORD-sized buffer: longer data cannot be fetched at all,
// shorter or equal data of another type is the wrong type.
ReadResult RegistrySettings::ReadBool(std::string_view name) {
  if (!key_) return {ReadStatus::GetFailed, false};
  DWORD type = REG_NONE;
  BYTE data[sizeof(DWORD)] = {};
  DWORD size = sizeof data;
  const LONG rc = RegQueryValueExW(key_.get(), Widen(name).c_str(), nullptr, &type, data, &size);
  if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return {ReadStatus::GetFailed, false};
  // NOTE: The wide call reports a string's size in UTF-16 bytes. Which of the
  // two messages a stored string earns has always been decided on its byte
  // size as a narrow string (up to three characters: wrong type; longer:
  // cannot be fetched), so judge it by that size.
  const bool isString = type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
  const DWORD narrowSize = isString ? size / sizeof(wchar_t) : size;
  if (narrowSize > sizeof(DWORD)) return {ReadStatus::GetFailed, false};
  if (type != REG_DWORD) return {ReadStatus::InvalidType, false};
  DWORD number = 0;
  std::memcpy(&number, data, sizeof number);
  return {ReadStatus::Ok, number != 0};
}

// Stores 1 or 0 as a REG_DWORD, replacing a value of any type.
bool RegistrySettings::WriteBool(std::string_view name, bool value) {
  if (!key_) return false;
  const DWORD number = value ? 1 : 0;
  return RegSetValueExW(key_.get(), Widen(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                        sizeof number) == ERROR_SUCCESS;
}

void RegistrySettings::CloseKey() { key_.Close(); }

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

}  // namespace wingabout
