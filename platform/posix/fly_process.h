// The process part both Linux shells answer the shell interface with: the
// first argument, the program's own path, starting a copy or the browser,
// the clocks, and this fly's entry among the flies of its display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/fly_registry.h"

namespace wingabout::posix {

class FlyProcess {
 public:
  FlyProcess(int argc, char** argv);
  FlyProcess(const FlyProcess&) = delete;
  FlyProcess& operator=(const FlyProcess&) = delete;

  // Counts this fly among those in `folder` (the display's, from
  // RegistryFolder or WaylandRegistryFolder) for as long as it runs, where
  // fewer than the most that may run are there: the count and the entry are
  // one step, so a burst of starts cannot pass the limit. Without the entry
  // the fly runs all the same, with no limit to what Add starts, and says so
  // once on standard error.
  void Register(const std::optional<std::string>& folder);
  // The display had as many flies as may run when this one started.
  bool Crowded() const { return crowded_; }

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
  bool crowded_ = false;
};

// The process part of the shell interface, which both Linux shells answer
// the same way: a Linux shell derives from this and answers the rest.
class ProcessShell : public Platform {
 public:
  std::string ProgramPath() override { return process_.ProgramPath(); }
  std::string FirstArgument() override { return process_.FirstArgument(); }
  bool LaunchCopy(std::string_view argument) override { return process_.LaunchCopy(argument); }
  bool OpenAddress(std::string_view address) override { return process_.OpenAddress(address); }
  std::uint64_t ClockTicks() override { return process_.ClockTicks(); }
  std::uint32_t ProcessId() override { return process_.ProcessId(); }
  int FliesRunning() override { return process_.FliesRunning(); }
  // The display had as many flies as may run when this one started: the
  // program's entry says so and runs no fly.
  bool Crowded() const { return process_.Crowded(); }

 protected:
  ProcessShell(int argc, char** argv) : process_(argc, argv) {}
  ~ProcessShell() override = default;

  FlyProcess process_;  // goes after every part of the shell, its entry last
};

}  // namespace wingabout::posix
