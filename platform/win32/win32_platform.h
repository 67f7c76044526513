// The Windows shell: one borderless layered window, its message loop, and the
// rest of the OS the core asks for. Its parts, one file a job:
//   win32_window.cpp    the window and its drawing (UpdateLayeredWindow)
//   win32_loop.cpp      the message loop: messages to the form's events, the
//                       settings watch and the monitors between them, the timer
//   win32_monitors.*    monitors, work areas and DPI (Win32Monitors)
//   win32_menu.*        the popup menu
//   win32_process.cpp   the program's file and resources, copies, the browser,
//                       the clock, the other flies
//   win32_platform.cpp  the boxes, the full-screen reports, the settings store
// and, beside it, the pieces it holds: win32_settings (the registry),
// win32_watch (its change notifications), win32_fullscreen, win32_gdi.
// At Run's end the timer stops, then the full-screen watch goes, then the
// window; the rest goes with the shell.
#pragma once

#include "platform/win32/win32_windows.h"

#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_fullscreen.h"
#include "platform/win32/win32_gdi.h"
#include "platform/win32/win32_monitors.h"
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

  // What the shell says in boxes of its own: the application's title (a
  // window that cannot be made, an error past the fly's own handlers), and
  // what a fly that finds as many flies as may run in the session says as it
  // ends, starting nothing; the program's entry gives them, with the most
  // flies that may run.
  void UseTexts(std::string title, std::string crowdedReport, int maxFlies) {
    title_ = std::move(title);
    crowdedReport_ = std::move(crowdedReport);
    maxFlies_ = maxFlies;
  }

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
  double DisplayScale() override;
  const std::vector<Monitor>& Monitors() override;
  void StartTimer(int intervalMs) override;
  void StopTimer() override;
  void Tell(MessageKind kind, std::string_view title, std::string_view text) override;
  const MenuEntry* TrackPopupMenu(std::span<const MenuEntry> menu, int x, int y) override;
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
  // Takes up a new list of monitors (empty: read it again when next asked).
  void ScreensChanged(std::vector<Monitor> now);
  void RecheckScreens();
  DWORD ScreensWaitMs() const;

  HINSTANCE instance_;
  HWND hwnd_ = nullptr;
  bool crowded_ = false;  // as many flies as may run were there at the start
  FlyEvents* form_ = nullptr;
  std::string title_;
  std::string crowdedReport_;
  int maxFlies_ = 64;
  // What the fly's own calls say: its window is hidden (made so, or asleep
  // behind a full-screen window or a locked screen) until ShowWindow or
  // AnimateShow; Terminate has ended the loop.
  bool hidden_ = true;
  bool terminated_ = false;
  RegistrySettings settings_;
  RegistryWatch settingsWatch_;
  ResourceFrames frames_{instance_};
  DibSection dib_;
  // Full-screen windows, followed once the form asks.
  std::unique_ptr<FullScreenWatch> fullScreen_;
  std::unique_ptr<SessionWatch> session_;  // the lock, the console, the display
  std::optional<Rect> fullScreenReported_;  // as the fly last heard it
  // The monitors, read once per change of the display or the work area,
  // and looked at again four times a second while the fly is shown.
  Win32Monitors monitors_;
};

}  // namespace wingabout
