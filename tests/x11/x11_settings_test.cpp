// The settings file and the autostart entry, on a real temporary directory.
#include "platform/x11/x11_settings.h"
#include "platform/x11/x11_pure.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace wingabout::x11 {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh directory of its own to stand in for the config home. The stores built
// on it keep their files in its subfolders wingabout and autostart.
class FileSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the template has to be a writable array. If it
    // fails, the fatal assertion keeps the test body from running.
    char tmpl[] = "/tmp/wingabout-settings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home_ = tmpl;
  }
  void TearDown() override { fs::remove_all(home_); }

  // A file that is missing or cannot be opened reads as an empty string, so comparing with a
  // non-empty text also proves that the file is there.
  std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    // The unnamed stream is closed at the end of the statement, so the text is in the file before
    // the caller goes on.
    std::ofstream(path) << text;
  }
  // Names in a directory other than the expected files: leftovers of a write.
  int Leftovers(const std::string& dir) {
    int n = 0;
    // The iterator throws when the directory is missing, so a count of 0 also shows that it
    // exists. Subfolders and links count like files.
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
  // Names match whatever their case, and spaces around the equals sign do not matter: "STARTUP =
  // 5" answers to StartUp, and 5 reads as true. "yes" is no number, so the value exists but has
  // the wrong type.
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
  // Neither deeper nor config exists yet. Opening succeeds all the same, and the first write has
  // to create the whole path.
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
  // The first spelling found is replaced where it stands and the later one is dropped:
  // STARTUP=garbage becomes Startup=1 and startup=0 goes. The comment line and OnTop keep their
  // places.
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
  // Startup was written through b after a had opened, so a can know of it only by reading the file
  // again.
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
  // Both stores live in one process and must still shut each other out. A lock owned by the
  // process as a whole, as fcntl's record locks are, would let b in.
  FileSettings a(home_, 50), b(home_, 50);
  ASSERT_TRUE(a.Lock());
  EXPECT_FALSE(b.Lock());
  EXPECT_FALSE(a.Lock()) << "taken once only";
  a.Unlock();
  ASSERT_TRUE(b.Lock());
  b.Unlock();

  // The pipe makes the parent wait until the child has tried for the lock; without it the parent
  // could get there first.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileSettings held(home_, 0);
    const char ok = held.Lock() ? 'y' : 'n';
    // The child leaves only through _exit or a signal, so it never gets back into the test
    // framework and never runs TearDown on the directory the parent still uses.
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
  // SIGKILL cannot be caught, so neither Unlock nor a destructor runs in the child. Only the
  // kernel's closing of its files can free the lock, and waitpid makes sure the child is gone
  // before the next attempt.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(a.Lock()) << "its holder died";
}

