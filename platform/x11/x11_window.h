// The fly's window: a 32-bit ARGB window where the server has such a visual,
// override-redirect (a managed dock under mutter's Xwayland), never focused. Every frame it shows goes up to the
// server once, as a pixmap kept by the frame's id (x11_frames.h); a step then
// only points the window at that pixmap and, when the outline differs, sets
// its shape. Without a compositor it shows the frame blended with the
// wallpaper (x11_blend.h).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/draw/pacing.h"
#include "platform/x11/x11_blend.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_frames.h"
#include "platform/x11/x11_managed.h"
#include "platform/x11/x11_refresh.h"
#include "platform/x11/x11_renewal.h"

namespace wingabout::x11 {

class Stacking;

class FlyWindow {
 public:
  FlyWindow(X11Connection& connection, Stacking& stacking) : connection_(connection), stacking_(stacking) {}
  ~FlyWindow();
  FlyWindow(const FlyWindow&) = delete;
  FlyWindow& operator=(const FlyWindow&) = delete;

  // Creates the window, hidden, where the core last placed it.
  void Create();
  Window Id() const { return id_; }
  bool Mapped() const { return mapped_; }
  // Where the core last put the window.
  Rect Bounds() const;
  // Moves the window to (left, top), sizes it to the frame and shows the
  // frame: one configure at most, then the frame's pixmap. The outcome says
  // why a window the server refused cannot show it, and whether it did.
  ShowOutcome Show(int left, int top, const FramePicture& frame);
  // Moves the window, keeping its size and picture: one configure.
  void Move(int left, int top);
  // Maps the window: on top with OnTop, beneath the windows without.
  void Map();
  // Takes the window off the screen as ICCCM withdraws a window.
  void Withdraw();
  // Takes the window off the screen as the program ends.
  void Unmap();
  // Keeps the window above ordinary windows, or beneath them.
  void SetTopmost(bool topmost);

  // A compositor may have started or stopped.
  void UpdateCompositing();
  // The root's wallpaper may have changed (_XROOTPMAP_ID): what the fly
  // blends its soft pixels with where no compositor does.
  void WallpaperChanged();
  // A window manager came or went: it takes or gives back our window.
  void WindowManagerChanged();
  // A property of the window changed: a WM may have framed it.
  void PropertyChanged();
  // Something covers part of the window.
  void Obscured();
  // When the stack should next be looked at; none while nothing asks for it.
  std::optional<std::int64_t> NextStackLook() const;
  // Looks at the stack above the window if that is wanted and due.
  void LookAtStackIfDue();
  // A step held back by the pacing (at most one picture per refresh): when
  // it is due, and showing it then. The next tick usually shows a later one
  // first; the last step of a run is shown here.
  std::optional<std::int64_t> HeldStepDue() const;
  void ShowHeldStepIfDue(std::int64_t now);
  // The monitors or their modes changed: their rates are read again.
  void ScreensChanged();
  // When the input shape is next renewed for a compositor that forgets it
  // (x11_renewal.h), and renewing it then.
  std::optional<std::int64_t> ShapeRenewalDue() const { return renewal_.Due(); }
  void RenewShapeIfDue(std::int64_t now);

 private:
  struct HeldStep {
    int Left = 0, Top = 0;
    FramePicture Frame;  // by its id alone: a frame the server holds
  };
  void ShowHeldStep();
  draw::FramePacer pacer_;
  std::vector<MonitorRate> rates_;  // each monitor's refresh rate
  std::optional<HeldStep> held_;
  // A place and size of the window.
  struct Box {
    int Left = 532, Top = 318, Width = 117, Height = 96;
  };

  static long EventMask();
  FlyWindowKind ChosenKind();
  void BecomeManaged();
  void WriteNetWmState();
  void WriteSizeHints();
  bool Draw(int left, int top, const FramePicture& frame, bool& needsPixels);
  void FlushGeometry();
  void ApplyShape();
  void ChangedOnScreen();
  bool Blending() const;
  void Blend(ServerFrame& frame);
  void CheckFramed();
  bool StackCheckWanted() const;

  X11Connection& connection_;
  Stacking& stacking_;

  // --- the window ---
  Window id_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  Colormap colormap_ = 0;
  bool argb_ = false;
  GC gc_ = nullptr;
  std::uint32_t error_ = 0;  // an X error that made the window unusable
  FlyWindowKind kind_ = FlyWindowKind::OverrideRedirect;
  Box wanted_;               // where the core wants the window
  Box sent_;                 // where X has been told it is

  // --- its state on the screen ---
  bool compositing_ = false;
  bool boundingShaped_ = false;
  bool reparented_ = false;  // a WM's frame holds the window
  bool mapped_ = false;
  bool topmost_ = false;
  bool withdrawn_ = false;  // hidden behind a full-screen window; the WM let it go

  // --- the frames on the server, and their blend with the wallpaper ---
  ServerFrames frames_{connection_};
  WallpaperBlend blend_{connection_};
  std::optional<std::uint64_t> shapedKey_;  // MaskKey of the outline the window has
  ShapeRenewal renewal_;
  bool outlineTrimmed_ = false;  // a renewal has one pixel of the outline out
};

}  // namespace wingabout::x11
