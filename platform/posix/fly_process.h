// The process part both Linux shells answer the shell interface with: the
// first argument, the program's own path, starting a copy or the browser,
// the clocks, and this fly's entry among the flies of its display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/fly_registry.h"

namespace wingabout::posix {

class FlyProcess {
 public:
  FlyProcess(int argc, char** argv);
  FlyProcess(const FlyProcess&) = delete;
  FlyProcess& operator=(const FlyProcess&) = delete;

  // Counts this fly among those in `folder` (the display's, from
  // RegistryFolder or WaylandRegistryFolder) for as long as it runs; without
  // the entry the fly runs all the same, with no limit to what Add starts,
  // and says so once on standard error.
  void Register(const std::optional<std::string>& folder);

  const std::string& FirstArgument() const { return firstArgument_; }
  // Asked of the system once, at the first use.
  const std::string& ProgramPath();
  // Another copy of this program, run from its own path, with the argument.
  bool LaunchCopy(std::string_view argument);
  bool OpenAddress(std::string_view address);
  std::uint64_t ClockTicks() const;
  std::uint32_t ProcessId() const;
  int FliesRunning() const { return registry_.Count(); }

 private:
  std::string firstArgument_;
  std::string programPath_;
  FlyEntry registry_;
};

}  // namespace wingabout::posix
