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
#include "platform/wayland/wl_outputs.h"
#include "platform/wayland/wl_seat.h"
#include "platform/wayland/wl_shm.h"
#include "platform/platform.h"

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

  // --- for the menu and the message boxes --------------------------------------
  wl_compositor* compositor() const { return connection_.compositor(); }
  xdg_wm_base* wmBase() const { return connection_.wmBase(); }
  wl_seat* seat() const { return connection_.seat(); }
  wp_viewporter* viewporter() const { return connection_.viewporter(); }
  std::uint32_t LastButtonSerial() const { return seat_.LastButtonSerial(); }
  // A layer surface for `surface` with its corner at (x, y) in the core's
  // pixels, above windows, taking no clicks: what a menu hangs from, so it
  // stays where it opened while the fly walks on. nullptr without outputs.
  zwlr_layer_surface_v1* AnchorAt(wl_surface* surface, int x, int y, int logicalSize) {
    return outputs_.AnchorAt(surface, x, y, logicalSize);
  }
  // The fly's output, in the core's pixels, for centring a box.
  Monitor FlyMonitor() { return fly_.FlyMonitor(); }
  // A buffer of that many pixels, mapped; Buffer is nullptr on failure.
  ShmPicture NewPicture(int width, int height) { return shm_.NewPicture(width, height); }
  static void FreePicture(ShmPicture& picture) { ShmBuffers::FreePicture(picture); }
  // The fonts, opened at the first use; nullptr (said once on stderr) when
  // none can be had.
  WaylandText* Text();
  // Waits for the next event, signal or tick and handles it.
  void Pump(ModalSurface* modal) { loop_.Pump(modal); }
  bool ShouldLeaveModal() const { return loop_.ShouldLeaveModal(); }
  void Flush() { fly_.Flush(); }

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
  std::unique_ptr<WaylandText> text_;
  bool textFailed_ = false;
  ModalSurface* openMenu_ = nullptr;
};

}  // namespace wingabout::wayland
