// The settings file and the autostart entry, on a real temporary directory.
#include "platform/x11/x11_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace wingabout::x11 {
namespace {

namespace fs = std::filesystem;

class FileSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/wingabout-settings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home_ = tmpl;
  }
  void TearDown() override { fs::remove_all(home_); }

  std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
  }
  // Names in a directory other than the expected files: leftovers of a write.
  int Leftovers(const std::string& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename() != "wingabout.conf" && e.path().filename() != "wingabout.desktop") ++n;
    return n;
  }

  std::string home_;
};

TEST_F(FileSettingsTest, ReadsWhatIsStoredWithStatus) {
  FileSettings store(home_);
  Write(store.SettingsPath(), "ontop=0\nSTARTUP = 5\nBroken=yes\n");
  ASSERT_TRUE(store.OpenKey());
  struct Case {
    const char* name;
    bool exists;
    ReadStatus status;
    bool value;
  };
  const Case cases[] = {{"OnTop", true, ReadStatus::Ok, false},
                        {"StartUp", true, ReadStatus::Ok, true},
                        {"broken", true, ReadStatus::InvalidType, false},
                        {"Absent", false, ReadStatus::GetFailed, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(store.ValueExists(c.name), c.exists) << c.name;
    const ReadResult r = store.ReadBool(c.name);
    EXPECT_EQ(r.Status, c.status) << c.name;
    EXPECT_EQ(r.Value, c.value) << c.name;
  }
  store.CloseKey();
}

TEST_F(FileSettingsTest, MissingFileAndDirectoryAreCreatedOnWrite) {
  FileSettings store(home_ + "/deeper/config");
  ASSERT_TRUE(store.OpenKey());
  EXPECT_FALSE(store.ValueExists("OnTop"));
  EXPECT_TRUE(store.WriteBool("OnTop", true));
  EXPECT_TRUE(store.WriteBool("Startup", false));
  store.CloseKey();
  EXPECT_EQ(Read(store.SettingsPath()), "OnTop=1\nStartup=0\n");
  EXPECT_EQ(Leftovers(home_ + "/deeper/config/wingabout"), 0);
}

TEST_F(FileSettingsTest, WriteReplacesAnySpellingAndKeepsOtherLines) {
  FileSettings store(home_);
  Write(store.SettingsPath(), "# mine\nSTARTUP=garbage\nOnTop=1\nstartup=0\n");
  ASSERT_TRUE(store.OpenKey());
  EXPECT_TRUE(store.WriteBool("Startup", true));
  store.CloseKey();
  EXPECT_EQ(Read(store.SettingsPath()), "# mine\nStartup=1\nOnTop=1\n");
}

TEST_F(FileSettingsTest, OpenRereadsWhatAnotherProcessWrote) {
  FileSettings a(home_), b(home_);
  ASSERT_TRUE(a.OpenKey());
  ASSERT_TRUE(b.OpenKey());
  EXPECT_TRUE(a.WriteBool("OnTop", false));
  EXPECT_TRUE(b.WriteBool("Startup", false));  // b's copy predates a's write
  a.CloseKey();
  b.CloseKey();
  ASSERT_TRUE(a.OpenKey());
  EXPECT_EQ(a.ReadBool("Startup").Value, false);
  a.CloseKey();
}

TEST_F(FileSettingsTest, UnusableDirectoryFailsOpenAndWrites) {
  // A file where the config directory should be: nothing can be created below it.
  Write(home_ + "/blocked", "x");
  FileSettings store(home_ + "/blocked");
  EXPECT_FALSE(store.OpenKey());
  EXPECT_FALSE(store.ValueExists("OnTop"));
  EXPECT_FALSE(store.WriteBool("OnTop", true));
  store.CloseKey();
  EXPECT_FALSE(store.WriteLogonEntry("/usr/bin/wingabout"));
}

TEST_F(FileSettingsTest, LogonEntryWrittenAndRemoved) {
  FileSettings store(home_);
  ASSERT_TRUE(store.WriteLogonEntry("/opt/a b/wingabout"));
  const std::string text = Read(store.LogonEntryPath());
  EXPECT_NE(text.find("Exec=\"/opt/a b/wingabout\"\n"), std::string::npos);
  EXPECT_EQ(Leftovers(home_ + "/autostart"), 0);
  ASSERT_TRUE(store.WriteLogonEntry("/usr/bin/wingabout"));  // replaces
  EXPECT_NE(Read(store.LogonEntryPath()).find("Exec=\"/usr/bin/wingabout\""), std::string::npos);
  store.DeleteLogonEntry();
  EXPECT_FALSE(fs::exists(store.LogonEntryPath()));
  store.DeleteLogonEntry();  // absent is fine
}

TEST_F(FileSettingsTest, FailedAtomicWriteLeavesNoTemporary) {
  const std::string path = home_ + "/f.conf";
  ASSERT_TRUE(WriteFileAtomically(path, "old\n"));
  ASSERT_TRUE(WriteFileAtomically(path, "new\n"));
  EXPECT_EQ(Read(path), "new\n");
  // A non-empty directory in the way makes the final rename fail.
  ASSERT_TRUE(WriteFileAtomically(home_ + "/d/x", "x"));
  EXPECT_FALSE(WriteFileAtomically(home_ + "/d", "new\n"));
  int files = 0;
  for (const auto& e : fs::directory_iterator(home_)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

TEST(ConfigHome, FollowsXdgThenHome) {
  const char* savedXdg = getenv("XDG_CONFIG_HOME");
  const char* savedHome = getenv("HOME");
  const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(ConfigHome(), "/cfg");
  setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(ConfigHome(), "/home/someone/.config");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ConfigHome(), "/home/someone/.config");
  if (savedXdg) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  if (savedHome) setenv("HOME", home.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
}  // namespace wingabout::x11
