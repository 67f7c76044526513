// The fly's state and its main form: the handlers that run the fly, in the
// order its behaviour demands. Written once for every platform.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "behaviour/random.h"
#include "behaviour/sight.h"
#include "behaviour/region.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "settings/menu.h"
#include "settings/sync.h"
#include "sprite/compose.h"
#include "sprite/frame_cache.h"
#include "toolkit/form.h"
#include "toolkit/menu_track.h"
#include "toolkit/timer.h"

namespace wingabout {

// Everything the fly is at a given moment. One per process.
struct FlyState {
  double FlyX = 0.0;         // window's left edge, a multiple of 0.5
  double FlyY = 0.0;         // window's top edge, a multiple of 0.5
  std::int32_t Heading = 0;  // heading of the current run, 1..8
  std::int32_t BaseHeading = 0;  // general direction, 1..8
  std::int32_t StepsLeft = 0;    // moving ticks left in the run
  std::int32_t FrameNo = 1;      // animation frame the next tick names, 1..6
  std::string FrameName = "1_1";  // frame to draw
  std::int32_t HoverTicks = 0;    // ticks left standing still under the mouse, 0..200
  std::uint8_t Opacity = 0;       // whole-window opacity, 255 from start-up on
  // The current frame, premultiplied BGRA (held by Frames; its pixels only
  // until a shell that keeps frames has them).
  const Bitmap32* FrameBitmap = nullptr;
  const DecodedPng* FramePng = nullptr;   // the current frame's size and colour type (held by Frames)
  FrameCache Frames;              // every frame of the set in use drawn so far, composed
  int FrameSet = 100;             // frame set in use, percent of the 60-pixel frames
};

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

inline constexpr int HoverPauseTicks = 200;
inline constexpr int RunTickInterval = 10;
inline constexpr int ShowAnimationMs = 500;

// The main form: its window's Left, Top, Width and Height are the TForm's,
// which tells the shell of them once per handler.
class TfrmMain final : public TForm, public FlyEvents {
 public:
  // The form works on the state it is given; the program entry hands it the
  // process's one FlyState. Random draws come from `random`.
  TfrmMain(Platform& platform, FlyState& state, Random& random);
  TfrmMain(const TfrmMain&) = delete;
  TfrmMain& operator=(const TfrmMain&) = delete;

