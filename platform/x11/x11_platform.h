// The Linux program's shell: the fly in a 32-bit ARGB window on X11, the
// event loop with its timer, the menu and message boxes drawn with Xft, the
// settings file and the process commands.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// NOTE: Xlib defines Below, Status, None, Bool, True and False as macros; the
// core's headers come first so those names in them stay untouched. A file
// of this shell that needs both the core's headers and X11's includes the
// core's (or this header) first.
#include "behaviour/region.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/png_decode.h"
#include "platform/posix/fly_registry.h"
#include "platform/posix/settings_watch.h"
#include "platform/posix/xdg_settings.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_metrics.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_pure.h"
#include "platform/x11/x11_stacking.h"
#include "platform/x11/x11_text.h"
#include "platform/x11/x11_window.h"
#include "resources/embedded_frames.h"
#include "toolkit/menu.h"

namespace wingabout::x11 {

class FullScreenWatch;

// A window that runs its own nested loop (the menu, a message box). It sees
// every event first; what it leaves goes on to the fly.
class ModalWindow {
 public:
  virtual ~ModalWindow() = default;
  // True when the event was for this window and has been handled.
  virtual bool HandleEvent(XEvent& event) = 0;
  // Ends the loop as if the user had dismissed the window, letting go at
  // once of what it holds (grabs) and taking it off the screen.
  virtual void Dismiss() {}
};

class X11Platform final : public Platform {
 public:
  X11Platform(int argc, char** argv);
  ~X11Platform() override;
  X11Platform(const X11Platform&) = delete;
  X11Platform& operator=(const X11Platform&) = delete;

  // False when no display could be opened.
  bool Connected() const { return connection_.display() != nullptr; }

  // --- Platform ------------------------------------------------------------
  int Run(FlyEvents& fly) override;
  int WindowLeft() override { return window_.Left(); }
  int WindowTop() override { return window_.Top(); }
  void SetWindowLeft(int left) override { window_.SetLeft(left); }
  void SetWindowTop(int top) override { window_.SetTop(top); }
  void SetWindowWidth(int width) override { window_.SetWidth(width); }
  void SetWindowHeight(int height) override { window_.SetHeight(height); }
  bool MakeLayered(std::uint32_t& errorCode) override { return window_.MakeLayered(errorCode); }
  std::string SystemErrorText(std::uint32_t errorCode) override { return connection_.ErrorText(errorCode); }
  bool UpdateLayered(const LayeredUpdate& update) override { return window_.UpdateLayered(update); }
  void SetTopmost(bool topmost) override { window_.SetTopmost(topmost); }
  void HideApplicationWindow() override {}
  void SetOwnerToDesktop() override {}
  // NOTE: the 500 ms grow-in is left out: a window the size of one frame
  // gains nothing from it, and it would cost a resize per step.
  void AnimateShow(int) override { window_.Map(); }
  void ShowPlain() override { window_.Map(); }
  void Terminate() override { terminated_ = true; }
  double DisplayScale() override { return screens_.Scale(); }
  const std::vector<Monitor>& Monitors() override { return screens_.Monitors(); }
  void StartTimer(int intervalMs) override;
  void StopTimer() override { deadline_.reset(); }
  void ShowMessage(std::string_view title, std::string_view text) override;
  void ShowErrorReport(std::string_view title, std::string_view text) override;
  void LogError(std::string_view title, std::string_view text) override;
  const TMenuItem* TrackPopupMenu(const TPopupMenu& menu, int x, int y) override;
  void DismissMenu() override;
  std::span<const std::uint8_t> FindFrame(std::string_view name) override;
  DecodedPng DecodePng(std::span<const std::uint8_t> png) override;
  std::string ProgramPath() override;
  std::string FirstArgument() override { return firstArgument_; }
  bool LaunchCopy(std::string_view argument) override;
  bool OpenAddress(std::string_view address) override;
  std::uint64_t ClockTicks() override;
  std::uint32_t ProcessId() override;
  int FliesRunning() override { return registry_.Count(); }
  SettingsStore& Settings() override { return settings_; }
  std::optional<Rect> WatchFullScreen() override;
  void HideWindow() override { window_.Withdraw(); }

  // --- for the menu and the message boxes ------------------------------------
  Display* display() const { return connection_.display(); }
  int screen() const { return connection_.screen(); }
  Window root() const { return connection_.root(); }
  // Waits for the next event, signal or tick and handles it.
  void Pump(ModalWindow* modal);
  // Whether a nested loop should give up: a close was requested or the
  // program is ending.
  bool ShouldLeaveModal() const { return closeRequested_ || terminated_ || connection_.Lost(); }
  // Sets the name, class, pid and window type every window of ours carries.
  void SetCommonProperties(Window w, const char* name, const char* instance, const char* type) {
    connection_.SetCommonProperties(w, name, instance, type);
  }
  bool WindowManagerRunning() { return connection_.WindowManagerRunning(); }
  // The monitor the fly stands on: menus and message boxes open on it.
  Monitor FlyMonitor();
  // Gives a window of ours the program's icon (_NET_WM_ICON).
  void SetIcon(Window w) { connection_.SetIcon(w); }

 private:
  const Atoms& atoms() const { return connection_.atoms(); }
  void HandleEvent(XEvent& event, bool modal);
  void FireTimerIfDue();
  void ReportFullScreen();
  static int OnIoError(Display* display);
  static void OnSignal(int signal);

  // --- the connection ---
  X11Connection connection_;

  // --- the fly's window and where it stands in the stack ---
  Stacking stacking_{connection_};
  FlyWindow window_{connection_, stacking_};

  // --- the desktop, cached until its properties change ---
  Screens screens_{connection_};

  // --- the loop ---
  FlyEvents* form_ = nullptr;
  std::optional<std::int64_t> deadline_;
  std::int64_t interval_ = 0;
  bool terminated_ = false;
  bool closeRequested_ = false;
  bool sessionEnding_ = false;    // the close was asked for by a signal
  bool settingsChanged_ = false;  // another fly wrote the settings file
  Time lastLeftPress_ = 0;
  bool haveLeftPress_ = false;

  // --- full-screen windows, followed once the form asks ---
  std::unique_ptr<FullScreenWatch> fullScreen_;
  std::optional<Rect> fullScreenReported_;  // as the fly last heard it

  ModalWindow* openMenu_ = nullptr;  // the menu TrackPopupMenu runs, if any
  TextCache text_{connection_, screens_};
  posix::FileSettings settings_;
  posix::SettingsWatch settingsWatch_;
  std::string firstArgument_;
  std::string programPath_;
  posix::FlyEntry registry_;  // this fly's entry among the flies of this display
};

}  // namespace wingabout::x11
