// The watch on the settings file: what another fly's save looks like to it.
#include "platform/posix/settings_watch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/posix/xdg_settings.h"

namespace wingabout::posix {
namespace {

namespace fs = std::filesystem;

// Runs a SettingsWatch against real folders under /tmp: a test starts it on a path, changes files,
// and asks Drain whether the settings file was affected. Drain also uses up what is pending, so a
// check is meaningful only once earlier changes have been drained. WriteFileAtomically stands in
// for another process saving, and ChangeWithin repeats Drain where events may arrive in pieces.
// Each test has its own folders and watch.
TEST(SettingsWatch, SeesChangesOfTheFileAndNothingElseInItsFolder) {
  char tmpl[] = "/tmp/wingabout-watch-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string file = dir + "/wingabout.conf";
  struct Case {
    const char* what;
    std::function<void()> act;
    bool changed;
  };
  // The rows run in order on one folder and one watch, and build on each other: the save by rename
  // creates the file that later rows overwrite and remove.
  const Case cases[] = {
      {"nothing happens", [] {}, false},
      {"a save by rename", [&] { ASSERT_TRUE(WriteFileAtomically(file, "OnTop=0\n")); }, true},
      {"another file written", [&] { std::ofstream(dir + "/other.conf") << "x"; }, false},
      {"a temporary beside it, removed", [&] {
         // This name begins with the watched file's name, so the watch has to compare whole names
         // and not just the start.
         std::ofstream(file + ".tmp") << "x";
         fs::remove(file + ".tmp");
       }, false},
      {"written in place", [&] { std::ofstream(file) << "OnTop=1\n"; }, true},
      {"removed", [&] { fs::remove(file); }, true},
  };
  SettingsWatch watch;
  // The file does not exist yet; its folder is enough for the watch to start.
  ASSERT_TRUE(watch.Start(file));
  ASSERT_GE(watch.fd(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The streams in these actions are temporaries, closed before the action returns, so the whole
    // change has happened by the time Drain is called.
    c.act();
    EXPECT_EQ(watch.Drain(), c.changed);
    // One Drain must take in all the events of an action, or the leftovers would be counted
    // against the next row.
    EXPECT_FALSE(watch.Drain()) << "drained at once";
  }
  fs::remove_all(dir);
}

TEST(SettingsWatch, ALinkedFileIsWatchedWhereItsTargetLives) {
  char tmpl[] = "/tmp/wingabout-watch-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  fs::create_directories(dir + "/dotfiles");
  fs::create_directories(dir + "/config");
  std::ofstream(dir + "/dotfiles/wingabout.conf") << "OnTop=1\n";
  fs::create_symlink(dir + "/dotfiles/wingabout.conf", dir + "/config/wingabout.conf");
  SettingsWatch watch;
  ASSERT_TRUE(watch.Start(dir + "/config/wingabout.conf"));
  // The save replaces the file in dotfiles and leaves the config folder, where the link lies,
  // untouched. A watch on the link's folder alone would miss it.
  ASSERT_TRUE(WriteFileAtomically(dir + "/dotfiles/wingabout.conf", "OnTop=0\n"));
  EXPECT_TRUE(watch.Drain()) << "a save replaced the target";
  std::ofstream(dir + "/dotfiles/other.conf") << "x";
  EXPECT_FALSE(watch.Drain());
  fs::remove_all(dir);
}

TEST(SettingsWatch, NothingToWatchIsNoWatch) {
  SettingsWatch watch;
  EXPECT_FALSE(watch.Start(""));
  // After a failed start there is no descriptor, and Drain can still be called and reports no
  // change.
  EXPECT_EQ(watch.fd(), -1);
  EXPECT_FALSE(watch.Drain());
}

// Drains until a change shows or a second has passed: a folder's removal
// reaches the queue in a few events that may come apart.
bool ChangeWithin(SettingsWatch& watch) {
  // At most 100 rounds with 10 ms of sleep each, about one second in all. It returns at the first
  // change, so more events may still be queued; callers that need a quiet watch must drain the
  // rest.
  for (int i = 0; i < 100; ++i) {
    if (watch.Drain()) return true;
    usleep(10 * 1000);
  }
  return false;
}

// The settings folder (or a folder above it, or a link's target folder) goes
// and comes back: the watch follows it, and tells of the file written after.
TEST(SettingsWatch, FollowsFoldersThatGoAndComeBack) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> before;  // the layout at the start
    std::function<void(const std::string& dir)> away;    // what goes
    std::function<void(const std::string& dir)> back;    // what comes back
    const char* written;                                 // the file a save then writes
  };
  const auto mkdirs = [](const std::string& p) { fs::create_directories(p); };
  const Case cases[] = {
      {"the settings folder removed and made again", [&](const std::string& d) { mkdirs(d + "/cfg/wingabout"); },
       [](const std::string& d) { fs::remove_all(d + "/cfg/wingabout"); },
       [&](const std::string& d) { mkdirs(d + "/cfg/wingabout"); }, "/cfg/wingabout/wingabout.conf"},
      {"two folders removed and made again", [&](const std::string& d) { mkdirs(d + "/cfg/wingabout"); },
       [](const std::string& d) { fs::remove_all(d + "/cfg"); },
       [&](const std::string& d) { mkdirs(d + "/cfg/wingabout"); }, "/cfg/wingabout/wingabout.conf"},
      {"the settings folder moved away and back", [&](const std::string& d) { mkdirs(d + "/cfg/wingabout"); },
       [](const std::string& d) { fs::rename(d + "/cfg/wingabout", d + "/aside"); },
       [](const std::string& d) { fs::rename(d + "/aside", d + "/cfg/wingabout"); }, "/cfg/wingabout/wingabout.conf"},
      {"a dangling link at the start, its target folder made",
       [&](const std::string& d) {
         // The folder store/w is missing at this point, so the link has no target and the watch
         // has to wait for that folder to appear.
         mkdirs(d + "/cfg/wingabout");
         fs::create_symlink(d + "/store/w/wingabout.conf", d + "/cfg/wingabout/wingabout.conf");
       },
       [](const std::string&) {}, [&](const std::string& d) { mkdirs(d + "/store/w"); }, "/store/w/wingabout.conf"},
      {"a link re-pointed to another folder",
       [&](const std::string& d) {
         mkdirs(d + "/cfg/wingabout");
         mkdirs(d + "/one");
         mkdirs(d + "/two");
         fs::create_symlink(d + "/one/wingabout.conf", d + "/cfg/wingabout/wingabout.conf");
       },
       [](const std::string& d) { fs::remove(d + "/cfg/wingabout/wingabout.conf"); },
       [](const std::string& d) { fs::create_symlink(d + "/two/wingabout.conf", d + "/cfg/wingabout/wingabout.conf"); },
       "/two/wingabout.conf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char tmpl[] = "/tmp/wingabout-watch-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    c.before(dir);
    SettingsWatch watch;
    ASSERT_TRUE(watch.Start(dir + "/cfg/wingabout/wingabout.conf"));
    c.away(dir);
    // The result is ignored on purpose, as the row with the dangling link takes nothing away. The
    // call gives the watch its chance to handle the loss before the folder returns.
    ChangeWithin(watch);
    c.back(dir);
    EXPECT_TRUE(ChangeWithin(watch)) << "its coming back is a change: a file may be in it already";
    // Empties the queue, so that the change expected below can come only from the save.
    while (watch.Drain()) {
    }
    ASSERT_TRUE(WriteFileAtomically(dir + c.written, "OnTop=0\n"));
    EXPECT_TRUE(ChangeWithin(watch)) << "a save after it is seen";
    // This file lies in the folder above the settings folder, where the watch may have had to
    // listen while the settings folder was gone.
    std::ofstream(dir + "/cfg/other.conf") << "x";
    EXPECT_FALSE(watch.Drain()) << "and other files still are not";
    fs::remove_all(dir);
  }
}

// With no settings folder at all at the start, the nearest folder above it
// stands in until the folder is made.
TEST(SettingsWatch, AMissingFolderIsWaitedForAboveIt) {
  char tmpl[] = "/tmp/wingabout-watch-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  SettingsWatch watch;
  ASSERT_TRUE(watch.Start(dir + "/a/b/wingabout/wingabout.conf"));
  ASSERT_GE(watch.fd(), 0);
  // Lands directly in the nearest existing folder, the one standing in for the missing ones, but
  // is not on the way to the settings file.
  std::ofstream(dir + "/unrelated") << "x";
  EXPECT_FALSE(watch.Drain());
  // Three levels appear and the file is saved before the watch is asked again, so it has to catch
  // up through all of them and notice a file that is already there.
  fs::create_directories(dir + "/a/b/wingabout");
  ASSERT_TRUE(WriteFileAtomically(dir + "/a/b/wingabout/wingabout.conf", "OnTop=1\n"));
  EXPECT_TRUE(ChangeWithin(watch));
  while (watch.Drain()) {
  }
  // A second save shows that the watch has settled on the final folder and did not merely notice
  // the folders being made.
  ASSERT_TRUE(WriteFileAtomically(dir + "/a/b/wingabout/wingabout.conf", "OnTop=0\n"));
  EXPECT_TRUE(ChangeWithin(watch));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wingabout::posix
