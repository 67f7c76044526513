// Loading and saving the two settings and the logon entry; the menu and its
// commands; the small text rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "base/text.h"
#include "settings/settings.h"
#include "test_support.h"

namespace wingabout {
namespace {

using test::FormFixture;

// One store content and what a start must make of it: the two marks and the error texts, in the
// order they are reported. A value that is missing or bad leaves its mark at the default, which is
// ticked for both.
struct LoadCase {
  const char* what;
  std::vector<std::pair<std::string, NullSettings::Value>> stored;
  bool onTop, startUp;
  std::vector<std::string> reports;
};

class LoadTest : public FormFixture, public ::testing::WithParamInterface<LoadCase> {};

// Num and Text fill the same three fields, the number flag, the number and the text, so a case can
// store either kind under a setting's name.
NullSettings::Value Num(std::uint32_t n) { return {true, n, {}}; }
NullSettings::Value Text(std::string t) { return {false, 0, std::move(t)}; }

TEST_P(LoadTest, StoredValuesBecomeTheMarksAndBadOnesAreReported) {
  const LoadCase& c = GetParam();
  for (const auto& [name, value] : c.stored) platform.Store.Values[name] = value;
  StartUp();
  EXPECT_EQ(form->pmiOnTop.Checked, c.onTop);
  EXPECT_EQ(form->pmiStartUp.Checked, c.startUp);
  EXPECT_EQ(platform.Seen.Topmost, c.onTop);
  std::vector<std::string> reports;
  for (const auto& r : platform.Seen.ErrorReports) reports.push_back(r.Text);
  EXPECT_EQ(reports, c.reports);
  // Whatever was stored, the fly appears and is armed to walk.
  EXPECT_TRUE(platform.Seen.Visible);
  EXPECT_TRUE(form->Timer1.Enabled());
  EXPECT_EQ(platform.Store.OpenCount, platform.Store.CloseCount);
}

// Names match without regard to case, so "Startup", "StartUp" and "STARTUP" all set the same mark,
// while the reports spell it 'StartUp'. Text of one or two characters is a wrong type; "yes!" with
// four cannot be fetched, the same limit the registry replies have. Reports follow the order of
// reading, StartUp before OnTop, not the order of storing.
INSTANTIATE_TEST_SUITE_P(
    Values, LoadTest,
    ::testing::Values(
        LoadCase{"nothing stored", {}, true, true, {}},
        LoadCase{"OnTop off", {{"OnTop", Num(0)}}, false, true, {}},
        LoadCase{"any non-zero is on", {{"OnTop", Num(7)}, {"Startup", Num(0)}}, true, false, {}},
        LoadCase{"only StartUp stored", {{"StartUp", Num(0)}}, true, false, {}},
        LoadCase{"name differs only in case", {{"STARTUP", Num(0)}, {"ontop", Num(0)}}, false, false, {}},
        LoadCase{"short text: wrong type", {{"OnTop", Text("x")}}, true, true, {"Invalid data type for 'OnTop'"}},
        LoadCase{"long text: cannot be fetched", {{"OnTop", Text("yes!")}}, true, true,
                 {"Failed to get data for 'OnTop'"}},
        LoadCase{"both bad: each reported, StartUp first",
                 {{"OnTop", Text("ab")}, {"Startup", Text("long value")}},
                 true,
                 true,
                 {"Failed to get data for 'StartUp'", "Invalid data type for 'OnTop'"}},
        LoadCase{"one bad, the other still read", {{"OnTop", Num(0)}, {"Startup", Text("x")}}, false, true,
                 {"Invalid data type for 'StartUp'"}}),
    test::CaseIndexName<LoadCase>);

TEST_F(FormFixture, AStoreThatCannotBeOpenedLeavesTheDefaultsSilently) {
  platform.Store.FailOpen = true;
  platform.Store.Values["OnTop"] = {true, 0, {}};
  StartUp();
  EXPECT_TRUE(form->pmiOnTop.Checked);
  EXPECT_TRUE(platform.Seen.ErrorReports.empty());
}

// The bad text leaves OnTop at its default, ticked, and the close then writes that mark as the
// number 1 over the text. So the same error does not come back at the next start.
TEST_F(FormFixture, ABadValueIsReplacedByANumberAtTheNextClose) {
  platform.Store.Values["OnTop"] = {false, 0, "x"};
  StartUp();
  form->Close();
  ASSERT_NE(platform.Store.Find("OnTop"), nullptr);
  EXPECT_TRUE(platform.Store.Find("OnTop")->IsNumber);
  EXPECT_EQ(platform.Store.Find("OnTop")->Number, 1u);
}

TEST_F(FormFixture, SaveWritesBothMarksAndTheLogonEntryFollowsStartUp) {
  platform.World.Program = "C:\\Program Files\\Wingabout\\wingabout.exe";
  StartUp();
  form->pmiOnTop.Checked = false;
  form->SaveSettings();
  EXPECT_EQ(platform.Store.Find("OnTop")->Number, 0u);
  EXPECT_EQ(platform.Store.Find("Startup")->Number, 1u);
  EXPECT_EQ(platform.Store.LogonEntry, "\"C:\\Program Files\\Wingabout\\wingabout.exe\"");
  form->pmiStartUp.Checked = false;
  form->SaveSettings();
  EXPECT_FALSE(platform.Store.LogonEntry.has_value());
  form->SaveSettings();  // removing an absent entry is no error
  EXPECT_TRUE(platform.Seen.ErrorReports.empty());
}

// SaveSettings lets the error out to its caller, where a menu click or a close turns it into a
// report. The message names the value that was refused; for the logon entry that is 'Wingabout'.
TEST_F(FormFixture, SaveStopsAtTheFirstRefusedWriteWithItsName) {
  struct Case {
    std::vector<std::string> failing;
    bool failLogon;
    const char* message;
  };
  const Case cases[] = {{{"OnTop"}, false, "Failed to set data for 'OnTop'"},
                        {{"Startup"}, false, "Failed to set data for 'Startup'"},
                        {{}, true, "Failed to set data for 'Wingabout'"}};
  StartUp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Both switches are set anew for each case, so a refusal from the case before does not carry
    // over.
    platform.Store.FailWrites = c.failing;
    platform.Store.FailLogonWrite = c.failLogon;
    try {
      form->SaveSettings();
      ADD_FAILURE() << "no error raised";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // The key must be closed on the way out of the exception too.
    EXPECT_FALSE(platform.Store.KeyOpen);
  }
}

// Several flies of one user: each on its own shell, all on one store.
struct Flies {
  NullSettings store;
  NullPlatform platforms[3]{NullPlatform(NullPlatform::WindowsLike), NullPlatform(NullPlatform::WindowsLike),
                            NullPlatform(NullPlatform::WindowsLike)};
  FlyState states[3];
  test::ScriptedRandom randoms[3];
  std::vector<std::unique_ptr<TfrmMain>> forms;
  Flies() {
    for (int i = 0; i < 3; ++i) {
      platforms[i].World.SharedStore = &store;
      forms.push_back(std::make_unique<TfrmMain>(platforms[i], states[i], randoms[i]));
      forms.back()->Show();
    }
  }
  // Picks an item in fly i's menu, as the user would.
  void Click(int i, const char* item) {
    platforms[i].World.MenuChoice = item;
    forms[i]->ContextMenu(0, 0);
  }
};

// One fly of several, started on a store the test keeps.
struct Fly {
  NullPlatform platform{NullPlatform::WindowsLike};
  FlyState state;
  test::ScriptedRandom random;
  TfrmMain form{platform, state, random};
  explicit Fly(NullSettings& store) {
    platform.World.SharedStore = &store;
    form.Show();
  }
};

TEST_F(FormFixture, ACloseThatChangesNothingWritesNothing) {
  // A store that is read-only on purpose: every write would be refused.
  for (const char* name : {"OnTop", "Startup", "HideInFullScreen"}) platform.Store.SetNumber(name, 1);
  platform.Store.LogonEntry = "\"/opt/wingabout/wingabout\"";
  platform.Store.FailWrites = {"OnTop", "Startup", "HideInFullScreen"};
  StartUp();
  form->Close();
  EXPECT_TRUE(platform.Seen.ErrorReports.empty());
  EXPECT_EQ(platform.Store.StoredCount, 0);
  EXPECT_EQ(std::count(platform.Store.Log.begin(), platform.Store.Log.end(), "logon entry"), 0);
  EXPECT_TRUE(platform.Seen.Terminated);
}

// GNOME's and Xfce's start-up settings switch an entry off inside the file
// (Hidden=true, X-GNOME-Autostart-enabled=false); Windows' Task Manager in
// StartupApproved. Closing flies must not switch it back on.
TEST(SeveralFlies, TheDesktopsStartUpSwitchStaysOffUntilTheUserTicksStartUp) {
  NullSettings store;
  store.SetNumber("Startup", 1);
  store.LogonEntry = "\"/opt/wingabout/wingabout\"";
  store.LogonSwitchedOff = true;
  for (int close = 0; close < 3; ++close) {
    SCOPED_TRACE(close);
    Fly fly(store);
    EXPECT_FALSE(fly.form.pmiStartUp.Checked) << "the desktop's switch reads as StartUp off";
    fly.form.Close();
    EXPECT_TRUE(fly.platform.Seen.ErrorReports.empty());
    EXPECT_TRUE(store.LogonEntry.has_value()) << "the switched-off entry stays for the desktop to list";
    EXPECT_TRUE(store.LogonSwitchedOff);
  }
  Fly fly(store);
  fly.platform.World.MenuChoice = "pmiStartUp";
  fly.form.ContextMenu(0, 0);
  EXPECT_TRUE(fly.form.pmiStartUp.Checked);
  EXPECT_TRUE(store.LogonEntry.has_value());
  EXPECT_FALSE(store.LogonSwitchedOff) << "ticking StartUp switches the entry on again";
  EXPECT_EQ(store.Find("Startup")->Number, 1u);
}

// KDE's and GNOME Tweaks' start-up settings remove an entry by deleting it
// (Windows: a tool that deletes the Run value): with StartUp stored on, a
// missing entry is the user's word. With nothing stored it is a first start.
TEST(SeveralFlies, AnEntryDeletedByTheDesktopReadsAsStartUpOff) {
  const struct {
    const char* what;
    std::optional<unsigned> stored;
    bool checked;
  } cases[] = {
      {"Startup=1 stored, entry gone", 1, false},
      {"Startup=0 stored, entry gone", 0, false},
      {"nothing stored (a first start)", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NullSettings store;
    if (c.stored) store.SetNumber("Startup", *c.stored);
    Fly fly(store);
    EXPECT_EQ(fly.form.pmiStartUp.Checked, c.checked);
    fly.form.Close();
    EXPECT_TRUE(fly.platform.Seen.ErrorReports.empty());
    EXPECT_EQ(store.Find("Startup")->Number, c.checked ? 1u : 0u) << "the close records what is true";
    EXPECT_EQ(store.LogonEntry.has_value(), c.checked) << "no close brings the deleted entry back";
  }
}

// A save cut short after the logon entry (a refused write, or the fly killed
// there at the session's end) must not leave a StartUp value that claims an
// entry no one made: the next fly's close makes both.
TEST(SeveralFlies, ASaveCutShortAtTheLogonEntryIsRedoneByTheNextClose) {
  NullSettings store;
  {
    Fly first(store);
    store.FailLogonWrite = true;
    first.form.Close();
    EXPECT_EQ(first.platform.Seen.ErrorReports.size(), 1u);
  }
  EXPECT_FALSE(store.LogonEntry.has_value());
  store.FailLogonWrite = false;
  Fly second(store);
  second.form.Close();
  EXPECT_TRUE(second.platform.Seen.ErrorReports.empty());
  EXPECT_TRUE(store.LogonEntry.has_value());
  ASSERT_NE(store.Find("Startup"), nullptr);
  EXPECT_EQ(store.Find("Startup")->Number, 1u);
}

TEST(SeveralFlies, AChoiceInOneSurvivesEveryOrderOfClosing) {
  for (const char* item : {"pmiStartUp", "pmiOnTop"}) {
    // next_permutation visits every order only when it starts from the sorted one. Three flies
    // give 6 orders, so the two items make 12 runs, each on a fresh set of flies.
    int order[] = {0, 1, 2};
    do {
      SCOPED_TRACE(std::string(item) + " closed in order " + std::to_string(order[0]) + std::to_string(order[1]) +
                   std::to_string(order[2]));
      Flies flies;
      // Fly 1 makes the choice while flies 0 and 2 still show the old mark. If a close simply
      // wrote its marks, theirs would undo the choice.
      flies.Click(1, item);
      // No fly has heard of the change yet: each close still finds it.
      for (int i : order) flies.forms[static_cast<std::size_t>(i)]->Close();
      // True when OnTop was the item clicked. The clicked value must end at 0 and the other at 1,
      // and the logon entry must exist exactly when StartUp stayed on.
      const bool startUp = std::string(item) != "pmiStartUp";
      EXPECT_EQ(flies.store.Find("Startup")->Number, startUp ? 1u : 0u);
      EXPECT_EQ(flies.store.Find("OnTop")->Number, startUp ? 0u : 1u);
      EXPECT_EQ(flies.store.LogonEntry.has_value(), startUp);
    } while (std::next_permutation(std::begin(order), std::end(order)));
  }
}

// A fly that has not heard of another's choice yet (its notice is still on
// the way) keeps it when it saves a click of its own.
TEST(SeveralFlies, AClickKeepsTheChoiceOfAnotherFlyNotYetHeardOf) {
  Flies flies;
  flies.Click(0, "pmiStartUp");
  // Fly 1 still shows StartUp ticked when it saves its own click, so it must store OnTop and leave
  // the other value alone.
  flies.Click(1, "pmiOnTop");
  EXPECT_EQ(flies.store.Find("Startup")->Number, 0u);
  EXPECT_EQ(flies.store.Find("OnTop")->Number, 0u);
  EXPECT_FALSE(flies.store.LogonEntry.has_value());
  // Fly 2 closes first, having heard of neither choice, and must not put its old marks back.
  for (int i : {2, 1, 0}) flies.forms[static_cast<std::size_t>(i)]->Close();
  EXPECT_EQ(flies.store.Find("Startup")->Number, 0u);
  EXPECT_EQ(flies.store.Find("OnTop")->Number, 0u);
  EXPECT_FALSE(flies.store.LogonEntry.has_value());
}

TEST(SeveralFlies, TheOthersFollowAChangeWithoutWritingItBack) {
  Flies flies;
  flies.Click(0, "pmiOnTop");
  flies.Click(0, "pmiStartUp");
  const int writes = flies.store.WriteCount;
  for (int i : {1, 2}) {
    flies.platforms[i].Seen.Calls.clear();
    flies.forms[static_cast<std::size_t>(i)]->SettingsChanged();
    EXPECT_FALSE(flies.forms[static_cast<std::size_t>(i)]->pmiOnTop.Checked);
    EXPECT_FALSE(flies.forms[static_cast<std::size_t>(i)]->pmiStartUp.Checked);
    EXPECT_EQ(flies.platforms[i].Seen.Topmost, false);
    EXPECT_EQ(flies.platforms[i].Seen.Calls, (std::vector<std::string>{"SetTopmost(0)"}));
  }
  // A change heard again, or one that leaves OnTop as it is, applies nothing.
  flies.platforms[1].Seen.Calls.clear();
  flies.forms[1]->SettingsChanged();
  EXPECT_TRUE(flies.platforms[1].Seen.Calls.empty());
  EXPECT_EQ(flies.store.WriteCount, writes);
  EXPECT_TRUE(flies.platforms[1].Seen.ErrorReports.empty());
}

TEST(SeveralFlies, AnUnreadableStoreLeavesTheMarksSilently) {
  Flies flies;
  flies.store.SetText("OnTop", "garbage");
  flies.forms[0]->SettingsChanged();
  EXPECT_TRUE(flies.forms[0]->pmiOnTop.Checked);
  flies.store.FailOpen = true;
  flies.forms[0]->SettingsChanged();
  EXPECT_TRUE(flies.forms[0]->pmiOnTop.Checked);
  EXPECT_TRUE(flies.platforms[0].Seen.ErrorReports.empty());
}

// ---------------------------------------------------------------------------
// The menu

TEST(PopupMenu, TreeInDisplayOrder) {
  const TPopupMenu menu = BuildPopupMenu();
  std::vector<std::string> visible;
  // Hidden items are left out, since the user does not see them; a caption of "-" is a separator.
  for (const TMenuItem& item : menu.Items)
    if (item.Visible) visible.push_back(item.Caption);
  EXPECT_EQ(visible, (std::vector<std::string>{"About...", "-", "OnTop", "StartUp", "-", "Add fly",
                                               "Add 5 flies", "-", "Exit"}));
  EXPECT_TRUE(menu.Find("pmiAbout")->Default);
  EXPECT_TRUE(menu.Find("pmiOnTop")->Checked);
  EXPECT_TRUE(menu.Find("pmiStartUp")->AutoCheck);
  // Find also returns hidden items, so a null here would mean the item is gone, not merely
  // invisible.
  const TMenuItem* download = menu.Find("pmiDownload");
  ASSERT_NE(download, nullptr);
  EXPECT_FALSE(download->Visible);
  EXPECT_FALSE(menu.Find("Software1")->Enabled);
  EXPECT_EQ(menu.Find("Software1")->Caption, std::string(22, ' ') + ">>> Software <<<");
}

// The menu reaches the shell as plain entries: the items it shows, in their
// order, with their marks as they stand when it opens.
TEST_F(FormFixture, TheShellIsHandedTheVisibleItemsWithTheirMarks) {
  StartUp();
  form->pmiStartUp.Checked = false;
  const std::vector<MenuEntry> entries = EntriesOf(form->PopupMenu.Items);
  std::vector<std::string> names;
  for (const MenuEntry& e : entries) names.push_back(e.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"pmiAbout", "N1", "pmiOnTop", "pmiStartUp", "N2", "pmiAdd", "Add5flies1",
                                             "N4", "pmiExit"}))
      << "the hidden Download item and its submenu stay behind";
  EXPECT_TRUE(entries[0].Default);
  EXPECT_TRUE(entries[1].IsSeparator());
  EXPECT_TRUE(entries[2].Checked);
  EXPECT_FALSE(entries[3].Checked);
  EXPECT_EQ(entries[8].Caption, "Exit");
}

TEST_F(FormFixture, OnTopFlipsItsMarkBeforeItsHandlerApplesIt) {
  StartUp();  // the window at (960, 540)
  platform.World.MenuChoice = "pmiOnTop";
  for (const bool above : {false, true}) {
    SCOPED_TRACE(above);
    platform.Loop.Queue(NullEvent::Press(TMouseButton::mbRight, 10, 20));
    platform.RunFor(*form, 0);
    EXPECT_EQ(form->pmiOnTop.Checked, above);
    EXPECT_EQ(platform.Seen.Window().Above, above);
  }
  EXPECT_EQ(std::count(platform.Seen.Calls.begin(), platform.Seen.Calls.end(), "TrackPopupMenu(970,560)"), 2)
      << "the menu opens where the click was";
}

TEST_F(FormFixture, AClickStoresItsOwnValueAtOnceAndStartUpItsLogonEntry) {
  StartUp();
  EXPECT_TRUE(platform.Store.Values.empty()) << "applying the stored OnTop at start writes nothing";
  platform.World.MenuChoice = "pmiStartUp";
  form->ContextMenu(0, 0);
  EXPECT_FALSE(form->pmiStartUp.Checked);
  EXPECT_EQ(platform.Store.Find("Startup")->Number, 0u);
  EXPECT_EQ(platform.Store.Find("OnTop"), nullptr) << "only the clicked value is written";
  EXPECT_FALSE(platform.Store.LogonEntry.has_value());
  form->ContextMenu(0, 0);
  EXPECT_EQ(platform.Store.LogonEntry, "\"/opt/wingabout/wingabout\"");
  platform.World.MenuChoice = "pmiOnTop";
  form->ContextMenu(0, 0);
  EXPECT_EQ(platform.Store.Find("OnTop")->Number, 0u);
  EXPECT_FALSE(form->Closed());
  EXPECT_TRUE(platform.Seen.ErrorReports.empty());
}

TEST_F(FormFixture, AClickWhoseSaveFailsIsReportedAndTheFlyGoesOn) {
  struct Case {
    const char* item;
    std::vector<std::string> failing;
    bool failLogon;
    const char* message;
  } cases[] = {{"pmiOnTop", {"OnTop"}, false, "Failed to set data for 'OnTop'"},
               {"pmiStartUp", {"Startup"}, false, "Failed to set data for 'Startup'"},
               {"pmiStartUp", {}, true, "Failed to set data for 'Wingabout'"}};
  StartUp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    platform.Seen.ErrorReports.clear();
    platform.Store.FailWrites = c.failing;
    platform.Store.FailLogonWrite = c.failLogon;
    platform.World.MenuChoice = c.item;
    form->ContextMenu(0, 0);
    ASSERT_EQ(platform.Seen.ErrorReports.size(), 1u);
    EXPECT_EQ(platform.Seen.ErrorReports[0].Text, c.message);
    EXPECT_FALSE(platform.Store.Locked) << "the lock is let go";
    EXPECT_FALSE(form->Closed());
    EXPECT_TRUE(form->Timer1.Enabled());
  }
  EXPECT_EQ(platform.Seen.Topmost, false) << "the OnTop choice still applies to this fly";
}

