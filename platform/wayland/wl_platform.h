// The Linux program's native Wayland shell: the fly as a layer surface
// (above ordinary windows in the `top` layer with OnTop, beneath them in
// `bottom` without), its frames in shared-memory buffers made once each,
// an input region that is the fly's body, the menu as a popup of the fly
// and message boxes as ordinary windows. Chosen at start where the
// compositor offers the layer shell; the X11 shell serves everywhere else.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/embedded_frames.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/posix/fly_registry.h"
#include "platform/posix/session_bus.h"
#include "platform/posix/settings_watch.h"
#include "platform/posix/signal_pipe.h"
#include "platform/posix/xdg_settings.h"
#include "toolkit/menu.h"

struct wl_buffer;
struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_keyboard;
struct wl_keyboard_listener;
struct wl_output;
struct wl_pointer;
struct wl_pointer_listener;
struct wl_region;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct wp_viewporter;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace wingabout::wayland {

class WaylandText;

// A surface of ours that runs its own nested loop (the menu, a message box):
// it sees the pointer on its surface and every key first.
class ModalSurface {
 public:
  virtual ~ModalSurface() = default;
  virtual wl_surface* Surface() const = 0;
  // Pointer position in the surface's own logical pixels.
  virtual void PointerMoved(double x, double y) = 0;
  virtual void PointerLeft() = 0;
  virtual void Button(std::uint32_t button, bool pressed, std::uint32_t serial) = 0;
  virtual void Key(std::uint32_t key, bool pressed) = 0;  // evdev codes
  // Ends the loop as if the user had dismissed it, at once.
  virtual void Dismiss() = 0;
};

// A shared-memory buffer of premultiplied ARGB pixels, mapped for drawing.
struct ShmPicture {
  wl_buffer* Buffer = nullptr;
  std::uint32_t* Pixels = nullptr;
  int Width = 0, Height = 0;
  std::size_t Bytes = 0;
};

class WaylandPlatform final : public Platform {
 public:
  // Connects to $WAYLAND_DISPLAY. Usable() is false (and `why` says so) when
  // there is no such compositor or it offers no layer shell.
  WaylandPlatform(int argc, char** argv);
  ~WaylandPlatform() override;
  WaylandPlatform(const WaylandPlatform&) = delete;
  WaylandPlatform& operator=(const WaylandPlatform&) = delete;

  bool Usable() const { return layerShell_ != nullptr && compositor_ != nullptr && shm_ != nullptr; }
  const std::string& Why() const { return why_; }

  // --- Platform --------------------------------------------------------------
  // A layer surface has no task-list entry and no owner, and the compositor
  // animates what it likes: none of the Windows steps.
  // Every frame shown stays in a buffer of its own, found by its Id.
  ShellTraits Traits() const override { return {.KeepsFrames = true}; }
  int Run(FlyEvents& fly) override;
  void Terminate() override { terminated_ = true; }
  // The compositor hears of the window's place, frame and visibility once
  // the event that changed them has been handled (Flush).
  ShowOutcome ShowFrame(int left, int top, const FramePicture& frame) override;
  void MoveWindow(int left, int top) override {
    left_ = left;
    top_ = top;
  }
  void HideWindow() override { wantShown_ = false; }
  void ShowWindow() override { wantShown_ = true; }
  void SetTopmost(bool topmost) override { topmost_ = topmost; }
  double DisplayScale() override { return scale_; }
  const std::vector<Monitor>& Monitors() override { return monitors_; }
  void StartTimer(int intervalMs) override;
  void StopTimer() override { deadline_.reset(); }
  void Tell(MessageKind kind, std::string_view title, std::string_view text) override;
  const TMenuItem* TrackPopupMenu(const TPopupMenu& menu, int x, int y) override;
  void DismissMenu() override;
  FrameSource& Frames() override { return embedded_; }
  std::string ProgramPath() override;
  std::string FirstArgument() override { return firstArgument_; }
  bool LaunchCopy(std::string_view argument) override;
  bool OpenAddress(std::string_view address) override;
  std::uint64_t ClockTicks() override;
  std::uint32_t ProcessId() override;
  int FliesRunning() override { return registry_.Count(); }
  SettingsStore& Settings() override { return settings_; }
  // NOTE: no Wayland protocol tells a client that another has a full-screen
  // window. Where the compositor draws a focused full-screen window above the
  // `top` layer (sway, KWin), the fly is covered and its frame callbacks
  // stop: that is reported as a full-screen window over the fly's output.
  // A fly that never asks (HideInFullScreen=0) stays in front of them, in
  // the overlay layer.
  std::optional<Rect> WatchFullScreen() override;

