// The settings file and the autostart entry, on a real temporary directory.
#include "platform/posix/xdg_settings.h"
#include "platform/posix/settings_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace wingabout::posix {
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
  EXPECT_FALSE(store.Lock()) << "no folder to lock: the save goes on without";
}

// Flies of one user take turns; one that dies holding the lock lets go.
TEST_F(FileSettingsTest, TheLockKeepsOtherFliesOffUntilItsHolderLetsGoOrDies) {
  FileSettings a(home_, 50), b(home_, 50);
  ASSERT_TRUE(a.Lock());
  EXPECT_FALSE(b.Lock());
  EXPECT_FALSE(a.Lock()) << "taken once only";
  a.Unlock();
  ASSERT_TRUE(b.Lock());
  b.Unlock();

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileSettings held(home_, 0);
    const char ok = held.Lock() ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char got = 0;
  ASSERT_EQ(read(ready[0], &got, 1), 1);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(got, 'y');
  EXPECT_FALSE(a.Lock()) << "held by another process";
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(a.Lock()) << "its holder died";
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

TEST_F(FileSettingsTest, DirectoryInPlaceOfTheFileIsNotReadable) {
  FileSettings store(home_);
  fs::create_directories(store.SettingsPath());
  ASSERT_TRUE(store.OpenKey());
  EXPECT_TRUE(store.ValueExists("OnTop"));
  EXPECT_EQ(store.ReadBool("OnTop").Status, ReadStatus::GetFailed);
  store.CloseKey();
}

TEST_F(FileSettingsTest, SymlinkStaysALinkAndItsTargetIsReplaced) {
  // As dotfile managers lay it out: the real file elsewhere, a relative link
  // to it, and a link to that link.
  const std::string real = home_ + "/dotfiles/wingabout.conf";
  Write(real, "OnTop=0\n");
  chmod(real.c_str(), 0600);
  fs::create_directories(home_ + "/cfg/wingabout");
  fs::create_symlink("../../dotfiles/wingabout.conf", home_ + "/cfg/wingabout/hop");
  FileSettings store(home_ + "/cfg");
  fs::create_symlink("hop", store.SettingsPath());
  ASSERT_TRUE(store.OpenKey());
  EXPECT_TRUE(store.WriteBool("OnTop", true));
  store.CloseKey();
  EXPECT_TRUE(fs::is_symlink(store.SettingsPath()));
  EXPECT_TRUE(fs::is_symlink(home_ + "/cfg/wingabout/hop"));
  EXPECT_EQ(Read(real), "OnTop=1\n");
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Leftovers(home_ + "/dotfiles"), 0);
  EXPECT_EQ(Leftovers(home_ + "/cfg/wingabout"), 1);  // the hop link
}

TEST_F(FileSettingsTest, DanglingLinkCreatesItsTargetAndLoopFails) {
  const std::string path = home_ + "/f.conf";
  fs::create_symlink(home_ + "/elsewhere.conf", path);
  ASSERT_TRUE(WriteFileAtomically(path, "x\n"));
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(Read(home_ + "/elsewhere.conf"), "x\n");
  fs::create_symlink("b", home_ + "/a");
  fs::create_symlink("a", home_ + "/b");
  EXPECT_FALSE(WriteFileAtomically(home_ + "/a", "x\n"));
}

