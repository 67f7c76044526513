// How a registry value read into a DWORD-sized buffer is judged.
#include "platform/win32/win32_registry_value.h"

#include <gtest/gtest.h>

namespace wingabout {
namespace {

// Two refusals are kept apart: a string of 4 or 8 bytes is InvalidType, while one of 10 bytes,
// like an 8-byte QWORD, is GetFailed.
TEST(RegistryReply, OnlyAFourByteDwordIsABoolean) {
  constexpr std::uint32_t kBinary = 3, kQword = 11;
  struct Case {
    const char* what;
    // The third member is the size the reply reports, which can exceed the data bytes listed, as
    // in the 8-byte DWORD row.
    RegistryReply reply;
    ReadStatus status;
    // False in every row that is not Ok, even where the first data byte is 1.
    bool value;
  };
  // Any nonzero byte makes a DWORD true, so {0, 0, 0, 7} fails a check of the first byte alone.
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
  for (const Case& c : cases) {
    const ReadResult r = JudgeRegistryReply(c.reply);
    EXPECT_EQ(r.Status, c.status) << c.what;
    EXPECT_EQ(r.Value, c.value) << c.what;
  }
}

}  // namespace
}  // namespace wingabout
