// The Task Manager's start-up switch, judged without windows.h so that the
// unit tests of every build reach it.
//
// Windows keeps it apart from the Run value, as a REG_BINARY of the same
// name under ...\CurrentVersion\Explorer\StartupApproved\Run: 12 bytes,
// the first a set of flags whose lowest bit means "disabled" (02 and 06 on,
// 03 and 07 off), the other 11 the time of the last switch (a FILETIME) or
// zeros.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace wingabout {

// Whether the switch's data says the entry is off. Empty data says nothing.
inline bool StartupApprovedDisabled(std::span<const std::uint8_t> data) { return !data.empty() && (data[0] & 1u); }

// The data that switches an entry back on: "enabled", no time.
inline constexpr std::array<std::uint8_t, 12> StartupApprovedEnabled = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// What the desktop says of the logon entry, from whether the Run value is
// there and the switch's data (empty when there is no switch, or it is not
// REG_BINARY).
inline LogonSwitch JudgeLogonSwitch(bool runValuePresent, std::span<const std::uint8_t> approved) {
  if (!runValuePresent) return LogonSwitch::Absent;
  return StartupApprovedDisabled(approved) ? LogonSwitch::Off : LogonSwitch::On;
}

}  // namespace wingabout
