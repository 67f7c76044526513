// The Linux program's shell: the fly in a 32-bit ARGB window on X11. This
// class only answers the shell interface; each job is done by its own part,
// in its own file, which the parts below name:
//   x11_connection  the display, atoms, errors, the window manager's presence
//   x11_loop        poll(), the timer, signals, the settings watch; tells the fly
//   x11_window      the fly's window and its frames on the server
//   x11_stacking    above or beneath the other windows
//   x11_monitors    the monitors, work area and scale
//   x11_fullscreen  the focused full-screen window
//   x11_menu        the popup menu
//   x11_message     the message boxes
//   x11_text        the fonts (libXft, loaded at the first use)
// The settings file, the registry of flies and the process commands are
// platform/posix's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/embedded_frames.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/posix/fly_registry.h"
#include "platform/posix/process.h"
#include "platform/posix/xdg_settings.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_fullscreen.h"
#include "platform/x11/x11_loop.h"
#include "platform/x11/x11_menu.h"
#include "platform/x11/x11_message.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_stacking.h"
#include "platform/x11/x11_text.h"
#include "platform/x11/x11_window.h"

namespace wingabout::x11 {

class X11Platform final : public Platform {
 public:
  // `growthOf` (optional) tells what a compositor already scales X windows
  // by: see Screens::Open.
  X11Platform(int argc, char** argv, const Screens::GrowthOf& growthOf = {});
  ~X11Platform() override = default;
  X11Platform(const X11Platform&) = delete;
  X11Platform& operator=(const X11Platform&) = delete;

  // False when no display could be opened.
  bool Connected() const { return connection_.display() != nullptr; }

  // --- Platform ------------------------------------------------------------
  // No taskbar window: the fly's window is override-redirect and says
  // skip-taskbar, so no panel lists it. No animated show.
  // NOTE: a 500 ms grow-in is left out: a window the size of one frame gains
  // nothing from it, and it would cost a resize per step.
  // Every frame shown stays on the server as a pixmap, found by its Id.
  ShellTraits Traits() const override { return {.KeepsFrames = true}; }
  int Run(FlyEvents& fly) override { return loop_.Run(fly, settings_.SettingsPath()); }
  void Terminate() override { loop_.Terminate(); }
  ShowOutcome ShowFrame(int left, int top, const FramePicture& frame) override {
    return window_.Show(left, top, frame);
  }
  void MoveWindow(int left, int top) override { window_.Move(left, top); }
  // Withdrawn as ICCCM says, so no WM keeps a frame or an entry for it.
  void HideWindow() override { window_.Withdraw(); }
  void ShowWindow() override { window_.Map(); }
  void SetTopmost(bool topmost) override { window_.SetTopmost(topmost); }
  double DisplayScale() override { return screens_.Scale(); }
  const std::vector<Monitor>& Monitors() override { return screens_.Monitors(); }
  void StartTimer(int intervalMs) override { loop_.StartTimer(intervalMs); }
  void StopTimer() override { loop_.StopTimer(); }
  // Boxes of our own drawing; a log line goes to standard error, which the
  // session's log keeps.
  void Tell(MessageKind kind, std::string_view title, std::string_view text) override;
  const TMenuItem* TrackPopupMenu(const TPopupMenu& menu, int x, int y) override { return menus_.Track(menu, x, y); }
  void DismissMenu() override { menus_.Dismiss(); }
  FrameSource& Frames() override { return frames_; }
  std::string ProgramPath() override;
  std::string FirstArgument() override { return firstArgument_; }
  bool LaunchCopy(std::string_view argument) override;
  bool OpenAddress(std::string_view address) override;
  std::uint64_t ClockTicks() override;
  std::uint32_t ProcessId() override;
  int FliesRunning() override { return registry_.Count(); }
  // The display had as many flies as may run when this one started.
  bool Crowded() const { return crowded_; }
  SettingsStore& Settings() override { return settings_; }
  std::optional<Rect> WatchFullScreen() override;

 private:
  // --- the process ---
  std::string firstArgument_;
  std::string programPath_;
  posix::FileSettings settings_;
  posix::FlyEntry registry_;  // this fly's entry among the flies of this display
  bool crowded_ = false;
  EmbeddedFrames frames_;

  // --- the parts, each given the few others it talks to; the connection
  // goes last, after every part has given back what it holds on the server ---
  X11Connection connection_;
  Screens screens_{connection_};
  Stacking stacking_{connection_};
  FlyWindow window_{connection_, stacking_};
  FullScreenWatch fullScreen_{connection_};
  TextCache text_{connection_, screens_};
  EventLoop loop_{connection_, window_, screens_, fullScreen_};
  PopupMenus menus_{connection_, loop_, screens_, text_};
  MessageBoxes messages_{connection_, loop_, screens_, window_, text_};
};

}  // namespace wingabout::x11