TEST_F(FileSettingsTest, ModeIsKeptAndNewFilesFollowTheUmask) {
  const std::string path = home_ + "/f.conf";
  for (const mode_t mode : {0600, 0444, 0640}) {
    Write(path, "old\n");
    chmod(path.c_str(), mode);
    ASSERT_TRUE(WriteFileAtomically(path, "new\n")) << std::oct << mode;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(Read(path), "new\n");
    fs::remove(path);
  }
  const mode_t saved = umask(027);
  ASSERT_TRUE(WriteFileAtomically(path, "fresh\n"));
  umask(saved);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Temporaries of this host whose writer is gone go; another host's stay, as
// its pids mean nothing here; an earlier version's, which name no host, go
// once their pid is gone here and they are old enough never to be a live save.
TEST_F(FileSettingsTest, TemporariesOfDeadWritersGoAtTheNextSave) {
  const std::string dir = home_ + "/wingabout";
  Write(dir + "/wingabout.conf", "OnTop=1\n");
  // A child that ends at once gives a pid that runs no more.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const std::string base = "wingabout.conf";
  struct Case {
    const char* what;
    std::string name;
    bool old;  // its time set two minutes back
    bool stays;
  };
  const Case cases[] = {
      {"this host, dead pid", TempFilePrefix(base, host, child) + "a1b2c3", false, false},
      {"this host, our own pid", TempFilePrefix(base, host, getpid()) + "zzzzzz", false, false},
      {"this host, live pid", TempFilePrefix(base, host, getppid()) + "q1q1q1", false, true},
      {"another host, pid dead here", TempFilePrefix(base, "elsewhere", child) + "a1b2c3", true, true},
      {"old naming, dead pid, old", "." + base + "." + std::to_string(child) + ".o1o1o1", true, false},
      {"old naming, dead pid, fresh", "." + base + "." + std::to_string(child) + ".f1f1f1", false, true},
      {"old naming, live pid, old", "." + base + "." + std::to_string(getppid()) + ".l1l1l1", true, true},
      {"not ours", ".other.conf." + std::to_string(child) + ".a1b2c3", true, true},
  };
  for (const Case& c : cases) {
    Write(dir + "/" + c.name, "partial");
    if (c.old) fs::last_write_time(dir + "/" + c.name, fs::file_time_type::clock::now() - std::chrono::minutes(2));
  }
  FileSettings store(home_);
  ASSERT_TRUE(store.OpenKey());
  EXPECT_TRUE(store.WriteBool("OnTop", false));
  store.CloseKey();
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir + "/" + c.name), c.stays) << c.what;
}

TEST_F(FileSettingsTest, FailedWriteLeavesNoTemporary) {
  // A file size limit makes the write itself fail, whoever runs the test.
  const std::string path = home_ + "/wingabout.conf";
  Write(path, "old\n");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit tiny = saved;
  tiny.rlim_cur = 4;
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const bool wrote = WriteFileAtomically(path, "longer than four bytes\n");
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(Read(path), "old\n");
  EXPECT_EQ(Leftovers(home_), 0);
}

TEST(ConfigHome, FollowsXdgThenAnAbsoluteHome) {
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
  // A relative HOME would put the settings below wherever the fly started.
  setenv("HOME", "relative", 1);
  EXPECT_NE(ConfigHome().rfind("relative", 0), 0u);
  EXPECT_TRUE(ConfigHome().empty() || ConfigHome().front() == '/') << ConfigHome();
  if (savedXdg) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  if (savedHome) setenv("HOME", home.c_str(), 1); else unsetenv("HOME");
}

// No absolute folder to keep them in: defaults, and nothing written anywhere.
TEST_F(FileSettingsTest, NoConfigFolderReadsNothingAndWritesNothing) {
  ASSERT_EQ(chdir(home_.c_str()), 0);
  FileSettings store("");
  EXPECT_FALSE(store.OpenKey());
  EXPECT_FALSE(store.ValueExists("OnTop"));
  EXPECT_FALSE(store.WriteBool("OnTop", true));
  store.CloseKey();
  EXPECT_FALSE(store.WriteLogonEntry("/usr/bin/wingabout"));
  EXPECT_EQ(store.ReadLogonSwitch(), LogonSwitch::Absent);
  EXPECT_FALSE(store.Lock());
  store.DeleteLogonEntry();
  EXPECT_TRUE(fs::is_empty(home_));
  ASSERT_EQ(chdir("/"), 0);
}

