// Text at the Win32 boundary: UTF-8 inside the program, UTF-16 for the W calls.
#pragma once

#include "platform/win32/win32_windows.h"

#include <string>
#include <string_view>

namespace wingabout {

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring Widen(std::string_view text);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view text);

// The system's wording of an error code, in UTF-8, as FormatMessage gives it
// (with its trailing full stop and line break).
std::string SystemMessage(DWORD code);

// "<what>: <the system's text for code>", for reports of our own failures.
std::string WithSystemError(std::string_view what, DWORD code = GetLastError());

}  // namespace wingabout