// Each save holds the store's lock around what it reads and writes, so a
// click in another fly cannot land between a close's read and its write.
TEST_F(FormFixture, ClicksAndTheCloseSaveUnderTheStoreLock) {
  StartUp();
  platform.Store.Log.clear();
  platform.World.MenuChoice = "pmiOnTop";
  form->ContextMenu(0, 0);
  EXPECT_EQ(platform.Store.Log, (std::vector<std::string>{"lock", "write OnTop", "unlock"}));
  platform.Store.Log.clear();
  platform.World.MenuChoice = "pmiStartUp";
  form->ContextMenu(0, 0);
  // The logon entry before the value that records it (see below).
  EXPECT_EQ(platform.Store.Log, (std::vector<std::string>{"lock", "no logon entry", "write Startup", "unlock"}));
  platform.Store.Log.clear();
  form->Close();
  const std::vector<std::string>& log = platform.Store.Log;
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.front(), "lock");
  EXPECT_EQ(log.back(), "unlock");
  EXPECT_EQ(std::count(log.begin(), log.end(), "lock"), 1);
  const auto firstWrite = std::find_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("write", 0) == 0; });
  EXPECT_TRUE(std::none_of(firstWrite, log.end(), [](const std::string& e) { return e.rfind("read", 0) == 0; }))
      << "every read comes before the first write";
}