// What may lie where the settings file goes. None may block the fly or fill
// its memory: each reads as there but unreadable, which the fly reports and
// then goes on with its defaults.
TEST_F(FileSettingsTest, OnlyARegularFileOfSensibleSizeIsRead) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
      {"a link to a terminal", [](const std::string& p) { fs::create_symlink("/dev/tty", p); }},
      {"a directory", [](const std::string& p) { fs::create_directories(p); }},
      {"a file of 1 MiB", [](const std::string& p) { std::ofstream(p) << "OnTop=1\n" << std::string(1 << 20, '#'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileSettings store(home_);
    fs::create_directories(home_ + "/wingabout");
    c.make(store.SettingsPath());
    alarm(10);  // a blocking open fails the test instead of hanging it
    ASSERT_TRUE(store.OpenKey());
    alarm(0);
    EXPECT_TRUE(store.ValueExists("OnTop"));
    EXPECT_EQ(store.ReadBool("OnTop").Status, ReadStatus::GetFailed);
    EXPECT_FALSE(store.WriteBool("OnTop", true)) << "never replaced by defaults";
    store.CloseKey();
    // The same for the autostart entry: there, but not to be put right blindly.
    fs::create_directories(home_ + "/autostart");
    c.make(store.LogonEntryPath());
    alarm(10);
    EXPECT_EQ(store.ReadLogonSwitch(), LogonSwitch::On);
    EXPECT_FALSE(store.WriteLogonEntry("/usr/bin/wingabout"));
    alarm(0);
    fs::remove_all(home_ + "/wingabout");
    fs::remove_all(home_ + "/autostart");
  }
  FileSettings store(home_);
  Write(store.SettingsPath(), "OnTop=0\n" + std::string(60 * 1024, '#') + "\n");
  ASSERT_TRUE(store.OpenKey());
  EXPECT_EQ(store.ReadBool("OnTop").Status, ReadStatus::Ok) << "60 KiB is still read";
  store.CloseKey();
}

// What a close writes, the next start reads: a save that would make the
// file longer than a start reads fails, and the old file stays, with no
// temporary beside it. The autostart entry likewise.
TEST_F(FileSettingsTest, ASaveNeverWritesWhatAStartWouldNotRead) {
  FileSettings store(home_);
  const std::string text = "# " + std::string(64 * 1024 - 12, '#') + "\nOnTop=1\n";
  ASSERT_LE(text.size(), 64u * 1024);
  Write(store.SettingsPath(), text);
  ASSERT_TRUE(store.OpenKey());
  EXPECT_EQ(store.ReadBool("OnTop").Status, ReadStatus::Ok);
  EXPECT_FALSE(store.WriteBool("Startup", true)) << "the file would have grown past 64 KiB";
  EXPECT_TRUE(store.WriteBool("OnTop", false)) << "the same length is fine";
  store.CloseKey();
  EXPECT_EQ(Read(store.SettingsPath()).size(), text.size());
  EXPECT_EQ(Leftovers(home_ + "/wingabout"), 0);
  ASSERT_TRUE(store.OpenKey());
  EXPECT_EQ(store.ReadBool("OnTop").Status, ReadStatus::Ok) << "the next start reads it";
  store.CloseKey();

  const std::string entry = "[Desktop Entry]\nName=W\n# " + std::string(64 * 1024 - 40, '#') + "\n";
  Write(store.LogonEntryPath(), entry);
  EXPECT_FALSE(store.WriteLogonEntry("/usr/bin/wingabout"));
  EXPECT_EQ(Read(store.LogonEntryPath()), entry);
  EXPECT_EQ(Leftovers(home_ + "/autostart"), 0);
}

// A file saved with a byte-order mark, or with CR or CRLF line ends: its
// first setting is read, and a save replaces it in place, keeping the mark
// and the file's own line end.
TEST_F(FileSettingsTest, AByteOrderMarkAndLineEndsAreReadThroughAndKept) {
  const struct {
    const char* what;
    std::string text, saved;
  } cases[] = {
      {"BOM", "\xEF\xBB\xBFOnTop=0\nStartup=0\n", "\xEF\xBB\xBFOnTop=1\nStartup=0\n"},
      {"CR alone", "OnTop=0\rStartup=0\r", "OnTop=1\rStartup=0\r"},
      {"CRLF", "OnTop=0\r\nStartup=0\r\n", "OnTop=1\r\nStartup=0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FileSettings store(home_);
    Write(store.SettingsPath(), c.text);
    ASSERT_TRUE(store.OpenKey());
    const ReadResult onTop = store.ReadBool("OnTop"), startUp = store.ReadBool("StartUp");
    EXPECT_EQ(onTop.Status, ReadStatus::Ok);
    EXPECT_FALSE(onTop.Value);
    EXPECT_EQ(startUp.Status, ReadStatus::Ok);
    EXPECT_FALSE(startUp.Value);
    EXPECT_TRUE(store.WriteBool("OnTop", true));
    store.CloseKey();
    EXPECT_EQ(Read(store.SettingsPath()), c.saved);
  }
}

// A save that changes nothing touches nothing: a settings file read-only on
// purpose closes without a failure, and the folder is not even tidied.
TEST_F(FileSettingsTest, AnUnchangedFileIsNotWritten) {
  FileSettings store(home_);
  Write(store.SettingsPath(), "# mine\nOnTop=1\nStartup=0\n");
  const pid_t child = fork();  // a pid that runs no more
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const std::string stale = home_ + "/wingabout/" + TempFilePrefix("wingabout.conf", host, child) + "aaaaaa";
  Write(stale, "x");
  const auto inode = [&] {
    struct stat st {};
    stat(store.SettingsPath().c_str(), &st);
    return st.st_ino;
  };
  const auto before = inode();
  ASSERT_TRUE(store.OpenKey());
  EXPECT_TRUE(store.WriteBool("OnTop", true));
  EXPECT_TRUE(store.WriteBool("Startup", false));
  store.CloseKey();
  EXPECT_EQ(inode(), before);
  EXPECT_EQ(Read(store.SettingsPath()), "# mine\nOnTop=1\nStartup=0\n");
  EXPECT_TRUE(fs::exists(stale));
  ASSERT_TRUE(store.OpenKey());
  EXPECT_TRUE(store.WriteBool("OnTop", false));
  store.CloseKey();
  EXPECT_NE(inode(), before) << "a change is written";
  EXPECT_FALSE(fs::exists(stale)) << "and the folder tidied";
}

TEST_F(FileSettingsTest, LogonSwitchFollowsTheDesktopsOwnSwitch) {
  FileSettings store(home_);
  EXPECT_EQ(store.ReadLogonSwitch(), LogonSwitch::Absent);
  struct Case {
    const char* text;
    LogonSwitch want;
  };
  const Case cases[] = {{"[Desktop Entry]\nExec=w\n", LogonSwitch::On},
                        {"[Desktop Entry]\nExec=w\nHidden=true\n", LogonSwitch::Off},
                        {"[Desktop Entry]\nX-GNOME-Autostart-enabled = false\n", LogonSwitch::Off},
                        {"[Desktop Entry]\nExec=w\n[Desktop Action a]\nHidden=true\n", LogonSwitch::On},
                        {"", LogonSwitch::On}};
  for (const Case& c : cases) {
    Write(store.LogonEntryPath(), c.text);
    EXPECT_EQ(store.ReadLogonSwitch(), c.want) << c.text;
  }
}

// An entry switched off by the desktop is switched on in place; one already
// right is not written again.
TEST_F(FileSettingsTest, LogonEntryIsPutRightInPlace) {
  FileSettings store(home_);
  Write(store.LogonEntryPath(),
        "[Desktop Entry]\nType=Application\nName=Wingabout\nName[fr]=Mouche\nExec=\"/old/wingabout\"\n"
        "X-GNOME-Autostart-enabled=false\nX-GNOME-Autostart-Delay=5\nHidden=true\n");
  ASSERT_TRUE(store.WriteLogonEntry("/usr/bin/wingabout"));
  EXPECT_EQ(Read(store.LogonEntryPath()),
            "[Desktop Entry]\nType=Application\nName=Wingabout\nName[fr]=Mouche\nExec=\"/usr/bin/wingabout\"\n"
            "TryExec=/usr/bin/wingabout\nX-GNOME-Autostart-enabled=true\nX-GNOME-Autostart-Delay=5\n");
  EXPECT_EQ(store.ReadLogonSwitch(), LogonSwitch::On);
  struct stat before {}, after {};
  stat(store.LogonEntryPath().c_str(), &before);
  ASSERT_TRUE(store.WriteLogonEntry("/usr/bin/wingabout"));
  stat(store.LogonEntryPath().c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino) << "already right: not written";
  EXPECT_EQ(Leftovers(home_ + "/autostart"), 0);
}

// A desktop entry is UTF-8: a path that is not cannot be written into one.
TEST_F(FileSettingsTest, LogonEntryRefusesAPathItCannotHold) {
  FileSettings store(home_);
  EXPECT_FALSE(store.WriteLogonEntry("/opt/m\xFC" "cke/wingabout"));
  EXPECT_FALSE(fs::exists(store.LogonEntryPath()));
  Write(store.LogonEntryPath(), "[Desktop Entry]\nExec=x\n");
  EXPECT_FALSE(store.WriteLogonEntry("/opt/a\x01/wingabout"));
  EXPECT_EQ(Read(store.LogonEntryPath()), "[Desktop Entry]\nExec=x\n");
}

// The lock is a file's: on NFS a folder cannot be locked at all.
TEST_F(FileSettingsTest, TheLockIsTakenOnALockFileInTheFolder) {
  FileSettings store(home_, 30);
  ASSERT_TRUE(store.Lock());
  const std::string lockFile = home_ + "/wingabout/" + std::string(kLockFileName);
  struct stat st {};
  ASSERT_EQ(stat(lockFile.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  const int other = open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "held on the file";
  store.Unlock();
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(store.Lock()) << "another holder of the file keeps us out";
  close(other);
  EXPECT_TRUE(store.Lock());
  store.Unlock();
  // The lock file never reads as a change of the settings or their temporaries.
  EXPECT_FALSE(fs::exists(store.SettingsPath()));
}

// A dangling link may point anywhere: its target's own folder is made, never
// a chain of them.
TEST_F(FileSettingsTest, DanglingLinkMakesAtMostItsTargetsOwnFolder) {
  fs::create_directories(home_ + "/cfg");
  fs::create_symlink(home_ + "/store/wingabout.conf", home_ + "/cfg/one.conf");
  ASSERT_TRUE(WriteFileAtomically(home_ + "/cfg/one.conf", "x\n"));
  EXPECT_EQ(Read(home_ + "/store/wingabout.conf"), "x\n");
  fs::create_symlink(home_ + "/deep/er/still/wingabout.conf", home_ + "/cfg/two.conf");
  EXPECT_FALSE(WriteFileAtomically(home_ + "/cfg/two.conf", "x\n"));
  EXPECT_FALSE(fs::exists(home_ + "/deep"));
  EXPECT_TRUE(fs::is_symlink(home_ + "/cfg/two.conf"));
}

// The user's kdeglobals over the system's, as KDE lays them; the system's
// folders from $XDG_CONFIG_DIRS, relative ones skipped; 400 ms where none
// sets a time it can take.
TEST_F(FileSettingsTest, TheDesktopsDoubleClickTimeIsTheUsersThenTheSystems) {
  const std::string user = home_ + "/user", sys1 = home_ + "/sys1", sys2 = home_ + "/sys2";
  const char* saved = std::getenv("XDG_CONFIG_DIRS");
  const std::string savedDirs = saved ? saved : "";
  setenv("XDG_CONFIG_DIRS", ("relative:" + sys1 + ":" + sys2).c_str(), 1);
  fs::create_directories(user);
  EXPECT_EQ(DesktopDoubleClickMs(user), 400) << "no file anywhere";
  Write(sys2 + "/kdeglobals", "[KDE]\nDoubleClickInterval=700\n");
  EXPECT_EQ(DesktopDoubleClickMs(user), 700) << "the later system folder";
  Write(sys1 + "/kdeglobals", "[KDE]\nDoubleClickInterval=600\n");
  EXPECT_EQ(DesktopDoubleClickMs(user), 600) << "the first system folder first";
  Write(user + "/kdeglobals", "[KDE]\nDoubleClickInterval=250\n");
  EXPECT_EQ(DesktopDoubleClickMs(user), 250) << "the user's over the system's";
  Write(user + "/kdeglobals", "[General]\nName=x\n");
  EXPECT_EQ(DesktopDoubleClickMs(user), 600) << "a user file without the key leaves the system's";
  fs::remove(user + "/kdeglobals");
  fs::create_directory(user + "/kdeglobals");
  EXPECT_EQ(DesktopDoubleClickMs(user), 600) << "a folder in the file's place is passed over";
  EXPECT_EQ(DesktopDoubleClickMs(""), 600) << "no config home: the system's";
  if (saved)
    setenv("XDG_CONFIG_DIRS", savedDirs.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_DIRS");
}

}  // namespace
}  // namespace wingabout::posix