  // --- for the menu and the message boxes --------------------------------------
  wl_compositor* compositor() const { return compositor_; }
  xdg_wm_base* wmBase() const { return wmBase_; }
  wl_seat* seat() const { return seat_; }
  wp_viewporter* viewporter() const { return viewporter_; }
  std::uint32_t LastButtonSerial() const { return buttonSerial_; }
  // A layer surface for `surface` with its corner at (x, y) in the core's
  // pixels, above windows, taking no clicks: what a menu hangs from, so it
  // stays where it opened while the fly walks on. nullptr without outputs.
  zwlr_layer_surface_v1* AnchorAt(wl_surface* surface, int x, int y, int logicalSize);
  // The fly's output, in the core's pixels, for centring a box.
  Monitor FlyMonitor();
  // A buffer of that many pixels, mapped; Buffer is nullptr on failure.
  ShmPicture NewPicture(int width, int height);
  static void FreePicture(ShmPicture& picture);
  // The fonts, opened at the first use; nullptr (said once on stderr) when
  // none can be had.
  WaylandText* Text();
  // Waits for the next event, signal or tick and handles it.
  void Pump(ModalSurface* modal);
  bool ShouldLeaveModal() const { return closeRequested_ || terminated_ || displayLost_; }
  void Flush();

 private:
  struct Output {
    WaylandPlatform* Owner = nullptr;
    std::uint32_t Name = 0;
    wl_output* Wl = nullptr;
    zxdg_output_v1* Xdg = nullptr;
    int X = 0, Y = 0, W = 0, H = 0;  // logical, from xdg-output (or the mode)
    int ModeW = 0, ModeH = 0;        // physical pixels
    int Scale = 1;                   // the integer scale wl_output gives
    bool HaveLogical = false;
    // A surface the size of what panels leave free: never shown, only
    // configured, it tells the work area's size.
    wl_surface* Probe = nullptr;
    zwlr_layer_surface_v1* ProbeLayer = nullptr;
    int FreeW = 0, FreeH = 0;
  };
  // A frame uploaded once: its buffer, and its body as input rectangles in
  // its own pixels.
  struct BodyRect {
    int X, Y, W, H;
  };
  struct Frame {
    std::uint64_t Id = 0;
    wl_buffer* Buffer = nullptr;
    int Width = 0, Height = 0;
    std::vector<BodyRect> Body;
    wl_region* Region = nullptr;  // the body in logical pixels at RegionScale
    double RegionScale = 0;
  };
  // The fly's surface on one output, as the compositor has it.
  struct FlyWindow {
    WaylandPlatform* Owner = nullptr;
    wl_surface* Surface = nullptr;
    zwlr_layer_surface_v1* Layer = nullptr;
    wp_viewport* Viewport = nullptr;
    wp_fractional_scale_v1* Fractional = nullptr;
    Output* On = nullptr;
    bool Configured = false;
    int SentFrame = -1;
    int MarginLeft = 0, MarginTop = 0, W = 0, H = 0;
    std::uint32_t InLayer = 2;  // the layer it is in
  };

  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
  static void OnProbeConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t w,
                               std::uint32_t h);
  static void OnFlyConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t w,
                             std::uint32_t h);
  static void OnFlyClosed(void* data, zwlr_layer_surface_v1* layer);
  static void OnFrameDone(void* data, wl_callback* callback, std::uint32_t time);
  void AddOutput(std::uint32_t name, std::uint32_t version);
  void WatchOutput(Output& o);
  void MakeProbe(Output& o);
  void OutputChanged();
  void UpdateMonitors();
  void SetPreferredScale(double scale);
  Output* OutputAt(int x, int y);
  int Logical(int corePixels) const;
  std::uint32_t FlyLayer() const;
  void DestroyFly();
  void DestroyWindow(FlyWindow* w);
  FlyWindow* WindowOf(wl_surface* surface);
  int CoreX(const FlyWindow& w, double x) const;
  int CoreY(const FlyWindow& w, double y) const;
  void CreateFly(Output& on);
  int FrameIndex(const FramePicture& frame);
  wl_region* RegionOf(Frame& f);
  void FreeFrames();
  void Pointer(wl_surface* surface, double x, double y);
  void PointerButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button, bool pressed);
  void WatchCover(std::int64_t now);
  void FireTimerIfDue();
  void BindSeat();
  static const ::wl_pointer_listener kPointer;
  static const ::wl_keyboard_listener kKeyboard;

  std::string why_;
  wl_display* display_ = nullptr;
  wl_registry* wlRegistry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  std::uint32_t layerShellVersion_ = 0;
  xdg_wm_base* wmBase_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_fractional_scale_manager_v1* fractionalManager_ = nullptr;
  zxdg_output_manager_v1* outputManager_ = nullptr;
  std::vector<std::unique_ptr<Output>> outputs_;

  // The core's pixels are the compositor's logical ones times the scale of
  // the output the fly is on: the frames then show one pixel per pixel.
  double scale_ = 1.0;
  std::optional<double> preferredScale_;  // what fractional-scale says, if offered
  std::vector<Monitor> monitors_;
  std::vector<Output*> monitorOutputs_;  // the output of each monitor

  // One surface per output the fly's square touches; the one on the output
  // of its middle first.
  std::vector<std::unique_ptr<FlyWindow>> windows_;
  std::vector<Frame> frames_;
  int frame_ = -1;  // the frame to show, index into frames_
  int left_ = 532, top_ = 318, width_ = 117, height_ = 96;
  bool wantShown_ = false;
  bool topmost_ = true;
  std::uint32_t uploadError_ = 0;  // errno of a frame that could not be made

  // Frame callbacks: a commit asks for one; none for a while means the
  // compositor draws something over the whole fly (a full-screen window).
  wl_callback* frameCallback_ = nullptr;
  std::int64_t frameAskedAt_ = 0;
  bool watchCover_ = false;
  std::optional<Rect> coveredBy_;
  // In the overlay layer only a lock screen or outputs switched off keep the
  // fly from being drawn: that is told as such, not as a full-screen window.
  bool undrawnTold_ = false;
  posix::SessionBus bus_;  // the desktop's lock and screen saver

  // The pointer.
  wl_surface* pointerOn_ = nullptr;
  double pointerX_ = 0, pointerY_ = 0;  // logical, on pointerOn_
  std::uint32_t buttonSerial_ = 0;
  std::optional<std::uint32_t> lastLeftPress_;  // its time, for the double-click
  ModalSurface* modal_ = nullptr;
  ModalSurface* openMenu_ = nullptr;

  // The loop.
  FlyEvents* form_ = nullptr;
  std::optional<std::int64_t> deadline_;
  std::int64_t interval_ = 0;
  bool terminated_ = false;
  bool closeRequested_ = false;
  bool sessionEnding_ = false;
  bool settingsChanged_ = false;
  bool displayLost_ = false;
  bool screensChanged_ = false;
  bool scaleChanged_ = false;
  // What the fly must hear, kept until the dispatch is over.
  std::vector<std::function<void()>> pending_;
  std::vector<Output*> wantedScratch_;      // the outputs the fly's square touches

  std::unique_ptr<WaylandText> text_;
  bool textFailed_ = false;
  posix::SignalPipe signals_;
  posix::FileSettings settings_;
  posix::SettingsWatch settingsWatch_;
  std::string firstArgument_;
  std::string programPath_;
  posix::FlyEntry registry_;
  EmbeddedFrames embedded_;  // the program's frames, before any is uploaded
};

}  // namespace wingabout::wayland