TEST_F(FormFixture, ALockThatCannotBeHadNeverStopsASave) {
  StartUp();
  platform.Store.LockedElsewhere = true;
  platform.World.MenuChoice = "pmiOnTop";
  form->ContextMenu(0, 0);
  EXPECT_EQ(platform.Store.Find("OnTop")->Number, 0u);
  form->Close();
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(platform.Store.Find("Startup")->Number, 1u);
  EXPECT_EQ(platform.Store.Find("OnTop")->Number, 0u);
  EXPECT_TRUE(platform.Seen.ErrorReports.empty());
}

TEST_F(FormFixture, AddCommandsLaunchCopiesAndIgnoreFailures) {
  struct Case {
    const char* item;
    bool fail;
    std::size_t launches;
  };
  StartUp();
  for (const Case c : {Case{"pmiAdd", false, 1}, Case{"Add5flies1", false, 5}, Case{"Add5flies1", true, 5}}) {
    SCOPED_TRACE(c.item);
    platform.Seen.Calls.clear();
    platform.World.FailLaunch = c.fail;
    platform.World.MenuChoice = c.item;
    form->ContextMenu(0, 0);
    EXPECT_EQ(std::count(platform.Seen.Calls.begin(), platform.Seen.Calls.end(), "LaunchCopy(add)"),
              static_cast<long>(c.launches));
    EXPECT_TRUE(platform.Seen.Messages.empty());
    EXPECT_TRUE(platform.Seen.ErrorReports.empty());
  }
}

