// The process's own facts and its children, as any Linux shell needs them:
// the clocks, the program's path, and starting a program without a shell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wingabout::posix {

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t MonotonicNs();

// Seed material from two clocks: the monotonic one mixed with the real time,
// so two flies started in the same nanosecond of uptime still differ.
std::uint64_t ClockSeed();

// The running executable itself (/proc/self/exe), so a copy runs the same
// build even when this one was started by a relative path; "wingabout" when
// the system will not say.
std::string OwnProgramPath();

// Starts `file` with one argument, no shell in between, with the signals the
// child should see reset to their defaults; `searchPath` looks it up in PATH.
// False when it could not be started.
bool SpawnWithArgument(const std::string& file, const std::string& argument, bool searchPath);

// Opens a web address with the desktop's own opener (xdg-open, looked up
// in PATH). False when it could not be started.
bool OpenAddress(std::string_view address);

// The fields of a /proc stat file (a process's or a thread's) after the
// command's name, which may hold blanks and parentheses: from the state on,
// field 3 first. Empty when it cannot be read.
std::string ProcStatFields(const std::string& path);

// An error nobody is left to see in a box (the session is ending): one line
// on standard error, which the session's log keeps.
void LogErrorLine(std::string_view title, std::string_view text);

}  // namespace wingabout::posix
