// What a test observes of the null shell: every call in order, with the
// pictures and boxes it was handed, and the state a person would see of the
// window. The shell writes it; a test reads it, and may clear a list to
// watch only what comes next.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wingabout {

// What a person sees of the fly's window.
struct NullWindow {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Shown = false;
  bool Above = false;       // kept above ordinary windows
  std::uint32_t Frame = 0;  // the FrameId of the picture it shows; 0 before the first
  friend bool operator==(const NullWindow&, const NullWindow&) = default;
};

struct NullRecord {
  // One ShowFrame as the shell was asked it.
  struct Update {
    int X = 0, Y = 0;  // where the window's top-left corner was to go
    int Width = 0, Height = 0;
    std::uint32_t Frame = 0;  // the picture's FrameId
    std::uint8_t Opacity = 0;
    std::vector<std::uint8_t> PixelsCopy;  // the pixels as they were at the show
  };
  struct Box {
    std::string Title;
    std::string Text;
  };

  // Every call in order, e.g. "ShowFrame(1_1,960,540)", "MoveWindow(958,537)",
  // "StartTimer(412)".
  std::vector<std::string> Calls;
  std::vector<Update> Updates;

  // The window as the shell was last told of it.
  int Left = 532, Top = 318, Width = 117, Height = 96;
  bool Visible = false;
  std::optional<bool> Topmost;
  std::uint32_t ShownFrame = 0;  // the FrameId of the last show that went through
  // With Has.KeepsFrames: the frames shown with their pixels, which a show
  // by Id alone finds. Clearing it stands for a shell that let them go.
  std::set<std::uint32_t> Held;

  bool TimerRunning = false;
  int TimerInterval = 0;
  bool Terminated = false;

  std::vector<Box> Messages;
  std::vector<Box> ErrorReports;
  std::vector<Box> Logged;             // errors written to the log, not shown
  bool MenuOpen = false;
  bool MenuDismissed = false;          // by the fly, while it was open
  std::vector<std::string> Launches;   // the argument of each launched copy
  std::vector<std::string> Addresses;  // addresses opened
  std::vector<bool> SessionAnswers;    // the fly's answer to each QueryEndSession
  // Whether the form watches for a full-screen window. The watch's start is
  // not among the Calls: it asks, it does not act.
  bool WatchingFullScreen = false;
  int DecodeCount = 0;

  // What a person sees of the window now.
  NullWindow Window() const;
};

// "ShowFrame(1_1,960,540)" for the first frame of the 60-pixel set,
// "ShowFrame(4_2@200,...)" for one of a larger set, "pixels" in place of the
// frame for a picture of no frame.
std::string ShowFrameCall(int left, int top, std::uint32_t frameId);

}  // namespace wingabout
