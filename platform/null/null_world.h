// What a test sets of the null shell's world: the desktop the fly stands on,
// the program it is, the failures to play back and the user's answers to
// boxes and menus. The shell reads it; the events a test queues change the
// parts a real desktop would change (its monitors, its scale, a full-screen
// window), and nothing else writes it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "platform/platform.h"

namespace wingabout {

class NullSettings;

struct NullWorld {
  // What the shell has; which system it plays is the test's word, given to
  // the shell's constructor.
  ShellTraits Has{};
  // Off for a benchmark: no call or update is kept, so what a tick costs
  // (and allocates) is the core's alone.
  bool Recording = true;

  // --- the desktop -------------------------------------------------------------
  int ScreenW = 1920, ScreenH = 1080;
  Rect Area{0, 0, 1920, 1040};
  double Scale = 1.0;  // what DisplayScale answers (not recorded: asked every tick)
  // Several monitors; when unset, one primary monitor of ScreenW x ScreenH
  // at the origin whose work area is Area.
  std::optional<std::vector<Monitor>> MonitorList;
  // A full-screen window with the focus, covering FullScreenArea: the whole
  // first monitor unless a test says otherwise.
  bool FullScreen = false;
  std::optional<Rect> FullScreenArea;

  // --- the program -------------------------------------------------------------
  std::string Program = "/opt/wingabout/wingabout";
  std::string Argument;
  std::uint64_t Clock = 12345;
  std::uint32_t Pid = 4242;
  // What FliesRunning answers: this fly alone unless a test says more.
  int Flies = 1;
  // Frames: the program's own unless a test swaps in other bytes.
  std::map<std::string, std::vector<std::uint8_t>> FrameOverrides;
  // Several flies, one user: when set, the settings live here instead of
  // in the shell's own Store.
  NullSettings* SharedStore = nullptr;

  // --- failures ----------------------------------------------------------------
  // A window that refuses per-pixel alpha, and the system's words for it.
  bool FailLayered = false;
  std::string ErrorText = "Access is denied.\r\n";
  bool FailUpdate = false;  // the picture does not reach the screen
  bool FailLaunch = false;

  // --- the user ----------------------------------------------------------------
  // Called inside a message box or error report, as its nested message loop
  // would run; a test can fire ticks from here.
  std::function<void()> WhileModal;
  // How long each box stays open before the user presses OK, in the order
  // the boxes open; when none is left a box is closed at once.
  std::deque<int> BoxAnswers;
  // The item the user picks when the menu opens (by name); empty dismisses.
  std::string MenuChoice;
  // How the user answers each menu, in the order they open: after looking at
  // it AfterMs, picks Item (by name), or dismisses it when Item is empty.
  // When none is left a menu is answered at once with MenuChoice.
  struct MenuAnswer {
    int AfterMs = 0;
    std::string Item;
  };
  std::deque<MenuAnswer> MenuAnswers;
  // Called while the menu is open, as its loop would run; a test can fire
  // ticks from here. A DismissMenu meanwhile makes the menu return nothing.
  std::function<void()> WhileMenuOpen;
};

}  // namespace wingabout
