/*
 * Passes process requests on to the posix helpers and the registry entry, keeping only the first
 * argument, the program's path and whether the display was full.
 */
#include "platform/posix/fly_process.h"

#include <unistd.h>

#include <cstdio>

#include "platform/posix/process.h"

namespace wingabout::posix {

FlyProcess::FlyProcess(int argc, char** argv) {
  if (argc > 1) firstArgument_ = argv[1];
}

void FlyProcess::Register(const std::optional<std::string>& folder) {
  // A missing folder counts as Failed, not Full, so crowded_ stays false.
  const FlyEntry::Outcome got =
      folder ? registry_.RegisterWithin(*folder, getpid(), kMaxFliesPerDisplay) : FlyEntry::Outcome::Failed;
  crowded_ = got == FlyEntry::Outcome::Full;
  if (got == FlyEntry::Outcome::Failed)
    std::fprintf(stderr, "wingabout: flies of this display cannot be counted (%s)\n",
                 folder ? folder->c_str() : "no private folder for them");
}

const std::string& FlyProcess::ProgramPath() {
  // Empty stands for not yet known: a lookup that gave nothing is tried again at the next call.
  if (programPath_.empty()) programPath_ = OwnProgramPath();
  return programPath_;
}

bool FlyProcess::LaunchCopy(std::string_view argument) {
  return SpawnWithArgument(ProgramPath(), std::string(argument), false);
}

// Without posix:: the name would find this member, which would call itself without end.
bool FlyProcess::OpenAddress(std::string_view address) { return posix::OpenAddress(address); }

std::uint64_t FlyProcess::ClockTicks() const { return ClockSeed(); }

std::uint32_t FlyProcess::ProcessId() const { return static_cast<std::uint32_t>(getpid()); }

}  // namespace wingabout::posix