TEST_F(FormFixture, AddCommandsStopAtTheFlyLimitAndSaySo) {
  struct Case {
    int running;  // what the shell counts, -1 when it cannot tell
    const char* item;
    long launches;
    bool told;
  };
  const Case cases[] = {
      {-1, "Add5flies1", 5, false},          {1, "Add5flies1", 5, false},
      {MaxFlies - 5, "Add5flies1", 5, false}, {MaxFlies - 4, "Add5flies1", 4, true},
      {MaxFlies, "pmiAdd", 0, true},         {MaxFlies + 3, "Add5flies1", 0, true},
  };
  StartUp();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.running) + " " + c.item);
    platform.Seen.Calls.clear();
    platform.Seen.Messages.clear();
    platform.World.Flies = c.running;
    platform.World.MenuChoice = c.item;
    form->ContextMenu(0, 0);
    EXPECT_EQ(std::count(platform.Seen.Calls.begin(), platform.Seen.Calls.end(), "LaunchCopy(add)"), c.launches);
    ASSERT_EQ(platform.Seen.Messages.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_NE(platform.Seen.Messages[0].Text.find(std::to_string(MaxFlies)), std::string::npos);
    }
  }
}

TEST_F(FormFixture, AboutOpensTheHomePage) {
  StartUp();
  platform.World.MenuChoice = "pmiAbout";
  form->ContextMenu(0, 0);
  EXPECT_EQ(platform.Seen.Addresses, (std::vector<std::string>{WINGABOUT_HOME_PAGE}));
  EXPECT_EQ(std::string(HomePage).rfind("https://", 0), 0u);
}

