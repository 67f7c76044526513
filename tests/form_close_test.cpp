// The form on the null shell: the close sequence and the session's end.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace wingabout {
namespace {

using test::FormFixture;

// ---------------------------------------------------------------------------
// Close

TEST_F(FormFixture, DoubleClickAndExitSaveThenEnd) {
  for (const char* how : {"double-click", "Exit"}) {
    SCOPED_TRACE(how);
    NullPlatform p{NullPlatform::WindowsLike};
    FlyState s;
    test::ScriptedRandom r;
    TfrmMain f(p, s, r);
    f.Show();
    p.Seen.Calls.clear();
    if (std::string(how) == "Exit") {
      p.World.MenuChoice = "pmiExit";
      f.ContextMenu(10, 10);
    } else {
      f.DoubleClicked();
    }
    EXPECT_TRUE(p.Seen.Terminated);
    EXPECT_TRUE(f.Closed());
    EXPECT_FALSE(f.Timer1.Enabled());
    ASSERT_NE(p.Store.Find("OnTop"), nullptr);
    EXPECT_EQ(p.Store.Find("OnTop")->Number, 1u);
    EXPECT_EQ(p.Store.Find("Startup")->Number, 1u);
    EXPECT_EQ(p.Store.LogonEntry, "\"/opt/wingabout/wingabout\"");
    EXPECT_EQ(p.Seen.Calls.back(), "Terminate");
    EXPECT_TRUE(p.Seen.ErrorReports.empty());
  }
}

TEST_F(FormFixture, NoTickRunsAfterTheClose) {
  StartUp();
  form->Close();
  platform.Seen.Calls.clear();
  form->TimerFired();
  EXPECT_TRUE(platform.Seen.Calls.empty());
}

TEST_F(FormFixture, ASaveThatFailsIsReportedAndTheCloseGoesOn) {
  StartUp();
  platform.Store.FailWrites = {"OnTop"};
  form->Close();
  ASSERT_EQ(platform.Seen.ErrorReports.size(), 1u);
  EXPECT_EQ(platform.Seen.ErrorReports[0].Text, "Failed to set data for 'OnTop'");
  EXPECT_EQ(platform.Seen.ErrorReports[0].Title, "wingabout");
  EXPECT_TRUE(platform.Seen.Terminated);
  EXPECT_FALSE(platform.Store.LogonEntry.has_value()) << "the save stops at the failed write";
  EXPECT_EQ(platform.Store.OpenCount, platform.Store.CloseCount);
}

TEST_F(FormFixture, ACloseRequestDuringTheFailureReportIsNotNested) {
  StartUp();
  platform.Store.FailLogonWrite = true;
  int nested = 0;
  platform.World.WhileModal = [&] {
    ++nested;
    form->DoubleClicked();
  };
  form->Close();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(std::count(platform.Seen.Calls.begin(), platform.Seen.Calls.end(), "Terminate"), 1);
  EXPECT_EQ(platform.Seen.ErrorReports[0].Text, "Failed to set data for 'Wingabout'");
}

TEST_F(FormFixture, AFailedSaveAtTheSessionsEndIsLoggedNotShown) {
  struct Case {
    TCloseReason reason;
    std::size_t boxes, logged;
  };
  for (const Case c : {Case{TCloseReason::crUser, 1, 0}, Case{TCloseReason::crSession, 0, 1}}) {
    SCOPED_TRACE(c.reason == TCloseReason::crUser ? "user" : "session");
    NullPlatform p{NullPlatform::WindowsLike};
    FlyState s;
    test::ScriptedRandom r;
    TfrmMain f(p, s, r);
    f.Show();
    p.Store.FailWrites = {"Startup"};
    f.Close(c.reason);
    EXPECT_EQ(p.Seen.ErrorReports.size(), c.boxes);
    ASSERT_EQ(p.Seen.Logged.size(), c.logged);
    if (c.logged) {
      EXPECT_EQ(p.Seen.Logged[0].Title, "wingabout");
      EXPECT_EQ(p.Seen.Logged[0].Text, "Failed to set data for 'Startup'");
    }
    EXPECT_TRUE(p.Seen.Terminated);
    EXPECT_TRUE(f.Closed());
  }
}

TEST_F(FormFixture, TheSessionsQuestionSavesAndTheFlyWalksOn) {
  StartUp();
  platform.Store.FailLogonWrite = true;
  EXPECT_TRUE(form->QueryEndSession());
  EXPECT_EQ(platform.Store.Find("OnTop")->Number, 1u);
  ASSERT_EQ(platform.Seen.Logged.size(), 1u) << "no box while the session ends";
  EXPECT_TRUE(platform.Seen.ErrorReports.empty());
  EXPECT_FALSE(platform.Seen.Terminated);
  EXPECT_TRUE(form->Timer1.Enabled());
  // A cancelled log-off: the fly goes on, and a later user close reports again.
  platform.FireTimer(*form);
  form->DoubleClicked();
  EXPECT_EQ(platform.Seen.ErrorReports.size(), 1u);
  EXPECT_TRUE(platform.Seen.Terminated);
}

TEST_F(FormFixture, TheSessionEndingDuringAUsersReportEndsWithThatClose) {
  StartUp();
  platform.Store.FailWrites = {"OnTop"};
  platform.World.WhileModal = [&] { form->Close(TCloseReason::crSession); };
  form->Close();
  EXPECT_EQ(platform.Seen.ErrorReports.size(), 1u);
  EXPECT_EQ(std::count(platform.Seen.Calls.begin(), platform.Seen.Calls.end(), "Terminate"), 1);
}

}  // namespace
}  // namespace wingabout
