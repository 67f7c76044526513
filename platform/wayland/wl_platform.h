// The Linux program's native Wayland shell: the fly as a layer surface
// (above ordinary windows in the `top` layer with OnTop, beneath them in
// `bottom` without), its frames in shared-memory buffers made once each,
// an input region that is the fly's body, the menu as a popup of the fly
// and message boxes as ordinary windows. Chosen at start where the
// compositor offers the layer shell; the X11 shell serves everywhere else.
//
// This class only answers the shell interface; each job is done by its own
// part, in its own file, which the parts below name:
//   wl_connection  the display, the registry and its globals, the pings
//   wl_shm         shared memory: the frames' buffers, the menu's and boxes' pictures
//   wl_outputs     the outputs, xdg-output, the work-area probes, the monitors
//                  and the scale, logical <-> the core's pixels
//   wl_fly         the fly's surfaces, one per output, their frames (wl_frames)
//                  and input regions, the commit (planned in wl_commit), the cover watch
//   wl_seat        the pointer and keyboard, the double-click, the modal surfaces
//   wl_loop        poll(), the timer, signals, the settings watch; tells the fly
//   wl_menu        the popup menu
//   wl_message     the message boxes
//   wl_text        the fonts (fontconfig and FreeType, loaded at the first use)
// The settings file, the registry of flies, the process part, the loop's
// flags and the queue of what the fly hears are platform/posix's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/embedded_frames.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/posix/fly_process.h"
#include "platform/posix/fly_queue.h"
#include "platform/posix/xdg_settings.h"
#include "platform/wayland/wl_connection.h"
#include "platform/wayland/wl_fly.h"
#include "platform/wayland/wl_loop.h"
#include "platform/wayland/wl_modal_parts.h"
#include "platform/wayland/wl_outputs.h"
#include "platform/wayland/wl_seat.h"
#include "platform/wayland/wl_shm.h"

namespace wingabout::wayland {

class WaylandText;

class WaylandPlatform final : public posix::ProcessShell {
 public:
  // Connects to $WAYLAND_DISPLAY. Usable() is false (and `why` says so) when
  // there is no such compositor or it offers no layer shell.
  WaylandPlatform(int argc, char** argv);
  ~WaylandPlatform() override;
  WaylandPlatform(const WaylandPlatform&) = delete;
  WaylandPlatform& operator=(const WaylandPlatform&) = delete;

  bool Usable() const { return connection_.Usable(); }
  const std::string& Why() const { return connection_.Why(); }

  // --- Platform --------------------------------------------------------------
  // A layer surface has no task-list entry and no owner, and the compositor
  // animates what it likes: none of the Windows steps.
  // Every frame shown stays in a buffer of its own, found by its Id.
  ShellTraits Traits() const override { return {.KeepsFrames = true}; }
  int Run(FlyEvents& fly) override { return loop_.Run(fly, settings_.SettingsPath()); }
  void Terminate() override { loop_.Terminate(); }
  // The compositor hears of the window's place, frame and visibility once
  // the event that changed them has been handled (Flush).
  ShowOutcome ShowFrame(int left, int top, const FramePicture& frame) override { return fly_.Show(left, top, frame); }
  void MoveWindow(int left, int top) override { fly_.Move(left, top); }
  void HideWindow() override { fly_.SetShown(false); }
  void ShowWindow() override { fly_.SetShown(true); }
  void SetTopmost(bool topmost) override { fly_.SetTopmost(topmost); }
  double DisplayScale() override { return outputs_.Scale(); }
  const std::vector<Monitor>& Monitors() override { return outputs_.Monitors(); }
  void StartTimer(int intervalMs) override { loop_.StartTimer(intervalMs); }
  void StopTimer() override { loop_.StopTimer(); }
  void Tell(MessageKind kind, std::string_view title, std::string_view text) override;
  const MenuEntry* TrackPopupMenu(std::span<const MenuEntry> menu, int x, int y) override;
  void DismissMenu() override;
  FrameSource& Frames() override { return embedded_; }
  // ProgramPath, FirstArgument, LaunchCopy, OpenAddress, ClockTicks,
  // ProcessId, FliesRunning: posix::ProcessShell's.
  SettingsStore& Settings() override { return settings_; }
  // NOTE: no Wayland protocol tells a client that another has a full-screen
  // window. Where the compositor draws a focused full-screen window above the
  // `top` layer (sway, KWin), the fly is covered and its frame callbacks
  // stop: that is reported as a full-screen window over the fly's output.
  // A fly that never asks (HideInFullScreen=0) stays in front of them, in
  // the overlay layer.
  std::optional<Rect> WatchFullScreen() override { return fly_.WatchFullScreen(); }

  // The fonts, opened at the first use; nullptr (said once on stderr) when
  // none can be had.
  WaylandText* Text();

 private:
  // --- the process (ProcessShell's, with this fly's entry among the flies
  // of this display) and the settings ---
  posix::FileSettings settings_;
  EmbeddedFrames embedded_;  // the program's frames, before any is uploaded
  posix::FlyQueue heard_;    // what the fly hears once a dispatch is over

  // --- the parts, each given the few others it talks to; they go in the
  // reverse order, the connection last, after every part has given back
  // what it holds on the compositor ---
  WaylandConnection connection_;
  ShmBuffers shm_{connection_};
  Outputs outputs_{connection_, heard_};
  FlySurfaces fly_{connection_, shm_, outputs_, heard_};
  Seat seat_{connection_, fly_, heard_};
  EventLoop loop_{connection_, fly_, seat_, heard_};
  // What the menu and the boxes are given of the parts.
  ModalParts modal_{connection_, shm_, outputs_, seat_, loop_, fly_};
  std::unique_ptr<WaylandText> text_;
  bool textFailed_ = false;
  ModalSurface* openMenu_ = nullptr;
};

}  // namespace wingabout::wayland