TEST_F(FormFixture, HiddenDisabledAndSeparatorItemsDoNothing) {
  StartUp();
  for (const char* name : {"pmiDownload", "Software1", "N1"}) {
    platform.Seen.Calls.clear();
    platform.World.MenuChoice = name;
    form->ContextMenu(0, 0);
    EXPECT_EQ(platform.Seen.Calls.size(), 1u) << name;
  }
  platform.World.MenuChoice.clear();
  form->ContextMenu(0, 0);  // dismissed
  EXPECT_FALSE(form->Closed());
}

// ---------------------------------------------------------------------------
// Text rules

TEST(Texts, ApplicationTitleIsTheFileNameToItsFirstFullStop) {
  // The folder is cut off first, at either kind of slash, so the full stops in "my.fly.v2" do not
  // count. The name then ends at its first full stop: "Wing.About.exe" gives "Wing". The first
  // letter keeps its case and the rest become small, so "WINGABOUT" gives "Wingabout" but
  // "wingabout" stays as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Games\\wingabout.exe", "wingabout"},
      {"C:\\Games\\WINGABOUT.EXE", "Wingabout"},
      {"/usr/bin/WingAbout", "Wingabout"},
      {"/opt/my.fly.v2/Wing.About.exe", "Wing"},
      {"C:\\Dir With Blanks\\Fly", "Fly"},
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(ApplicationTitle(path), title) << path;
}

