// The Windows shell: one borderless layered window, its message loop, and the
// rest of the OS the core asks for.
#pragma once

#include "platform/win32/win32_windows.h"

#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_fullscreen.h"
#include "platform/win32/win32_gdi.h"
#include "platform/win32/win32_settings.h"
#include "platform/win32/win32_watch.h"

namespace wingabout {

class Win32Platform final : public Platform {
 public:
  explicit Win32Platform(HINSTANCE instance);
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;
  ~Win32Platform() override;

  int Run(FlyEvents& fly) override;
  int WindowLeft() override;
  int WindowTop() override;
  void SetWindowLeft(int left) override;
  void SetWindowTop(int top) override;
  void SetWindowWidth(int width) override;
  void SetWindowHeight(int height) override;
  bool MakeLayered(std::uint32_t& errorCode) override;
  std::string SystemErrorText(std::uint32_t errorCode) override;
  bool UpdateLayered(const LayeredUpdate& update) override;
  void SetTopmost(bool topmost) override;
  void HideApplicationWindow() override;
  void SetOwnerToDesktop() override;
  void AnimateShow(int milliseconds) override;
  void ShowPlain() override;
  void Terminate() override;
  // The primary monitor's work area, for a system that lists no monitors.
  Rect WorkArea();
  double DisplayScale() override;
  const std::vector<Monitor>& Monitors() override;
  void StartTimer(int intervalMs) override;
  void StopTimer() override;
  void ShowMessage(std::string_view title, std::string_view text) override;
  void ShowErrorReport(std::string_view title, std::string_view text) override;
  void LogError(std::string_view title, std::string_view text) override;
  const TMenuItem* TrackPopupMenu(const TPopupMenu& menu, int x, int y) override;
  void DismissMenu() override;
  std::span<const std::uint8_t> FindFrame(std::string_view name) override;
  DecodedPng DecodePng(std::span<const std::uint8_t> png) override;
  std::string ProgramPath() override;
  std::string FirstArgument() override;
  bool LaunchCopy(std::string_view argument) override;
  bool OpenAddress(std::string_view address) override;
  std::uint64_t ClockTicks() override;
  std::uint32_t ProcessId() override;
  int FliesRunning() override;
  SettingsStore& Settings() override;
  std::optional<Rect> WatchFullScreen() override;
  void HideWindow() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool CreateMainWindow();
  void DestroyMainWindow();
  void ApplyGeometry();
  void Report(std::string_view title, std::string_view text, UINT icon);
  std::wstring ModulePath();
  std::optional<Rect> FullScreenRect() const;
  void ReportFullScreen();
  std::vector<Monitor> ReadMonitors();
  // Takes up a new list of monitors (empty: read it again when next asked).
  void ScreensChanged(std::vector<Monitor> now);
  void RecheckScreens();
  DWORD ScreensWaitMs() const;

  HINSTANCE instance_;
  HWND hwnd_ = nullptr;
  FlyEvents* form_ = nullptr;
  RegistrySettings settings_;
  RegistryWatch settingsWatch_;
  DibSection dib_;
  // Where the core wants the window and where it is. The core moves the
  // window one coordinate at a time and then draws at the new place; the
  // draw itself moves a layered window, so the moves wait for it (or for
  // the end of the message) and reach the window server once.
  RECT wanted_{532, 318, 532 + 117, 318 + 96};
  RECT placed_ = wanted_;
  // Full-screen windows, followed once the form asks.
  std::unique_ptr<FullScreenWatch> fullScreen_;
  std::optional<Rect> fullScreenReported_;  // as the fly last heard it
  UINT systemDpi_ = 0;  // the fallback where the window's own DPI is unknown
  // The monitors, read once per change of the display or the work area,
  // and looked at again four times a second while the fly is shown.
  std::vector<Monitor> monitors_;
  DWORD screensCheckedAt_ = 0;
};

}  // namespace wingabout
