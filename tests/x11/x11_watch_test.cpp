// The watch on the settings file: what another fly's save looks like to it.
#include "platform/x11/x11_watch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/x11/x11_settings.h"

namespace wingabout::x11 {
namespace {

namespace fs = std::filesystem;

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
  // The cases run in this order on one folder and one watch, and build on each other: the file
  // does not exist until the save by rename, and the last case removes what the earlier ones left.
  // The name with .tmp added shows that the whole name has to match, not just its start.
  const Case cases[] = {
      {"nothing happens", [] {}, false},
      {"a save by rename", [&] { ASSERT_TRUE(WriteFileAtomically(file, "OnTop=0\n")); }, true},
      {"another file written", [&] { std::ofstream(dir + "/other.conf") << "x"; }, false},
      {"a temporary beside it, removed", [&] {
         std::ofstream(file + ".tmp") << "x";
         fs::remove(file + ".tmp");
       }, false},
      {"written in place", [&] { std::ofstream(file) << "OnTop=1\n"; }, true},
      {"removed", [&] { fs::remove(file); }, true},
  };
  SettingsWatch watch;
  // The file is not there yet, so it is the folder that must be watched.
  ASSERT_TRUE(watch.Start(file));
  ASSERT_GE(watch.fd(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    // One act can raise several events, as truncating and then writing do. A single Drain takes
    // them all and gives one answer, so the second finds nothing.
    EXPECT_EQ(watch.Drain(), c.changed);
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
  // The watch is given the link, but a save replaces the target in dotfiles and leaves the config
  // folder untouched.
  ASSERT_TRUE(watch.Start(dir + "/config/wingabout.conf"));
  ASSERT_TRUE(WriteFileAtomically(dir + "/dotfiles/wingabout.conf", "OnTop=0\n"));
  EXPECT_TRUE(watch.Drain()) << "a save replaced the target";
  std::ofstream(dir + "/dotfiles/other.conf") << "x";
  EXPECT_FALSE(watch.Drain());
  fs::remove_all(dir);
}

TEST(SettingsWatch, AMissingFolderIsNoWatch) {
  SettingsWatch watch;
  EXPECT_FALSE(watch.Start("/nonexistent-wingabout-folder/wingabout.conf"));
  // After a failed start there is no descriptor to poll, and Drain can still be called and reports
  // no change.
  EXPECT_EQ(watch.fd(), -1);
  EXPECT_FALSE(watch.Drain());
}

}  // namespace
}  // namespace wingabout::x11
