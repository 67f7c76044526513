// The Windows program's entry point.
#include "platform/win32/win32_windows.h"

#include <shellapi.h>

#include <exception>
#include <memory>

#include "app/Wingabout.h"

// NOTE: <windows.h> makes FormatMessage a macro for FormatMessageW; the
// fly's own FormatMessage is meant below.
#undef FormatMessage
#include "settings/settings.h"
#include "platform/win32/win32_close.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

// Runs the fly; an error that escapes the form ends the program with a report.
// --close-all (and the installer's --close-copy) closes flies instead, and
// never starts one.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  {
    int argc = 0;
    std::unique_ptr<LPWSTR, decltype(&LocalFree)> argv(CommandLineToArgvW(GetCommandLineW(), &argc), &LocalFree);
    if (argv) {
      const int closed = wingabout::RunCloseOption(argc, argv.get());
      if (closed >= 0) return closed;
    }
  }
  try {
    wingabout::Win32Platform platform(instance);
    // The boxes the shell raises itself carry the title the fly's own carry.
    platform.UseTexts(wingabout::ApplicationTitle(platform.ProgramPath()),
                      wingabout::FormatMessage(wingabout::TooManyFliesMessage, std::to_string(wingabout::MaxFlies)),
                      wingabout::MaxFlies);
    return wingabout::Wingabout(platform);
  } catch (const std::exception& e) {
    MessageBoxW(nullptr, wingabout::Widen(e.what()).c_str(), L"wingabout", MB_OK | MB_ICONERROR);
    return 1;
  }
}
