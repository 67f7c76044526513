// How a registry value read into a DWORD-sized buffer is judged.
#include "platform/win32/win32_registry_value.h"
#include "platform/win32/win32_startup_approved.h"

#include <vector>

#include <gtest/gtest.h>

namespace wingabout {
namespace {

// Checks how raw registry replies become decisions, using hand-made replies instead of a real
// registry. JudgeRegistryReply turns a reply into a status and a Boolean, StoredExactly tells
// whether a write can be left out because the same value is already there, and JudgeLogonSwitch
// combines the Run value with the Task Manager's bytes. The first accepts any non-zero DWORD as
// true, while the second insists on exactly 1 or 0.
TEST(RegistryReply, OnlyAFourByteDwordIsABoolean) {
  constexpr std::uint32_t kBinary = 3, kQword = 11;
  struct Case {
    const char* what;
    // The size is the one reported for the stored value and can exceed the four bytes held here.
    // Strings count two bytes per character and the terminator: three characters make (3 + 1) * 2
    // = 8 and are InvalidType, four make 10 and are GetFailed.
    RegistryReply reply;
    ReadStatus status;
    bool value;
  };
  const Case cases[] = {
      {"1", {true, RegDword, 4, {1, 0, 0, 0}}, ReadStatus::Ok, true},
      {"0", {true, RegDword, 4, {0, 0, 0, 0}}, ReadStatus::Ok, false},
      {"7 in the top byte", {true, RegDword, 4, {0, 0, 0, 7}}, ReadStatus::Ok, true},
      {"DWORD of 0 bytes", {true, RegDword, 0, {}}, ReadStatus::InvalidType, false},
      {"DWORD of 2 bytes", {true, RegDword, 2, {1, 0}}, ReadStatus::InvalidType, false},
      {"DWORD of 8 bytes", {true, RegDword, 8, {1, 0, 0, 0}}, ReadStatus::InvalidType, false},
      {"one-character string", {true, RegSz, 4, {'x', 0, 0, 0}}, ReadStatus::InvalidType, false},
      {"three-character string", {true, RegSz, 8, {}}, ReadStatus::InvalidType, false},
      {"four-character string", {true, RegSz, 10, {}}, ReadStatus::GetFailed, false},
      {"4 bytes of binary", {true, kBinary, 4, {1, 0, 0, 0}}, ReadStatus::InvalidType, false},
      {"QWORD", {true, kQword, 8, {}}, ReadStatus::GetFailed, false},
      {"not fetched", {false, RegDword, 4, {1, 0, 0, 0}}, ReadStatus::GetFailed, false},
  };
  // Value is checked on failures too: it must be false whenever the status is not Ok, even if the
  // bytes hold a 1.
  for (const Case& c : cases) {
    const ReadResult r = JudgeRegistryReply(c.reply);
    EXPECT_EQ(r.Status, c.status) << c.what;
    EXPECT_EQ(r.Value, c.value) << c.what;
  }
}

// A close writes a Boolean only where the store does not already hold it
// exactly: a read-only key then closes without a failure.
TEST(RegistryReply, OnlyAValueStoredExactlySoIsLeftUnwritten) {
  struct Case {
    const char* what;
    // The name as the store spells it. Windows finds value names without regard to case, so a
    // lookup of Startup can meet StartUp; that spelling does not count as exact and the value is
    // written.
    const wchar_t* storedName;
    RegistryReply reply;
    bool value;
    bool unwritten;
  };
  // A stored 7 reads as true through JudgeRegistryReply, yet it is not the 1 that would be
  // written, so it is not left alone.
  const Case cases[] = {
      {"1 as 1", L"Startup", {true, RegDword, 4, {1, 0, 0, 0}}, true, true},
      {"0 as 0", L"Startup", {true, RegDword, 4, {0, 0, 0, 0}}, false, true},
      {"1 where 0 is stored", L"Startup", {true, RegDword, 4, {0, 0, 0, 0}}, true, false},
      {"0 where 1 is stored", L"Startup", {true, RegDword, 4, {1, 0, 0, 0}}, false, false},
      {"1 where 7 is stored", L"Startup", {true, RegDword, 4, {7, 0, 0, 0}}, true, false},
      {"a name in another case", L"StartUp", {true, RegDword, 4, {1, 0, 0, 0}}, true, false},
      {"no such value", L"", {false, 0, 0, {}}, true, false},
      {"a DWORD of 2 bytes", L"Startup", {true, RegDword, 2, {1, 0}}, true, false},
      {"a string", L"Startup", {true, RegSz, 4, {'1', 0, 0, 0}}, true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(StoredExactly(c.storedName, c.reply, L"Startup", c.value), c.unwritten) << c.what;
}

// The Task Manager's switch: the lowest bit of its first byte says off.
TEST(StartupApproved, AnOddFirstByteSwitchesAPresentEntryOff) {
  struct Case {
    const char* what;
    bool runValue;
    std::vector<std::uint8_t> approved;
    LogonSwitch want;
  };
  const std::vector<std::uint8_t> time = {0x10, 0x9e, 0x3c, 0x41, 0x77, 0x2a, 0xdb, 0x01};
  // Builds a 12-byte entry, 4 bytes led by the given one and then the 8 of time. The tail is the
  // same in each such case, so only the first byte can change the result.
  auto with = [&time](std::uint8_t first) {
    std::vector<std::uint8_t> data = {first, 0, 0, 0};
    data.insert(data.end(), time.begin(), time.end());
    return data;
  };
  const Case cases[] = {
      {"no Run value", false, {}, LogonSwitch::Absent},
      {"no Run value, switch off", false, with(3), LogonSwitch::Absent},
      {"no switch", true, {}, LogonSwitch::On},
      {"02: on", true, with(2), LogonSwitch::On},
      {"06: on", true, with(6), LogonSwitch::On},
      {"03: off", true, with(3), LogonSwitch::Off},
      {"07: off", true, with(7), LogonSwitch::Off},
      {"one byte 01: off", true, {1}, LogonSwitch::Off},
      {"our own 02 and zeros: on", true, {StartupApprovedEnabled.begin(), StartupApprovedEnabled.end()},
       LogonSwitch::On},
  };
  // A missing Run value decides first, whatever the switch says, and a missing switch means on.
  // Otherwise bit 0 decides: 6 is binary 110 and on, 7 is 111 and off. A single byte is enough to
  // judge.
  for (const Case& c : cases) EXPECT_EQ(JudgeLogonSwitch(c.runValue, c.approved), c.want) << c.what;
  EXPECT_EQ(StartupApprovedEnabled.size(), 12u);
  EXPECT_EQ(StartupApprovedEnabled[0], 2);
}

}  // namespace
}  // namespace wingabout
