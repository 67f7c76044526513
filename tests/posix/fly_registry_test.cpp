// The registry of running flies, with real processes holding real locks in a
// temporary folder.
#include "platform/posix/fly_registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace wingabout::posix {
namespace {

namespace fs = std::filesystem;

TEST(DisplayKey, OneNamePerDisplay) {
  const struct {
    const char* display;
    const char* key;
  } cases[] = {
      {":0", "0"},
      {":0.0", "0"},
      {"unix:0", "0"},
      {"unix:0.1", "0"},
      {"unix/:0", "0"},
      {":10.2", "10"},
      {"localhost:10.0", "localhost_10"},
      {"tcp/host:3", "host_3"},
      {"[::1]:1", "___1__1"},
      {"/tmp/launch-a/org.x:0", "_tmp_launch-a_org.x_0"},
      {"host::2", "host_2"},  // DECnet
      {"", ""},
      {"0", ""},
      {":", ""},
      {":x", ""},
      {":wingabout-none", ""},
      {":0/../../etc", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayKey(c.display), c.key) << c.display;
}

// A Wayland socket's name (or path) keys its own folder, apart from every X
// display's, and nothing in it can climb out of the registry.
TEST(DisplayKey, AWaylandSocketHasAKeyOfItsOwn) {
  const struct {
    const char* name;
    const char* key;
  } cases[] = {
      {"wayland-1", "wl-wayland-1"},
      {"", "wl-wayland-0"},
      {"/run/user/1000/wayland-0", "wl-wayland-0"},
      {"..", "wl-.."},
      {"a b:c", "wl-a_b_c"},
  };
  for (const auto& c : cases) EXPECT_EQ(WaylandDisplayKey(c.name), c.key) << c.name;
  EXPECT_NE(WaylandDisplayKey("0"), DisplayKey(":0"));
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/wingabout-registry-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    const std::optional<std::string> folder = RegistryFolder(":7.0", base_.c_str());
    ASSERT_TRUE(folder);
    folder_ = *folder;
  }
  void TearDown() override {
    for (pid_t pid : children_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    fs::remove_all(base_);
  }

  // A process that registers in the folder and waits; ignoring SIGTERM when
  // asked. Returns once it is registered.
  pid_t StartFly(bool ignoreTerm = false) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      if (ignoreTerm) signal(SIGTERM, SIG_IGN);
      static FlyEntry entry;  // left to the kernel: the child never returns
      const char ok = entry.Register(folder_, getpid()) ? '1' : '0';
      (void)!write(ready[1], &ok, 1);
      for (;;) pause();
    }
    close(ready[1]);
    char ok = '0';
    (void)!read(ready[0], &ok, 1);
    close(ready[0]);
    EXPECT_EQ(ok, '1');
    children_.push_back(pid);
    return pid;
  }

  void Kill(pid_t pid, int signal = SIGKILL) {
    kill(pid, signal);
    waitpid(pid, nullptr, 0);
    std::erase(children_, pid);
  }

  std::vector<pid_t> Live() { return LiveFlies(folder_).value_or(std::vector<pid_t>{-1}); }

  std::string base_;
  std::string folder_;
  std::vector<pid_t> children_;
};

