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
#include "platform/x11/x11_stack.h"
#include "platform/x11/x11_text.h"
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
  int WindowLeft() override { return left_; }
  int WindowTop() override { return top_; }
  void SetWindowLeft(int left) override { left_ = left; }
  void SetWindowTop(int top) override { top_ = top; }
  void SetWindowWidth(int width) override { width_ = width; }
  void SetWindowHeight(int height) override { height_ = height; }
  bool MakeLayered(std::uint32_t& errorCode) override;
  std::string SystemErrorText(std::uint32_t errorCode) override { return connection_.ErrorText(errorCode); }
  bool UpdateLayered(const LayeredUpdate& update) override;
  void SetTopmost(bool topmost) override;
  void HideApplicationWindow() override {}
  void SetOwnerToDesktop() override {}
  void AnimateShow(int milliseconds) override;
  void ShowPlain() override;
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
  void HideWindow() override;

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
  void CreateWindow();
  void FlushGeometry();
  int UploadFrame(const LayeredUpdate& update, std::uint64_t key);
  void FreeFrames();
  void ApplyShape();
  void UpdateCompositing();
  void CheckFramed();
  long EventMask();
  void MapFly();
  void WriteNetWmState();
  void WriteSizeHints();
  enum class Cover { Yes, Never, NotNow };
  Cover Covers(Window w);
  bool IsOurs(Window w, int depth);
  void RaiseIfCovered();
  bool StackCheckWanted() const;
  void CheckStackIfDue();
  void LowerBeneathWindows();
  void HandleEvent(XEvent& event, bool modal);
  void FireTimerIfDue();
  void ReportFullScreen();
  static int OnIoError(Display* display);
  static void OnSignal(int signal);

  // --- the connection ---
  X11Connection connection_;

  // --- the fly's window ---
  Window window_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  Colormap colormap_ = 0;
  bool argb_ = false;
  GC gc_ = nullptr;
  // Every frame shown goes up once, as a pixmap of the window's depth; its
  // outline stays here as the rectangles a shape request takes. A step then
  // only points the window at the pixmap.
  struct ServerFrame {
    std::uint64_t Key = 0;      // the frame's id (top bit set), or FrameKey of its pixels
    std::uint64_t MaskKey = 0;  // FrameKey of the outline
    Pixmap Picture = 0;
    std::vector<XRectangle> Outline;
    std::uint64_t LastUse = 0;
  };
  std::vector<ServerFrame> frames_;
  int shownFrame_ = -1;  // index into frames_, -1 before the first draw
  std::uint64_t useClock_ = 0;
  std::vector<std::uint8_t> maskScratch_;
  std::vector<OutlineRect> outlineScratch_;
  std::optional<std::uint64_t> shapedKey_;  // MaskKey of the outline the window has
  // Steps that showed a frame already on the server, the requests they sent,
  // and the events that came in once the first step was shown; looks at the
  // stack and the windows asked about in them.
  struct {
    unsigned long Steps = 0, Requests = 0, Events = 0, Looks = 0, Asked = 0;
  } stepStats_;
  bool compositing_ = false;
  bool boundingShaped_ = false;
  bool reparented_ = false;  // a WM's frame holds the window
  bool mapped_ = false;
  bool topmost_ = false;
  bool withdrawn_ = false;  // hidden behind a full-screen window; the WM let it go

  // Where the core wants the window, and where X has been told it is.
  int left_ = 532, top_ = 318, width_ = 117, height_ = 96;
  int sentLeft_ = 532, sentTop_ = 318, sentWidth_ = 117, sentHeight_ = 96;

  // --- the desktop, cached until its properties change ---
  Screens screens_{connection_};
  std::uint32_t windowError_ = 0;   // an X error that made the window unusable

  // --- the loop ---
  FlyEvents* form_ = nullptr;
  std::optional<std::int64_t> deadline_;
  std::int64_t interval_ = 0;
  std::int64_t stackCheckAt_ = 0;  // next look at the stack under a compositor
  StackMemory stackMemory_;        // windows above the fly that never cover it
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
