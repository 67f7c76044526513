#include "app/Unit1.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "behaviour/fullscreen.h"
#include "behaviour/movement.h"
#include "behaviour/region.h"
#include "behaviour/sight.h"
#include "settings/settings.h"

namespace wingabout {
namespace {

enum DrawFailure : unsigned { kLayeredFailed = 1, kUpdateFailed = 2 };

constexpr int kAddsPerBatch = 5;

// A failure already told since the last good draw: the handler ends as the
// failure ends it, and no box or log line tells it again.
struct AlreadyReported {};

// Counts a report as open for as long as it is on the screen, however it
// ends.
class ModalScope {
 public:
  explicit ModalScope(int& depth) : depth_(depth) { ++depth_; }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
  ~ModalScope() { --depth_; }

 private:
  int& depth_;
};

}  // namespace

FlyState Fly;
TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(Platform& platform, FlyState& state, Random& random)
    : TForm(platform),
      PopupMenu(BuildPopupMenu()),
      Timer1(platform, RunTickInterval),
      pmiOnTop(*PopupMenu.Find("pmiOnTop")),
      pmiStartUp(*PopupMenu.Find("pmiStartUp")),
      platform_(platform),
      state_(state),
      random_(random),
      title_(ApplicationTitle(platform.ProgramPath())),
      has_(platform.Traits()),
      frames_(platform.Frames()),
      menu_(platform),
      settings_(platform) {
  // The menu's OnClick events, as the form's design wires them.
  const std::pair<const char*, void (TfrmMain::*)(void*)> handlers[] = {
      {"pmiAbout", &TfrmMain::pmiAboutClick}, {"pmiOnTop", &TfrmMain::pmiOnTopClick},
      {"pmiStartUp", &TfrmMain::pmiStartUpClick}, {"pmiAdd", &TfrmMain::pmiAddClick},
      {"Add5flies1", &TfrmMain::Add5flies1Click}, {"pmiExit", &TfrmMain::pmiExitClick}};
  // (A structured binding cannot be captured before C++20's P1091, which
  // clang 14 does not implement: the pair's member is copied out.)
  for (const auto& entry : handlers)
    PopupMenu.Find(entry.first)->OnClick = [this, handler = entry.second](void* Sender) {
      (this->*handler)(Sender);
    };
}

// ---------------------------------------------------------------------------
// Dispatch: what the shells call

// The window's Left and Top reach the shell once the handler is over, as one
// move, unless the handler drew (the draw carries them).
template <class F>
void TfrmMain::Dispatch(F&& handler) {
  try {
    std::forward<F>(handler)();
  } catch (const AlreadyReported&) {
  } catch (const std::exception& e) {
    ShowErrorReport(e.what());
  }
  Flush();
}

void TfrmMain::Show() {
  if (shown_) return;
  shown_ = true;
  try {
    FormShow(nullptr);
    Flush();
  } catch (const AlreadyReported&) {
    platform_.ShowWindow();
  } catch (const std::exception& e) {
    // The start-up ended early: report it, then show the window plainly.
    ShowErrorReport(e.what());
    platform_.ShowWindow();
  }
}

void TfrmMain::TimerFired() {
  // While one of our reports is open its nested message loop keeps
  // delivering ticks; drop them rather than draw (and maybe report) inside it.
  if (closed_ || modalDepth_ > 0 || !Timer1.Enabled()) return;
  Dispatch([this] { Timer1Timer(nullptr); });
  // A step may carry the fly onto the monitor of a full-screen window.
  if (fullScreenArea_) UpdateSleep();
}

void TfrmMain::MouseMoved(TShiftState shift, int x, int y) {
  Dispatch([&] { FormMouseMove(nullptr, shift, x, y); });
}

void TfrmMain::MousePressed(TMouseButton button, TShiftState shift, int x, int y) {
  Dispatch([&] { FormMouseDown(nullptr, button, shift, x, y); });
}

void TfrmMain::MouseReleased(TMouseButton button, TShiftState shift, int x, int y) {
  Dispatch([&] { FormMouseUp(nullptr, button, shift, x, y); });
}

void TfrmMain::DoubleClicked() {
  Dispatch([this] { FormDblClick(nullptr); });
}

void TfrmMain::ContextMenu(int screenX, int screenY) {
  if (closed_ || menu_.Open()) return;
  Flush();
  const TMenuItem* chosen = menu_.Track(PopupMenu, screenX, screenY);
  // A report that came up while the menu was open waited for it to go.
  for (const TMenuTracker::Report& report : menu_.TakeHeld()) {
    if (report.IsError)
      ShowErrorReport(report.Text);
    else
      ShowMessage(report.Text);
  }
  if (chosen) MenuItemClicked(*chosen);
}

void TfrmMain::MenuItemClicked(const TMenuItem& clicked) {
  TMenuItem* item = PopupMenu.Find(clicked.Name);
  if (!item || !item->Visible || !item->Enabled || item->IsSeparator()) return;
  if (item->AutoCheck) item->Checked = !item->Checked;  // the handler sees the new mark
  if (item->OnClick) {
    const TMenuItem::Handler onClick = item->OnClick;
    Dispatch([&onClick, item] { onClick(item); });
  }
}

void TfrmMain::Close(TCloseReason Reason) {
  if (closing_ || closed_) return;
  closing_ = true;
  closeReason_ = Reason;
  bool canClose = true;
  Dispatch([&] { FormCloseQuery(nullptr, canClose); });
  if (canClose) {
    TCloseAction action = TCloseAction::caFree;
    Dispatch([&] { FormClose(nullptr, action); });
    Timer1.SetEnabled(false);
    closed_ = true;
    platform_.Terminate();
  }
  closeReason_ = TCloseReason::crUser;
  closing_ = false;
}

void TfrmMain::FullScreenWindow(std::optional<Rect> area) {
  fullScreenArea_ = area;
  UpdateSleep();
}

void TfrmMain::FollowFullScreen() {
  // Watched only once it matters: with the setting off nothing changes.
  if (HideInFullScreen && !watchingFullScreen_) {
    watchingFullScreen_ = true;
    fullScreenArea_ = platform_.WatchFullScreen();
  }
  UpdateSleep();
}

// Hides the fly and stops its clock while nobody can see it (a full-screen
// window has the focus on its monitor, the screen is saved, locked or off),
// and brings it back where it was, in the middle of its run, once that ends.
// A sleeping fly neither draws nor wakes up.
void TfrmMain::UpdateSleep() {
  // A closed fly stays as the close left it.
  if (!shown_ || closed_) return;
  // A full-screen window covers its whole monitor: the fly is behind it when
  // the middle of its window lies inside.
  const int size = FrameSizeOf(state_.FrameSet);
  const Rect window{Left(), Top(), Left() + size, Top() + size};
  const bool covered = fullScreenArea_ && FullScreenCoversFly(*fullScreenArea_, window);
  const bool sleep = FlySleeps(unseen_, covered, HideInFullScreen);
  if (sleep == asleep_) return;
  asleep_ = sleep;
  if (sleep) {
    resumeTimer_ = Timer1.Enabled();
    Timer1.SetEnabled(false);
    platform_.HideWindow();
    return;
  }
  // The same frame at the same place, in case the system dropped the
  // picture of the hidden window; the run goes on from where it stopped.
  Dispatch([this] { DrawFrame(); });
  platform_.ShowWindow();
  if (resumeTimer_) Timer1.SetEnabled(true);
}

void TfrmMain::ScreenUnseen(Unseen cause, bool holds) {
  unseen_.Set(cause, holds);
  UpdateSleep();
}

bool TfrmMain::QueryEndSession() {
  if (closing_ || closed_) return true;
  closing_ = true;
  closeReason_ = TCloseReason::crSession;
  bool canClose = true;
  Dispatch([&] { FormCloseQuery(nullptr, canClose); });
  closeReason_ = TCloseReason::crUser;
  closing_ = false;
  return canClose;
}

void TfrmMain::SettingsChanged() {
  // A report or the menu may be open; the shells call this from their own
  // loop only, so the marks never change under an open menu.
  if (!shown_ || closing_ || closed_) return;
  Dispatch([this] { FollowSettings(); });
}

void TfrmMain::ShowMessage(std::string_view text) {
  if (menu_.Hold(false, text)) return;
  Flush();
  ModalScope open(modalDepth_);
  platform_.Tell(MessageKind::Plain, title_, text);
}

void TfrmMain::ShowErrorReport(std::string_view text) {
  if (menu_.Hold(true, text)) return;
  Flush();
  ModalScope open(modalDepth_);
  platform_.Tell(MessageKind::ErrorReport, title_, text);
}

// ---------------------------------------------------------------------------
// Start-up and close

void TfrmMain::FormShow(void*) {
  LoadSettings();
  // Where the program has a taskbar window of its own (Windows): off the
  // taskbar, the desktop as the fly's owner.
  if (has_.HasTaskbarWindow) platform_.LeaveTaskbar();
  random_.Seed(MixSeed(platform_.ClockTicks(), platform_.ProcessId()));
  // The scale and the monitors are read once here; from now on the shell
  // tells of every change (DisplayScaleChanged, ScreensChanged), so no tick
  // asks.
  scale_ = platform_.DisplayScale();
  state_.FrameSet = FrameSetFor(scale_);
  // The window's top-left corner at the centre of the primary monitor, the
  // whole monitor counted, taskbar and all.
  monitors_ = platform_.Monitors();
  const std::vector<Monitor>& monitors = monitors_;
  const Rect screen = PrimaryMonitor(monitors).Bounds;
  state_.FlyX = screen.Left + (screen.Right - screen.Left) / 2;
  state_.FlyY = screen.Top + (screen.Bottom - screen.Top) / 2;
  if (platform_.FirstArgument() == AddArgument) {
    // An added copy starts at its own random place inside the allowed
    // region, on any monitor, so five flies added at once do not sit on top
    // of each other. The window and the fly's position both take it before
    // the first draw. A larger frame set's body needs the larger room.
    if (const std::optional<Position> place = DrawPlaceInside(random_, monitors, Body())) {
      state_.FlyX = place->X;
      state_.FlyY = place->Y;
    }
  }
  SetLeft(static_cast<int>(state_.FlyX));
  SetTop(static_cast<int>(state_.FlyY));
  PlanRun(true);
  state_.Opacity = 255;
  DrawFrame();
  FollowFullScreen();
  // A fly that starts asleep (behind a full-screen window, on a locked
  // screen) first appears when it wakes.
  // It grows in where the system can animate it, and shows at once elsewhere.
  if (asleep_) return;
  if (has_.AnimatedShow)
    platform_.AnimateShow(ShowAnimationMs);
  else
    platform_.ShowWindow();
}

void TfrmMain::FormCloseQuery(void*, bool& CanClose) {
  // A save that fails is reported, but never keeps the fly from closing:
  // otherwise a read-only settings store would make it impossible to quit.
  try {
    // What another fly stored since our last look is what is current; the
    // save writes that, so closing this fly never undoes another's choice.
    // The lock keeps another fly's click from landing between the two.
    StoreLock lock(platform_.Settings());
    FollowSettings();
    SaveSettings();
  } catch (const std::exception& e) {
    ReportSaveFailure(e.what());
  }
  (void)CanClose;  // the close query never refuses
}

void TfrmMain::ReportSaveFailure(std::string_view text) {
  // At the session's end nobody answers a box, and the session would wait
  // for it before killing us: the failure goes to the log instead.
  if (closeReason_ == TCloseReason::crSession)
    platform_.Tell(MessageKind::Log, title_, text);
  else
    ShowErrorReport(text);
}

void TfrmMain::FormClose(void*, TCloseAction&) {}

void TfrmMain::FormDblClick(void*) { Close(); }

void TfrmMain::FormMouseDown(void*, TMouseButton, TShiftState, int, int) {}

void TfrmMain::FormMouseUp(void*, TMouseButton, TShiftState, int, int) {}

// ---------------------------------------------------------------------------
// Movement

void TfrmMain::FormMouseMove(void*, TShiftState, int, int) { state_.HoverTicks = HoverPauseTicks; }

void TfrmMain::PlanRun(bool NewBase) {
  const RunPlan plan = DrawRunPlan(random_, state_.BaseHeading, NewBase);
  StartRun(plan.Steps, plan.Heading, plan.Delay);
}

void TfrmMain::StartRun(std::int32_t Steps, std::int32_t RunHeading, std::int32_t Delay) {
  state_.StepsLeft = Steps;
  state_.Heading = RunHeading;
  Timer1.SetInterval(Delay);
  Timer1.SetEnabled(true);
}

void TfrmMain::Timer1Timer(void*) {
  Timer1.SetInterval(RunTickInterval);
  if (state_.HoverTicks > 0) {
    --state_.HoverTicks;
    return;
  }
  FollowDisplayScale();
  state_.FrameName = FrameNameOf(state_.Heading, state_.FrameNo);
  state_.FrameNo = NextFrameNo(state_.FrameNo);

  // The monitors as the shell last told of them: a new screen, a moved
  // taskbar or a monitor unplugged counts from the change on.
  const std::vector<Monitor>& monitors = monitors_;
  BringBackIfLost(monitors);

  // The window goes where the last step led; the fly is one step ahead.
  // The shell hears of it with the draw, or as a move when the step is
  // refused.
  SetLeft(RoundHalfEven(state_.FlyX));
  SetTop(RoundHalfEven(state_.FlyY));

  // Steps, margins and nudges grow with the frame; the ticks keep their time.
  const double scale = WalkScaleOf(state_.FrameSet);
  const BodyBox body = Body();
  const double wasX = state_.FlyX, wasY = state_.FlyY;
  const StepDelta step = HeadingStep(state_.Heading);
  state_.FlyX += step.Dx * scale;
  state_.FlyY += step.Dy * scale;

  if (InsideRegion(state_.FlyX, state_.FlyY, monitors, body)) {
    DrawFrame();
    --state_.StepsLeft;
    if (state_.StepsLeft < 1) {
      Timer1.SetEnabled(false);
      PlanRun(false);
    }
    return;
  }
  // Nudged back toward the monitor it stood on. Where that alone would still
  // leave the body over a seam no monitor shows, it stays where it stood.
  if (!monitors.empty()) {
    double x = state_.FlyX, y = state_.FlyY;
    NudgeToward(x, y, monitors[HomeMonitor(wasX, wasY, monitors, body)].WorkArea, body, NudgeBack * scale);
    if (!InsideRegion(x, y, monitors, body) && InsideRegion(wasX, wasY, monitors, body)) {
      x = wasX;
      y = wasY;
    }
    state_.FlyX = x;
    state_.FlyY = y;
  }
  Timer1.SetEnabled(false);
  PlanRun(true);
}

// Takes the frame set that suits the display's scale now (Xft.dpi changed,
// the window moved to a monitor of another DPI). The fly keeps its middle
// where it was, so it grows or shrinks in place. Returns how far its corner
// moved along each axis: 0 when the set stays.
double TfrmMain::FollowDisplayScale() {
  const int set = FrameSetFor(scale_);
  if (set == state_.FrameSet) return 0.0;
  const double shift = (FrameSizeOf(state_.FrameSet) - FrameSizeOf(set)) / 2.0;
  state_.FlyX += shift;
  state_.FlyY += shift;
  state_.FrameSet = set;
  return shift;
}

// A new Xft.dpi, or the window on a monitor of another DPI: the fly takes
// its new size at once, in place, even while it rests or is held under the
// pointer (its ticks may be seconds away then).
void TfrmMain::DisplayScaleChanged() {
  scale_ = platform_.DisplayScale();
  if (!shown_ || closed_) return;
  Dispatch([this] {
    const double moved = FollowDisplayScale();
    if (moved == 0.0) return;
    // The window stands where it is drawn, which during a run is a step
    // behind the fly: it keeps its own middle.
    const int shift = RoundHalfEven(moved);
    SetLeft(Left() + shift);
    SetTop(Top() + shift);
    if (!asleep_) DrawFrame();
  });
}

// The body box of the frame set in use: 20..40 in the 60-pixel frame.
BodyBox TfrmMain::Body() const { return BodyBoxOf(WalkScaleOf(state_.FrameSet)); }

bool TfrmMain::BringBackIfLost(const std::vector<Monitor>& monitors) {
  // Only a fly that no work area shows at all: one still partly inside
  // walks back by the nudges.
  const BodyBox body = Body();
  if (!WhollyOutside(state_.FlyX, state_.FlyY, monitors, body)) return false;
  const std::optional<Position> home = NearestInside(state_.FlyX, state_.FlyY, monitors, body);
  if (!home) return false;
  state_.FlyX = home->X;
  state_.FlyY = home->Y;
  return true;
}

void TfrmMain::ScreensChanged() {
  // A change of screens may bring a new scale too (an output of another
  // scale, the desktop's size): the next step takes it.
  monitors_ = platform_.Monitors();
  scale_ = platform_.DisplayScale();
  if (!shown_ || closed_) return;
  Dispatch([this] {
    // A fly the change left outside every work area comes back at once, not
    // at the next tick, which may be a rest of seconds away. The window
    // stands a step behind the fly, so it may be lost while the fly is not:
    // it then goes to where the fly already is.
    const std::vector<Monitor>& monitors = monitors_;
    const bool windowLost = WhollyOutside(Left(), Top(), monitors, Body());
    if (!BringBackIfLost(monitors) && !windowLost) return;
    SetLeft(RoundHalfEven(state_.FlyX));
    SetTop(RoundHalfEven(state_.FlyY));
  });
  // Moved, or the monitors under a full-screen window changed.
  if (fullScreenArea_) UpdateSleep();
}

// ---------------------------------------------------------------------------
// Drawing

void TfrmMain::ReportDrawFailure(int kind, std::string_view text) {
  // One report per kind of failure until a draw goes through again, so a
  // broken display does not bury the user in identical boxes.
  const unsigned bit = static_cast<unsigned>(kind);
  if (reportedDrawFailures_ & bit) return;
  reportedDrawFailures_ |= bit;
  ShowMessage(text);
}

// The window takes the frame's size and shows it where Left and Top stand,
// in one call to the shell, after the layered style where that is a step of
// its own. Its two failures are reported apart: a window
// that refuses per-pixel alpha in the system's words, a refused picture as
// "No!!!!!". The draw tries the picture either way.
void TfrmMain::DrawFrame() {
  bool failed = false;
  // Where the style is a step of its own it comes first, and a refusal is
  // told before the frame is made, whatever becomes of the frame.
  if (has_.LayeredStyle) {
    const std::string refused = platform_.MakeLayered();
    if (!refused.empty()) {
      failed = true;
      ReportDrawFailure(kLayeredFailed, TrimErrorText(refused));
    }
  }
  // Composed at its first draw in this set, then only looked up. A frame
  // that cannot be had (out of memory, a damaged resource) is told once,
  // not at every tick of a walk, until a frame is made again.
  const std::uint32_t id = FrameIdOf(state_.FrameName, state_.FrameSet);
  const CachedFrame* frame = nullptr;
  const int composed = state_.Frames.Compositions();
  try {
    frame = &state_.Frames.Get(frames_, state_.FrameName, state_.FrameSet);
  } catch (const std::exception&) {
    if (frameFailureTold_) throw AlreadyReported{};
    frameFailureTold_ = true;
    throw;
  }
  if (state_.Frames.Compositions() != composed) frameFailureTold_ = false;
  const auto show = [&] {
    return ShowFrame({id, frame->Png.Width, frame->Png.Height, frame->Picture.Bits, state_.Opacity});
  };
  SetWidth(frame->Png.Width);
  SetHeight(frame->Png.Height);
  ShowOutcome shown = show();
  if (shown.NeedsPixels) {
    // The shell let go of a frame it had: it gets the pixels once more.
    frame = &state_.Frames.Get(frames_, state_.FrameName, state_.FrameSet, true);
    shown = show();
  }
  state_.FramePng = &frame->Png;
  state_.FrameBitmap = &frame->Picture;
  // A shell that holds what it has shown needs no copy of ours.
  if (shown.Shown && has_.KeepsFrames) state_.Frames.DropPixels(state_.FrameName);

  if (!shown.WindowRefused.empty()) {
    failed = true;
    ReportDrawFailure(kLayeredFailed, TrimErrorText(shown.WindowRefused));
  }
  if (!shown.Shown) {
    failed = true;
    ReportDrawFailure(kUpdateFailed, "No!!!!!");
  }
  if (!failed) reportedDrawFailures_ = 0;
}

// ---------------------------------------------------------------------------
// Settings

void TfrmMain::LoadSettings() {
  std::vector<std::string> problems;
  settings_.Read(Marks(), problems);
  for (const std::string& problem : problems) ShowErrorReport(problem);
  pmiOnTopClick(nullptr);
}

// Takes up the stored settings as they are now, silently: the marks follow
// the store, and what changed is put into effect. Nothing is written.
void TfrmMain::FollowSettings() {
  const bool onTop = pmiOnTop.Checked;
  const bool hideInFullScreen = HideInFullScreen;
  std::vector<std::string> unread;  // the start-up has reported what is wrong
  settings_.Read(Marks(), unread);
  if (pmiOnTop.Checked != onTop) pmiOnTopClick(nullptr);
  if (HideInFullScreen != hideInFullScreen) FollowFullScreen();
}

void TfrmMain::SaveSettings() { settings_.Save(Marks()); }

// A click stores its own value at once, so every running fly follows it.
void TfrmMain::SaveClick(std::string_view name, bool value) { settings_.SaveClick(name, value, pmiStartUp.Checked); }

// ---------------------------------------------------------------------------
// Menu commands

void TfrmMain::pmiAboutClick(void*) { platform_.OpenAddress(HomePage); }

void TfrmMain::pmiOnTopClick(void* Sender) {
  platform_.SetTopmost(pmiOnTop.Checked);
  // A click (Sender is the item) is stored at once; applying the stored
  // mark at start-up writes nothing.
  if (Sender) SaveClick(OnTopValue, pmiOnTop.Checked);
}

void TfrmMain::pmiStartUpClick(void*) { SaveClick(StartUpWriteName, pmiStartUp.Checked); }

void TfrmMain::pmiAddClick(void*) { LaunchCopies(1); }

void TfrmMain::Add5flies1Click(void*) { LaunchCopies(kAddsPerBatch); }

// Starts `count` more flies, as many as the limit leaves room for; a failed
// launch is not reported and does not stop the others. Each fly is an X
// client (a window and its frames on Windows): past the limit the user is
// told, instead of a display that can take no more programs.
void TfrmMain::LaunchCopies(int count) {
  const int running = platform_.FliesRunning();
  const int room = running < 0 ? count : std::clamp(MaxFlies - running, 0, count);
  for (int i = 0; i < room; ++i) platform_.LaunchCopy(AddArgument);
  if (room < count) ShowMessage(FormatMessage(TooManyFliesMessage, std::to_string(MaxFlies)));
}

void TfrmMain::pmiExitClick(void*) { Close(); }

}  // namespace wingabout