TEST_F(FileSettingsTest, LogonEntryWrittenAndRemoved) {
  FileSettings store(home_);
  // The space in the path shows why the Exec value is quoted: bare, it would be split into two
  // arguments.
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
  // Only regular files directly in the directory count: f.conf is the one, the folder d is skipped
  // and x inside it is not visited. A temporary left by the failed write would make it 2.
  for (const auto& e : fs::directory_iterator(home_)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

TEST_F(FileSettingsTest, DirectoryInPlaceOfTheFileIsNotReadable) {
  FileSettings store(home_);
  fs::create_directories(store.SettingsPath());
  ASSERT_TRUE(store.OpenKey());
  // An unreadable file is kept apart from an absent value: the name counts as existing, and the
  // read then reports the failure.
  EXPECT_TRUE(store.ValueExists("OnTop"));
  EXPECT_EQ(store.ReadBool("OnTop").Status, ReadStatus::GetFailed);
  store.CloseKey();
}

TEST_F(FileSettingsTest, SymlinkStaysALinkAndItsTargetIsReplaced) {
  // As dotfile managers lay it out: the real file elsewhere, a relative link
  // to it, and a link to that link.
  const std::string real = home_ + "/dotfiles/wingabout.conf";
  Write(real, "OnTop=0\n");
  // 0600 is narrower than what the usual umask gives a new file, so finding it again after the
  // save shows that the mode was carried over to the replacement.
  chmod(real.c_str(), 0600);
  fs::create_directories(home_ + "/cfg/wingabout");
  // A relative link is resolved from the folder it lies in: from cfg/wingabout, two levels up and
  // into dotfiles. The settings path reaches the real file in two steps, by way of hop.
  fs::create_symlink("../../dotfiles/wingabout.conf", home_ + "/cfg/wingabout/hop");
  FileSettings store(home_ + "/cfg");
  fs::create_symlink("hop", store.SettingsPath());
  ASSERT_TRUE(store.OpenKey());
  EXPECT_TRUE(store.WriteBool("OnTop", true));
  store.CloseKey();
  // A rename onto the settings path would put a plain file in place of the link, so the writer has
  // to follow the links first and replace the file at their end.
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
  // The two links point at each other, so following them never reaches a file; the write has to
  // give up rather than go round for ever.
  fs::create_symlink("b", home_ + "/a");
  fs::create_symlink("a", home_ + "/b");
  EXPECT_FALSE(WriteFileAtomically(home_ + "/a", "x\n"));
}

TEST_F(FileSettingsTest, ModeIsKeptAndNewFilesFollowTheUmask) {
  const std::string path = home_ + "/f.conf";
  // 0444 works although the file itself is not writable, because a rename needs write permission
  // on the folder, not on the file it replaces.
  for (const mode_t mode : {0600, 0444, 0640}) {
    Write(path, "old\n");
    chmod(path.c_str(), mode);
    ASSERT_TRUE(WriteFileAtomically(path, "new\n")) << std::oct << mode;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(Read(path), "new\n");
    // Without this the next round's Write could not open the 0444 file, unless run as root.
    fs::remove(path);
  }
  // The umask belongs to the whole process, so it is put back before anything is checked. A new
  // file gets 0666 less 027, which is 0640.
  const mode_t saved = umask(027);
  ASSERT_TRUE(WriteFileAtomically(path, "fresh\n"));
  umask(saved);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileSettingsTest, TemporariesOfDeadWritersGoAtTheNextSave) {
  const std::string dir = home_ + "/wingabout";
  Write(dir + "/wingabout.conf", "OnTop=1\n");
  // A child that ends at once gives a pid that runs no more.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  // Until it is waited for, an ended child remains as a zombie and its pid still counts as in use.
  waitpid(child, &status, 0);
  const std::string dead = dir + "/" + TempFilePrefix("wingabout.conf", child) + "a1b2c3";
  const std::string mine = dir + "/" + TempFilePrefix("wingabout.conf", getpid()) + "zzzzzz";
  const std::string parent = dir + "/" + TempFilePrefix("wingabout.conf", getppid()) + "q1q1q1";  // alive
  const std::string other = dir + "/.other.conf." + std::to_string(child) + ".a1b2c3";             // not ours
  for (const std::string& f : {dead, mine, parent, other}) Write(f, "partial");
  FileSettings store(home_);
  ASSERT_TRUE(store.OpenKey());
  EXPECT_TRUE(store.WriteBool("OnTop", false));
  store.CloseKey();
  // The save removes temporaries of a pid that no longer runs and those under its own pid. One of
  // a living process stays, since that process may be in the middle of a save, and so does one
  // made for another file.
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_TRUE(fs::exists(parent));
  EXPECT_TRUE(fs::exists(other));
}

TEST_F(FileSettingsTest, FailedWriteLeavesNoTemporary) {
  // A file size limit makes the write itself fail, whoever runs the test.
  const std::string path = home_ + "/wingabout.conf";
  Write(path, "old\n");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit tiny = saved;
  tiny.rlim_cur = 4;
  // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the write
  // fail with an error instead.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const bool wrote = WriteFileAtomically(path, "longer than four bytes\n");
  // Limit and handler are restored before the checks, as the limit holds for every file the
  // process writes, a test report included. Only the soft limit was lowered, so it may be raised
  // again.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(Read(path), "old\n");
  EXPECT_EQ(Leftovers(home_), 0);
}

TEST(TempFileNames, OwnerIsReadBackOnlyFromOurNames) {
  EXPECT_EQ(TempFilePrefix("wingabout.conf", 4242), ".wingabout.conf.4242.");
  struct Case {
    const char* name;
    std::optional<long> owner;
  };
  // A name counts only as the prefix, with a positive pid in plain digits, followed by exactly six
  // characters. The last case lacks the dot between file name and pid.
  const Case cases[] = {{".wingabout.conf.4242.Ab12Cd", 4242},
                        {".wingabout.conf.1.xxxxxx", 1},
                        {"wingabout.conf", std::nullopt},
                        {".wingabout.conf.4242.Ab12C", std::nullopt},     // five characters
                        {".wingabout.conf.4242.Ab12Cde", std::nullopt},   // seven
                        {".wingabout.conf..Ab12Cd", std::nullopt},        // no pid
                        {".wingabout.conf.0.Ab12Cd", std::nullopt},
                        {".wingabout.conf.42a.Ab12Cd", std::nullopt},
                        {".wingabout.conf.1234567890.Ab12Cd", std::nullopt},  // no such pid
                        {".wingabout.desktop.4242.Ab12Cd", std::nullopt},     // another file's
                        {".wingabout.conf4242.Ab12Cd", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(TempFileOwner(c.name, "wingabout.conf"), c.owner) << c.name;
}

TEST(ConfigHome, FollowsXdgThenHome) {
  const char* savedXdg = getenv("XDG_CONFIG_HOME");
  const char* savedHome = getenv("HOME");
  // The values are copied because setenv may invalidate what getenv returned; afterwards the
  // pointers only tell whether the variable was set.
  const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(ConfigHome(), "/cfg");
  setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(ConfigHome(), "/home/someone/.config");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ConfigHome(), "/home/someone/.config");
  // No else is needed here: the variable was already unset for the last check.
  if (savedXdg) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  if (savedHome) setenv("HOME", home.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
}  // namespace wingabout::x11