TEST_F(RegistryTest, FolderIsPrivateAndPerDisplay) {
  EXPECT_EQ(folder_, base_ + "/wingabout/7");
  EXPECT_EQ(RegistryFolder("unix:7", base_.c_str()), folder_);
  EXPECT_NE(RegistryFolder(":8", base_.c_str()), folder_);
  struct stat st {};
  ASSERT_EQ(stat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(RegistryFolder(":x", base_.c_str()));
}

TEST_F(RegistryTest, FolderThatIsNotOursIsRefused) {
  // A link planted where the folder goes, a file there, and a folder of ours
  // that others may enter (tightened, not refused).
  fs::create_directory(base_ + "/elsewhere");
  fs::create_directory_symlink(base_ + "/elsewhere", base_ + "/link");
  EXPECT_FALSE(PrivateFolder(base_ + "/link"));
  std::ofstream(base_ + "/file") << "x";
  EXPECT_FALSE(PrivateFolder(base_ + "/file"));
  fs::create_directory(base_ + "/open");
  chmod((base_ + "/open").c_str(), 0777);
  EXPECT_TRUE(PrivateFolder(base_ + "/open"));
  struct stat st {};
  ASSERT_EQ(stat((base_ + "/open").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The registry's own folder planted as a link: no registry.
  const std::string other = base_ + "/other";
  fs::create_directory(other);
  fs::create_directory_symlink(base_ + "/elsewhere", other + "/wingabout");
  EXPECT_FALSE(RegistryFolder(":0", other.c_str()));
}

TEST_F(RegistryTest, CountsHeldEntriesOnly) {
  FlyEntry self;
  EXPECT_EQ(self.Count(), -1);  // not registered yet
  ASSERT_TRUE(self.Register(folder_, getpid()));
  EXPECT_EQ(self.Count(), 1);  // itself
  const pid_t a = StartFly();
  const pid_t b = StartFly();
  EXPECT_EQ(self.Count(), 3);
  // A killed fly lets go of its lock at once; its file goes at the next count.
  Kill(a);
  EXPECT_EQ(self.Count(), 2);
  EXPECT_FALSE(fs::exists(folder_ + "/" + std::to_string(a)));
  EXPECT_EQ(Live(), (std::vector<pid_t>{std::min(getpid(), b), std::max(getpid(), b)}));
}

TEST_F(RegistryTest, StaleAndStrangeFilesDoNotCount) {
  // A file nobody holds (a fly killed while none counted), one that names no
  // pid, and a link: none is a fly. The stale one is removed.
  std::ofstream(folder_ + "/99999") << "99999\n";
  std::ofstream(folder_ + "/notes") << "x";
  fs::create_symlink("/etc/passwd", folder_ + "/12345");
  EXPECT_EQ(Live(), std::vector<pid_t>{});
  EXPECT_FALSE(fs::exists(folder_ + "/99999"));
  EXPECT_TRUE(fs::exists(folder_ + "/notes"));
}

TEST_F(RegistryTest, HeldFileThatNamesAnotherPidDoesNotCount) {
  // Held by us, but its text names another pid: whoever holds it is not the
  // process it is named for, and is neither counted nor signalled.
  FlyEntry entry;
  ASSERT_TRUE(entry.Register(folder_, 4242));
  {
    std::ofstream(folder_ + "/4242", std::ios::trunc) << "4343\n";
  }
  EXPECT_EQ(Live(), std::vector<pid_t>{});
}

TEST_F(RegistryTest, EntryGoesWithItsOwner) {
  {
    FlyEntry entry;
    ASSERT_TRUE(entry.Register(folder_, getpid()));
    EXPECT_TRUE(fs::exists(folder_ + "/" + std::to_string(getpid())));
  }
  EXPECT_FALSE(fs::exists(folder_ + "/" + std::to_string(getpid())));
  EXPECT_EQ(Live(), std::vector<pid_t>{});
}

TEST_F(RegistryTest, ReRegisteringOverAStaleFileOfTheSamePid) {
  // A fly that got the pid of one that was killed takes its file over.
  std::ofstream(folder_ + "/" + std::to_string(getpid())) << "garbage";
  FlyEntry entry;
  ASSERT_TRUE(entry.Register(folder_, getpid()));
  EXPECT_EQ(entry.Count(), 1);
}

// CloseAll's exit code and what it wrote to standard output and error.
struct CloseAllRun {
  int Rc;
  std::string Out, Err;
};

CloseAllRun RunCloseAll(const std::string& folder, std::chrono::milliseconds wait) {
  char* outText = nullptr;
  char* errText = nullptr;
  std::size_t outSize = 0, errSize = 0;
  std::FILE* out = open_memstream(&outText, &outSize);
  std::FILE* err = open_memstream(&errText, &errSize);
  const int rc = CloseAll(folder, wait, out, err);
  std::fclose(out);
  std::fclose(err);
  CloseAllRun run{rc, outText ? outText : "", errText ? errText : ""};
  std::free(outText);
  std::free(errText);
  return run;
}

TEST_F(RegistryTest, CloseAllEndsEveryFlyAndWaits) {
  StartFly();
  StartFly();
  // A stranger: a live process whose pid names a file nobody holds.
  const pid_t stranger = fork();
  if (stranger == 0) {
    for (;;) pause();
  }
  children_.push_back(stranger);
  std::ofstream(folder_ + "/" + std::to_string(stranger)) << stranger << "\n";

  const CloseAllRun run = RunCloseAll(folder_, std::chrono::seconds(10));
  EXPECT_EQ(run.Rc, 0);
  EXPECT_EQ(run.Out, "wingabout: closed 2 flies\n");
  EXPECT_EQ(Live(), std::vector<pid_t>{});
  EXPECT_EQ(kill(stranger, 0), 0) << "a process that holds no entry was signalled";
}

TEST_F(RegistryTest, CloseAllSaysWhenAFlyStays) {
  const pid_t stubborn = StartFly(true);
  const CloseAllRun run = RunCloseAll(folder_, std::chrono::milliseconds(300));
  EXPECT_EQ(run.Rc, 1);
  EXPECT_EQ(run.Err, "wingabout: 1 of 1 fly still running after 0.3 s\n");
  EXPECT_EQ(Live(), std::vector<pid_t>{stubborn});
}

// An entry's text with its namespace or start time changed: what a fly in a
// container, or a process that got a dead fly's pid, would leave.
void RewriteEntry(const std::string& path, pid_t pid, const std::string& identity) {
  std::ofstream(path, std::ios::trunc) << pid << " " << identity << "\n";
}

TEST_F(RegistryTest, CloseAllSignalsOnlyTheProcessThatWroteTheEntry) {
  const pid_t here = StartFly(), container = StartFly(), recycled = StartFly();
  const std::string identity = ProcessIdentity(here);
  ASSERT_FALSE(identity.empty());
  const std::string start = identity.substr(identity.find(' ') + 1);
  // Another PID namespace; the same namespace but another start time.
  RewriteEntry(folder_ + "/" + std::to_string(container), container, "4:4026599999 " + start);
  RewriteEntry(folder_ + "/" + std::to_string(recycled), recycled, identity.substr(0, identity.find(' ')) + " 1");

  const CloseAllRun run = RunCloseAll(folder_, std::chrono::milliseconds(500));
  EXPECT_NE(waitpid(here, nullptr, WNOHANG), 0) << "the fly was not asked to close";
  EXPECT_EQ(kill(container, 0), 0) << "a fly of another PID namespace was signalled";
  EXPECT_EQ(kill(recycled, 0), 0) << "a process that is not the entry's was signalled";
  EXPECT_NE(run.Err.find("1 fly in another PID namespace left alone"), std::string::npos) << run.Err;
  // The one whose pid was taken over is waited for in vain, and said so.
  EXPECT_NE(run.Err.find("1 of 2 flies still running"), std::string::npos) << run.Err;
}

// Entries no fly of ours can have made: pids 0 and 1 (kill(0) would end the
// close-all's own process group), held and saying so, and files of another
// owner. None counts, none is signalled.
TEST_F(RegistryTest, EntriesForProcessGroupsOrInitAreIgnored) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    signal(SIGTERM, SIG_IGN);
    for (const char* name : {"0", "1"}) {
      const int fd = open((folder_ + "/" + name).c_str(), O_RDWR | O_CREAT, 0600);
      (void)!write(fd, name, 1);
      (void)!write(fd, "\n", 1);
      flock(fd, LOCK_EX);
    }
    (void)!write(ready[1], "1", 1);
    for (;;) pause();
  }
  children_.push_back(holder);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_EQ(Live(), std::vector<pid_t>{});
  const CloseAllRun run = RunCloseAll(folder_, std::chrono::milliseconds(100));
  EXPECT_EQ(run.Rc, 0);
  EXPECT_EQ(run.Out, "wingabout: closed 0 flies\n");
  if (geteuid() == 0) {
    // A stranger's file, held by the fly it names: not ours, not believed.
    const pid_t fly = StartFly();
    ASSERT_EQ(chown((folder_ + "/" + std::to_string(fly)).c_str(), 65534, 65534), 0);
    EXPECT_EQ(Live(), std::vector<pid_t>{});
  }
}

TEST_F(RegistryTest, ARuntimeFolderOthersMayWriteIsNotUsed) {
  ASSERT_EQ(chmod(base_.c_str(), 0777), 0);
  const std::optional<std::string> folder = RegistryFolder(":7", base_.c_str());
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, "/tmp/wingabout-" + std::to_string(geteuid()) + "/7");
  ASSERT_EQ(chmod(base_.c_str(), 01770), 0);  // group-writable, sticky or not
  EXPECT_EQ(RegistryFolder(":7", base_.c_str()), folder);
  ASSERT_EQ(chmod(base_.c_str(), 0755), 0);
  EXPECT_EQ(RegistryFolder(":7", base_.c_str()), folder_);
}

