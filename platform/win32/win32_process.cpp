// The process: the program's own file (its path, its frames among its
// resources, copies of it started), its arguments, the clock, the browser,
// and the other flies of this session.
#include "platform/win32/win32_platform.h"

#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/png_decode.h"
#include "platform/win32/win32_identity.h"
#include "platform/win32/win32_text.h"

namespace wingabout {

// The frame's PNG bytes from the program's RCDATA resources.
std::span<const std::uint8_t> Win32Platform::ResourceFrames::FindFrame(std::string_view name) {
  const HRSRC resource = FindResourceW(instance_, Widen(name).c_str(), ResourceId(10));  // RT_RCDATA
  if (!resource) return {};
  const HGLOBAL loaded = LoadResource(instance_, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = SizeofResource(instance_, resource);
  if (!bytes || size == 0) return {};
  return {static_cast<const std::uint8_t*>(bytes), size};
}

DecodedPng Win32Platform::ResourceFrames::DecodePng(std::span<const std::uint8_t> png) { return DecodePngBytes(png); }

// The module's path, however long; the buffer grows until the path fits.
std::wstring Win32Platform::ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string Win32Platform::ProgramPath() { return Narrow(ModulePath()); }

// The first argument after the program name, split as the C runtime would.
std::string Win32Platform::FirstArgument() {
  int count = 0;
  std::unique_ptr<LPWSTR, decltype(&LocalFree)> argv(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  if (!argv || count < 2) return {};
  return Narrow(argv.get()[1]);
}

// Starts "<path>" <argument> and lets it run on its own.
bool Win32Platform::LaunchCopy(std::string_view argument) {
  const std::wstring path = ModulePath();
  if (path.empty()) return false;
  std::wstring line = L"\"" + path + L"\" " + Widen(argument);
  std::vector<wchar_t> writable(line.begin(), line.end());
  writable.push_back(L'\0');  // CreateProcessW may write into its command line
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Opens the address with the user's browser, maximised.
bool Win32Platform::OpenAddress(std::string_view address) {
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", Widen(address).c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
  return reinterpret_cast<INT_PTR>(result) > 32;  // values up to 32 are error codes
}

std::uint64_t Win32Platform::ClockTicks() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<std::uint64_t>(now.QuadPart);
}

std::uint32_t Win32Platform::ProcessId() { return GetCurrentProcessId(); }

namespace {

BOOL CALLBACK CountFly(HWND window, LPARAM count) {
  if (IsMarkedFly(window)) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

}  // namespace

// The marked fly windows among the top-level windows of this desktop, which
// is this session's: this fly's own window is one of them.
int Win32Platform::FliesRunning() {
  int count = 0;
  if (!EnumWindows(&CountFly, reinterpret_cast<LPARAM>(&count))) return -1;
  return count;
}

}  // namespace wingabout
