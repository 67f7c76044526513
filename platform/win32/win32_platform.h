// The Windows shell: one borderless layered window, its message loop, and the
// rest of the OS the core asks for.
#pragma once

#include "platform/win32/win32_windows.h"

#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_fullscreen.h"
#include "platform/win32/win32_gdi.h"
#include "platform/win32/win32_session.h"
#include "platform/win32/win32_settings.h"
#include "platform/win32/win32_watch.h"

namespace wingabout {

class Win32Platform final : public Platform {
 public:
  explicit Win32Platform(HINSTANCE instance);
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;
  ~Win32Platform() override;

  // The program's taskbar steps and the grow-in animation: both of Windows.
  ShellTraits Traits() const override {
    return {.HasTaskbarWindow = true, .AnimatedShow = true, .LayeredStyle = true};
  }
  int Run(FlyEvents& fly) override;
  void Terminate() override;
  std::string MakeLayered() override;
  ShowOutcome ShowFrame(int left, int top, const FramePicture& frame) override;
  void MoveWindow(int left, int top) override;
  void HideWindow() override;
  void ShowWindow() override;
  void AnimateShow(int milliseconds) override;
  void SetTopmost(bool topmost) override;
  void LeaveTaskbar() override;
  // The primary monitor's work area, for a system that lists no monitors.
  Rect WorkArea();
  double DisplayScale() override;
  const std::vector<Monitor>& Monitors() override;
  void StartTimer(int intervalMs) override;
  void StopTimer() override;
  void Tell(MessageKind kind, std::string_view title, std::string_view text) override;
  const TMenuItem* TrackPopupMenu(const TPopupMenu& menu, int x, int y) override;
  void DismissMenu() override;
  FrameSource& Frames() override { return frames_; }
  std::string ProgramPath() override;
  std::string FirstArgument() override;
  bool LaunchCopy(std::string_view argument) override;
  bool OpenAddress(std::string_view address) override;
  std::uint64_t ClockTicks() override;
  std::uint32_t ProcessId() override;
  int FliesRunning() override;
  SettingsStore& Settings() override;
  std::optional<Rect> WatchFullScreen() override;

 private:
  // The frames among the program's RCDATA resources, decoded by WIC.
  class ResourceFrames final : public FrameSource {
   public:
    explicit ResourceFrames(HINSTANCE instance) : instance_(instance) {}
    virtual ~ResourceFrames() = default;
    std::span<const std::uint8_t> FindFrame(std::string_view name) override;
    DecodedPng DecodePng(std::span<const std::uint8_t> png) override;

   private:
    HINSTANCE instance_;
  };

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool CreateMainWindow();
  void DestroyMainWindow();
  DWORD AddLayeredStyle();
  bool UpdateLayered(int left, int top, const FramePicture& frame);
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
  ResourceFrames frames_{instance_};
  DibSection dib_;
  // Full-screen windows, followed once the form asks.
  std::unique_ptr<FullScreenWatch> fullScreen_;
  std::unique_ptr<SessionWatch> session_;  // the lock, the console, the display
  std::optional<Rect> fullScreenReported_;  // as the fly last heard it
  UINT systemDpi_ = 0;  // the fallback where the window's own DPI is unknown
  // The monitors, read once per change of the display or the work area,
  // and looked at again four times a second while the fly is shown.
  std::vector<Monitor> monitors_;
  DWORD screensCheckedAt_ = 0;
};

}  // namespace wingabout
