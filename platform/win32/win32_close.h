// Closing running flies from outside, as a log-off closes them: the
// program's --close-all, and the installer's closing of the copy it replaces
// or removes.
#pragma once

#include <string>

namespace wingabout {

// The command-line options of this mode.
inline constexpr wchar_t kCloseAllOption[] = L"--close-all";
inline constexpr wchar_t kCloseCopyOption[] = L"--close-copy";

// Asks each fly window of this session whose process runs `programPath`
// (compared without regard to case), or every fly when `programPath` is
// empty, whether the session may end and then that it ends, each message
// answered within a bounded wait; then waits, again bounded, for those
// processes to end. Other programs' windows, of the fly's class or not, get
// no message. Returns 0 when every fly it asked has ended (or there was
// none), 1 otherwise.
int CloseFlies(const std::wstring& programPath);

// The program's entry for these options: the exit code, or -1 when the
// command line asks for no such thing (and a fly should start). Never starts
// a fly.
int RunCloseOption(int argc, wchar_t** argv);

}  // namespace wingabout