TEST(Texts, ErrorTextLosesTrailingBlanksControlsAndFullStops) {
  // Trimming goes on while the last character is a blank, a control or a full stop, in any mix, so
  // ". . \t" goes as a whole. It stops at the first other character, which keeps the stop inside
  // "v1.2", and text made of full stops alone ends up empty.
  const std::pair<const char*, const char*> cases[] = {
      {"Access is denied.\r\n", "Access is denied"},
      {"Invalid handle. . \t", "Invalid handle"},
      {"v1.2 failed", "v1.2 failed"},
      {"...", ""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TrimErrorText(in), out) << in;
}

TEST(Texts, MessagesTakeTheNameInPlaceOfTheMarker) {
  EXPECT_EQ(FormatMessage(InvalidDataTypeMessage, "OnTop"), "Invalid data type for 'OnTop'");
  EXPECT_EQ(FormatMessage(FailedToGetDataMessage, "StartUp"), "Failed to get data for 'StartUp'");
  EXPECT_EQ(FormatMessage(FailedToSetDataMessage, "Wingabout"), "Failed to set data for 'Wingabout'");
  EXPECT_EQ(QuotedPath("C:\\Mein Ordner\\wingabout.exe"), "\"C:\\Mein Ordner\\wingabout.exe\"");
}

}  // namespace
}  // namespace wingabout