  // --- what the shells call ----------------------------------------------
  // Each runs its handler through the dispatch: an error raised inside is
  // shown in the application's error report and the program goes on.
  void Show() override;                     // first show: the start-up sequence
  void TimerFired() override;               // one tick of Timer1
  void MouseMoved(TShiftState shift, int x, int y) override;
  void MousePressed(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseReleased(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoubleClicked() override;
  void ScreensChanged() override;           // monitors or work areas changed
  void DisplayScaleChanged() override;      // the display's scale may have changed
  void ContextMenu(int screenX, int screenY) override;  // right-click: opens PopupMenu
  void MenuItemClicked(const TMenuItem& item);  // AutoCheck, then OnClick
  void Close(TCloseReason Reason = TCloseReason::crUser) override;  // any close request
  // The full-screen window that has the focus, or none, each time that
  // changes. The fly hides and stands still while one covers its monitor.
  void FullScreenWindow(std::optional<Rect> area) override;
  // Puts the HideInFullScreen setting into effect: starts watching for
  // full-screen windows when it is on, shows a hidden fly when it is off.
  // Run at start-up, and again whenever the setting is read afresh.
  void FollowFullScreen();
  // The session asks whether it may end: the settings are saved as at a
  // session's close and the answer is yes; the fly walks on until the
  // session really ends (Close with crSession) or the end is cancelled.
  bool QueryEndSession() override;
  // Another fly changed the stored settings: take them up (marks, OnTop)
  // without writing anything back.
  void SettingsChanged() override;
  // Nobody can see the screen (its saver, a lock, the display off), or they
  // can again: the fly sleeps as behind a full-screen window, and wakes
  // where it was.
  void ScreenUnseen(Unseen cause, bool holds) override;

  // The application's title: captions every message box.
  const std::string& Title() const { return title_; }
  bool Closed() const { return closed_; }
  // Whether the fly sleeps, hidden: behind a full-screen window, or while
  // nobody can see the screen.
  bool HiddenForFullScreen() const { return asleep_; }

  // --- components --------------------------------------------------------
  TPopupMenu PopupMenu;
  TTimer Timer1;
  TMenuItem& pmiOnTop;
  TMenuItem& pmiStartUp;
  // The HideInFullScreen setting: on unless the store says 0. No menu item.
  bool HideInFullScreen = true;

  // --- published handlers --------------------------------------------------
  void FormShow(void* Sender);
  void FormCloseQuery(void* Sender, bool& CanClose);
  void FormClose(void* Sender, TCloseAction& Action);
  void FormDblClick(void* Sender);
  void FormMouseMove(void* Sender, TShiftState Shift, int X, int Y);
  void FormMouseDown(void* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void FormMouseUp(void* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Timer1Timer(void* Sender);
  void pmiAboutClick(void* Sender);
  void pmiOnTopClick(void* Sender);
  void pmiStartUpClick(void* Sender);
  void pmiAddClick(void* Sender);
  void Add5flies1Click(void* Sender);
  void pmiExitClick(void* Sender);

  // --- private in spirit; reachable so tests can drive single steps --------
  void DrawFrame();
  void PlanRun(bool NewBase);
  void StartRun(std::int32_t Steps, std::int32_t RunHeading, std::int32_t Delay);
  void LoadSettings();
  void SaveSettings();
  void FollowSettings();

 private:
  template <class F>
  void Dispatch(F&& handler);
  void ShowMessage(std::string_view text);
  void ShowErrorReport(std::string_view text);
  void ReportDrawFailure(int kind, std::string_view text);
  void UpdateSleep();
  double FollowDisplayScale();
  // The body box of the frame set in use.
  BodyBox Body() const;
  // Puts a fly that lies outside every work area at the nearest place
  // inside. True when it moved.
  bool BringBackIfLost(const std::vector<Monitor>& monitors);
  SettingMarks Marks() { return {pmiStartUp.Checked, pmiOnTop.Checked, HideInFullScreen}; }
  void SaveClick(std::string_view name, bool value);
  void LaunchCopies(int count);
  void ReportSaveFailure(std::string_view text);

  Platform& platform_;
  FlyState& state_;
  Random& random_;
  std::string title_;
  int modalDepth_ = 0;
  bool shown_ = false;
  bool closed_ = false;
  bool closing_ = false;
  TCloseReason closeReason_ = TCloseReason::crUser;  // of the close or query in progress
  unsigned reportedDrawFailures_ = 0;  // bit per kind, cleared by a good draw
  bool frameFailureTold_ = false;      // a frame that could not be had, told; cleared by one made
  std::optional<Rect> fullScreenArea_;  // as the shell last reported it
  bool watchingFullScreen_ = false;
  UnseenCauses unseen_;                 // as the shell last told of each
  bool asleep_ = false;                 // hidden, its clock stopped
  bool resumeTimer_ = false;           // Timer1 was running when the fly fell asleep
  // What the shell has, its frames, and the desktop as it last told of it:
  // asked once, so that a walking tick asks the shell nothing.
  const ShellTraits has_;
  FrameSource& frames_;
  double scale_ = 1.0;
  std::vector<Monitor> monitors_;
  TMenuTracker menu_;     // the popup menu while open, and what waits for it to go
  SettingsSync settings_;  // the marks and the store kept in step
};

// The process's fly and its main form. The state is created before the form
// and outlives it, so no draw can find its buffers gone.
extern FlyState Fly;
extern TfrmMain* frmMain;

}  // namespace wingabout
