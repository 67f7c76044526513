// The null shell's loop, on a fake clock in milliseconds. It hands the fly
// what a real shell's loop would (the timer's ticks, the pointer, closes,
// the desktop's changes) from a queue the test fills.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/geometry.h"
#include "platform/events.h"

namespace wingabout {

// One thing that happens to the fly's window or its desktop, as a shell hears
// of it. Made by the functions below, queued with NullPlatform::QueueAt.
struct NullEvent {
  enum class Kind {
    Enter,            // the pointer comes onto the window
    Move,             // the pointer moves over it
    Press,            // a button goes down over it; the right one opens the menu
    Release,
    DoubleClick,      // two clicks of the left button
    CloseRequest,     // the window's close button, a signal, the session's end
    QueryEndSession,  // the session asks whether it may end
    Screens,          // monitors or work areas changed
    Scale,            // the display's scale changed
    FullScreen,       // a full-screen window came to the front, or went
    SettingsStored,   // another fly stored a setting
  };
  Kind What = Kind::Move;
  int X = 0, Y = 0;  // the pointer, in the window's own coordinates
  TShiftState Shift = 0;
  TMouseButton Button = TMouseButton::mbLeft;
  TCloseReason Reason = TCloseReason::crUser;
  std::optional<std::vector<Monitor>> Monitors{};  // Screens: the new ones; unset keeps them
  double NewScale = 1.0;
  bool InFront = false;                            // FullScreen
  std::optional<Rect> Area{};                      // FullScreen: where; unset: the first monitor
  std::string Name{};                              // SettingsStored: the name and the value now
  bool Value = false;

  static NullEvent Enter(int x, int y);
  static NullEvent Move(int x, int y);
  static NullEvent Press(TMouseButton button, int x, int y);
  static NullEvent Release(TMouseButton button, int x, int y);
  static NullEvent DoubleClick(int x, int y);
  static NullEvent CloseRequest(TCloseReason reason = TCloseReason::crUser);
  static NullEvent QueryEndSession();
  static NullEvent Screens(std::optional<std::vector<Monitor>> monitors);
  static NullEvent Scale(double scale);
  static NullEvent FullScreen(bool inFront, std::optional<Rect> area = std::nullopt);
  static NullEvent SettingsStored(std::string name, bool value);
};

class NullLoop {
 public:
  // The shell the loop runs for: it hands each event on to the fly as that
  // shell would, and says when the program has ended.
  class Shell {
   public:
    virtual void Deliver(FlyEvents& fly, const NullEvent& event) = 0;
    virtual bool Ended() const = 0;

   protected:
    ~Shell() = default;
  };

  explicit NullLoop(Shell& shell) : shell_(shell) {}
  NullLoop(const NullLoop&) = delete;
  NullLoop& operator=(const NullLoop&) = delete;

  // The fake clock. It moves only while the loop runs, from one event or
  // tick to the next; no time passes inside a handler. A box or menu
  // answered after some time runs the loop meanwhile, as a real one's
  // nested loop does: ticks go on, the pointer's motion reaches the fly, its
  // clicks go to the box or menu. A close asked for meanwhile ends the box
  // or menu first; another fly's stored setting is taken up once they are
  // gone. Outside the loop every answer comes at once.
  std::int64_t Now = 0;
  // When the next tick falls due, while the timer runs. Ticks keep their
  // rhythm: the next is due an interval after the last was.
  std::optional<std::int64_t> TickDue;
  int Ticks = 0;  // ticks the loop has delivered

  // Queues an event for the loop to deliver at that time of the fake clock
  // (at once if it has passed). Events of one time come in the order queued,
  // and before a tick due then.
  void QueueAt(std::int64_t atMs, NullEvent event);
  void Queue(NullEvent event) { QueueAt(Now, std::move(event)); }

  // Runs the fly's loop, first showing it when `show` says so: delivers what
  // falls due until `until` (that moment included; unset: until the queue is
  // empty), unless the fly ends first.
  void Run(FlyEvents& fly, bool show, std::optional<std::int64_t> until);
  // A box's or menu's own loop, for as long as the user takes to answer;
  // it ends early on a close asked for, or once `dismissed` is set.
  void Nested(int ms, const bool* dismissed);
  // A box or menu is open inside the loop: clicks go to it.
  bool InBoxOrMenu() const { return nested_ > 0; }

  void StartTimer(int intervalMs);
  void StopTimer();
  // Taken up by the outermost loop, once any box or menu has gone.
  void AskClose(TCloseReason reason) { closeRequest_ = reason; }
  bool CloseAsked() const { return closeRequest_.has_value(); }
  void SettingsArrived() { settingsPending_ = true; }

 private:
  struct Queued {
    std::int64_t At;
    NullEvent Event;
  };
  // Delivers what falls due until `until` (unset: until the queue is empty),
  // or less: until the fly ends, or inside a box or menu until a close is
  // asked for or `dismissed` is set.
  void Pump(std::optional<std::int64_t> until, const bool* dismissed);

  Shell& shell_;
  std::deque<Queued> queue_;  // in the order of their time
  FlyEvents* fly_ = nullptr;  // the fly the loop last ran
  int interval_ = 0;          // the timer's
  int looping_ = 0;           // inside Run
  int nested_ = 0;            // boxes and menus open inside the loop
  std::optional<TCloseReason> closeRequest_;  // waits for the boxes and menus to go
  bool settingsPending_ = false;              // the same
};

}  // namespace wingabout
