// The form on the null shell: draw failures and the dispatch of errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "behaviour/movement.h"
#include "test_support.h"

namespace wingabout {
namespace {

using test::FormFixture;

// ---------------------------------------------------------------------------
// Draw failures and the dispatch of errors

TEST_F(FormFixture, ALayeredStyleFailureShowsTheTrimmedSystemTextAndTheDrawGoesOn) {
  platform.World.FailLayered = true;
  platform.World.ErrorText = "Access is denied. \r\n";
  StartUp();
  ASSERT_EQ(platform.Seen.Messages.size(), 1u);
  EXPECT_EQ(platform.Seen.Messages[0].Text, "Access is denied");
  EXPECT_EQ(platform.Seen.Messages[0].Title, "wingabout");
  EXPECT_EQ(platform.Seen.Updates.size(), 1u) << "the update still runs";
}

// Where the style is a step of its own (Windows) it is told before the frame
// is made, and a frame that then cannot load is told after it; where the
// window is made with it (X11, Wayland) a refusal comes back with a show, so
// a frame that cannot load (no show) is all there is to tell, and a good
// frame brings the refusal, the picture still tried.
TEST_F(FormFixture, ALayeredStyleFailureIsToldBeforeAFrameThatCannotBeLoaded) {
  for (const bool ownStep : {true, false}) {
    SCOPED_TRACE(ownStep ? "the style a step of its own" : "the window made with it");
    test::WalkingFlyOn fly(ownStep);
    NullPlatform& p = fly.platform;
    const FlyState& s = fly.state;
    TfrmMain& f = *fly.form;
    p.World.FailLayered = true;
    p.World.ErrorText = "Access is denied.";
    p.World.FrameOverrides[FrameNameOf(s.Heading, s.FrameNo)] = {1, 2, 3};  // the next tick's frame
    p.Seen.Calls.clear();
    p.FireTimer(f);
    std::vector<std::string> boxes;
    for (const std::string& call : p.Seen.Calls)
      if (call.rfind("Show", 0) == 0 && call.find("Frame") == std::string::npos) boxes.push_back(call.substr(0, call.find('(')));
    if (ownStep)
      EXPECT_EQ(boxes, (std::vector<std::string>{"ShowMessage", "ShowErrorReport"}));
    else
      EXPECT_EQ(boxes, (std::vector<std::string>{"ShowErrorReport"})) << "no window to refuse without a frame";
    if (ownStep) continue;
    p.World.FrameOverrides.clear();
    const std::size_t shows = p.Seen.Updates.size();
    p.FireTimer(f);
    ASSERT_EQ(p.Seen.Messages.size(), 1u) << "the refusal, once a show is made";
    EXPECT_EQ(p.Seen.Messages[0].Text, "Access is denied");
    EXPECT_EQ(p.Seen.Updates.size(), shows + 1) << "the picture is still tried";
  }
}

// A shell that keeps what it was shown (X11's pixmaps, Wayland's buffers) gets
// each frame's pixels once; the fly keeps none of them, and a shell that let
// a frame go gets it again.
TEST_F(FormFixture, AShellThatKeepsFramesGetsEachFramesPixelsOnce) {
  platform.World.Has = {.KeepsFrames = true};
  StartUp();
  for (int i = 0; i < 7; ++i) platform.FireTimer(*form);  // 1_1 again, 1_2 .. 1_6, 1_1
  ASSERT_EQ(platform.Seen.Updates.size(), 8u);
  std::set<std::uint32_t> seen;
  for (const NullPlatform::Update& u : platform.Seen.Updates) {
    const bool first = seen.insert(u.Frame).second;
    EXPECT_EQ(u.PixelsCopy.size(), first ? 60u * 60u * 4u : 0u) << "frame " << u.Frame << (first ? " first" : " again");
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(platform.Seen.Window().Frame, FrameIdOf("1_1", 100));
  EXPECT_EQ(state.FrameBitmap->Bits.capacity(), 0u) << "no copy of ours";
  EXPECT_EQ(state.Frames.Compositions(), 6);

  platform.Seen.Held.clear();  // the shell let its frames go
  platform.Seen.Calls.clear();
  platform.FireTimer(*form);
  EXPECT_EQ(platform.Seen.Calls, (std::vector<std::string>{"ShowFrame(1_2,950,519)", "ShowFrame(1_2,950,519)"}));
  EXPECT_EQ(platform.Seen.Updates.back().PixelsCopy.size(), 60u * 60u * 4u);
  EXPECT_EQ(platform.Seen.Window().Frame, FrameIdOf("1_2", 100));
  EXPECT_TRUE(platform.Seen.Messages.empty()) << "nothing failed";
  EXPECT_EQ(state.Frames.Compositions(), 7);
}

TEST_F(FormFixture, AFailedUpdateIsReportedOnceUntilADrawSucceeds) {
  platform.World.FailUpdate = true;
  StartUp();
  for (int i = 0; i < 5; ++i) platform.FireTimer(*form);
  ASSERT_EQ(platform.Seen.Messages.size(), 1u);
  EXPECT_EQ(platform.Seen.Messages[0].Text, "No!!!!!");
  EXPECT_EQ(platform.Seen.Updates.size(), 6u) << "every draw still tries";
  platform.World.FailUpdate = false;
  platform.FireTimer(*form);
  platform.World.FailUpdate = true;
  platform.FireTimer(*form);
  EXPECT_EQ(platform.Seen.Messages.size(), 2u) << "after a good draw the failure is news again";
}

TEST_F(FormFixture, TicksThatFallDueWhileAReportIsOpenAreDropped) {
  platform.World.FailUpdate = true;
  StartUp();
  platform.World.FailUpdate = false;
  platform.Seen.Messages.clear();
  platform.World.FailUpdate = true;
  state.StepsLeft = 50;
  form->MouseMoved(0, 0, 0);
  state.HoverTicks = 0;
  // A good draw re-arms the report; the next failure opens a box inside which
  // the nested loop delivers ticks.
  platform.World.FailUpdate = false;
  platform.FireTimer(*form);
  platform.World.FailUpdate = true;
  int delivered = 0;
  platform.World.WhileModal = [&] {
    for (int i = 0; i < 3; ++i, ++delivered) platform.FireTimer(*form);
  };
  const double x = state.FlyX;
  const std::size_t updates = platform.Seen.Updates.size();
  platform.FireTimer(*form);
  EXPECT_EQ(delivered, 3);
  EXPECT_EQ(platform.Seen.Messages.size(), 1u);
  EXPECT_EQ(platform.Seen.Updates.size(), updates + 1) << "no draw inside the open report";
  EXPECT_EQ(state.FlyX, x + HeadingStep(state.Heading).Dx);
}

// The menu holds the pointer and the keyboard: a box opened under it could
// never be answered, and the desktop would be stuck with both.
TEST_F(FormFixture, AReportThatComesUpWhileTheMenuIsOpenClosesTheMenuFirst) {
  struct Case {
    const char* what;
    void (*fault)(NullPlatform&);
    bool isError;
  };
  const Case cases[] = {
      {"a tick's draw fails", [](NullPlatform& p) { p.World.FailUpdate = true; }, false},
      {"a tick raises", [](NullPlatform& p) { p.World.FrameOverrides["1_2"] = {1, 2, 3}; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NullPlatform p{NullPlatform::WindowsLike};
    FlyState s;
    test::ScriptedRandom r({0, 0, 1, 1, 99});
    TfrmMain f(p, s, r);
    f.Show();
    c.fault(p);
    p.World.MenuChoice = "pmiExit";  // what the user was about to pick
    p.World.WhileMenuOpen = [&] {
      for (int i = 0; i < 3; ++i) p.FireTimer(f);
    };
    bool menuOpenUnderBox = false;
    p.World.WhileModal = [&] { menuOpenUnderBox = menuOpenUnderBox || p.Seen.MenuOpen; };
    f.ContextMenu(10, 10);
    EXPECT_NE(std::find(p.Seen.Calls.begin(), p.Seen.Calls.end(), "DismissMenu"), p.Seen.Calls.end());
    EXPECT_FALSE(menuOpenUnderBox);
    EXPECT_EQ((c.isError ? p.Seen.ErrorReports : p.Seen.Messages).size(), 1u) << "one box, once the menu is gone";
    EXPECT_FALSE(p.Seen.Terminated) << "a dismissed menu picks nothing";
  }
}

TEST_F(FormFixture, AFrameThatCannotBeLoadedIsReportedAndTheFlyGoesOn) {
  StartUp();
  platform.World.FrameOverrides["1_2"] = {1, 2, 3};
  platform.FireTimer(*form);
  platform.FireTimer(*form);  // "1_2" fails to decode
  ASSERT_EQ(platform.Seen.ErrorReports.size(), 1u);
  EXPECT_EQ(platform.Seen.ErrorReports[0].Title, "wingabout");
  EXPECT_EQ(state.StepsLeft, 9) << "the tick ended at the draw";
  EXPECT_TRUE(form->Timer1.Enabled());
  platform.FireTimer(*form);
  EXPECT_EQ(state.StepsLeft, 8);
}

// Frames that cannot be had (out of memory, a damaged resource) are told
// once, not at every tick of the walk, though frames already made still
// draw in between; once a frame is made again, a new failure is news again.
TEST_F(FormFixture, FramesThatCannotBeLoadedAreToldOnceUntilAFrameIsMadeAgain) {
  StartUp();  // heading 1: its frames 1_1 .. 1_6, 1_1 made at the start
  const auto breakAll = [&](int heading) {
    for (int frameNo = 1; frameNo <= 6; ++frameNo)
      platform.World.FrameOverrides[FrameNameOf(heading, frameNo)] = {1, 2, 3};
  };
  breakAll(1);
  state.StepsLeft = 100;
  for (int i = 0; i < 30; ++i) platform.FireTimer(*form);
  EXPECT_EQ(platform.Seen.ErrorReports.size(), 1u);
  EXPECT_TRUE(form->Timer1.Enabled()) << "the fly goes on trying";
  platform.World.FrameOverrides.clear();
  for (int i = 0; i < 6; ++i) platform.FireTimer(*form);  // the frames are made after all
  breakAll(2);
  state.Heading = 2;
  platform.FireTimer(*form);
  EXPECT_EQ(platform.Seen.ErrorReports.size(), 2u);
}

TEST_F(FormFixture, AStartUpThatFailsShowsTheWindowPlainly) {
  platform.World.FrameOverrides["1_1"] = {0};
  StartUp();
  EXPECT_EQ(platform.Seen.ErrorReports.size(), 1u);
  EXPECT_EQ(platform.Seen.Calls.back(), "ShowWindow");
  EXPECT_TRUE(form->Timer1.Enabled()) << "the plan was made before the draw";
}

TEST_F(FormFixture, MouseButtonsAloneDoNothing) {
  StartUp();
  const FlyState before = state;
  platform.Seen.Calls.clear();
  form->MousePressed(TMouseButton::mbLeft, 0, 3, 3);
  form->MouseReleased(TMouseButton::mbLeft, 0, 3, 3);
  EXPECT_TRUE(platform.Seen.Calls.empty());
  EXPECT_EQ(state.FlyX, before.FlyX);
  EXPECT_EQ(state.HoverTicks, 0);
}

}  // namespace
}  // namespace wingabout
