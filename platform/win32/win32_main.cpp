// The Windows program's entry point.
#include "platform/win32/win32_windows.h"

#include <exception>

#include "app/Wingabout.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

// Runs the fly; an error that escapes the form ends the program with a report.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  try {
    wingabout::Win32Platform platform(instance);
    return wingabout::Wingabout(platform);
  } catch (const std::exception& e) {
    MessageBoxW(nullptr, wingabout::Widen(e.what()).c_str(), L"wingabout", MB_OK | MB_ICONERROR);
    return 1;
  }
}
