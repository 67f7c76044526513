// The settings' names, messages and small text rules.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace wingabout {

inline constexpr std::string_view InvalidDataTypeMessage = "Invalid data type for '%s'";
inline constexpr std::string_view FailedToGetDataMessage = "Failed to get data for '%s'";
inline constexpr std::string_view FailedToSetDataMessage = "Failed to set data for '%s'";

// The values are written as "Startup" but read as "StartUp"; the store
// compares names without regard to case, so both name one value.
inline constexpr std::string_view OnTopValue = "OnTop";
inline constexpr std::string_view StartUpReadName = "StartUp";
inline constexpr std::string_view StartUpWriteName = "Startup";
// Hide while a full-screen window has the focus on the fly's monitor. No menu
// item shows it: it lives in the store only.
inline constexpr std::string_view HideInFullScreenValue = "HideInFullScreen";

// The most flies one user runs on one display at a time (Windows: in one
// session). Each is an X client, and an X server takes 256 clients in all.
inline constexpr int MaxFlies = 64;
inline constexpr std::string_view TooManyFliesMessage =
    "There are %s flies already, as many as can fly at once. Close some before adding more.";

// The one argument the program knows, compared byte for byte.
inline constexpr std::string_view AddArgument = "add";

// The home page that "About..." opens.
extern const char* const HomePage;

// Puts name in place of the %s of a message.
std::string FormatMessage(std::string_view pattern, std::string_view name);

// The program file's name up to its first full stop, every character after
// the first in lower case: ".../wingabout.exe" -> "wingabout".
std::string ApplicationTitle(std::string_view programPath);

// The system's error text as shown: trailing characters of code 32 or below
// and trailing full stops cut off.
std::string TrimErrorText(std::string_view text);

}  // namespace wingabout