// Seventy flies starting at once: the count and the registration are one
// step, so exactly the limit get in.
TEST_F(RegistryTest, ABurstOfStartsStopsAtTheLimit) {
  constexpr int kStarts = 70;
  int results[2];
  ASSERT_EQ(pipe(results), 0);
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> starters;
  for (int i = 0; i < kStarts; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      char c;
      (void)!read(go[0], &c, 1);  // all at once, when the pipe closes
      static FlyEntry entry;
      const FlyEntry::Outcome got = entry.RegisterWithin(folder_, getpid(), kMaxFliesPerDisplay);
      const char r = got == FlyEntry::Outcome::Registered ? 'R' : got == FlyEntry::Outcome::Full ? 'F' : 'X';
      (void)!write(results[1], &r, 1);
      for (;;) pause();
    }
    starters.push_back(pid);
    children_.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  std::string got;
  while (got.size() < kStarts) {
    char buf[kStarts];
    const ssize_t n = read(results[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(std::count(got.begin(), got.end(), 'R'), kMaxFliesPerDisplay) << got;
  EXPECT_EQ(std::count(got.begin(), got.end(), 'F'), kStarts - kMaxFliesPerDisplay) << got;
  EXPECT_EQ(Live().size(), static_cast<std::size_t>(kMaxFliesPerDisplay));
}

TEST_F(RegistryTest, AWayOutWithoutDestructorsLeavesNoEntry) {
  const pid_t pid = fork();
  if (pid == 0) {
    static FlyEntry entry;
    if (!entry.Register(folder_, getpid())) _exit(2);
    FlyEntry::RemoveOwn();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(folder_ + "/" + std::to_string(pid)));
}

TEST_F(RegistryTest, CloseAllWithNoFlies) {
  EXPECT_EQ(RunCloseAll(folder_, std::chrono::seconds(1)).Rc, 0);
  EXPECT_EQ(RunCloseAll(base_ + "/missing", std::chrono::seconds(1)).Rc, 1);
}

}  // namespace
}  // namespace wingabout::posix
