// How a registry value read into a DWORD-sized buffer turns out: the
// judgement alone, without windows.h, so that the unit tests of every build
// reach it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/platform.h"

namespace wingabout {

// The registry's type codes that matter here (winnt.h's values).
inline constexpr std::uint32_t RegSz = 1, RegExpandSz = 2, RegDword = 4, RegMultiSz = 7;

// What RegQueryValueExW reported for a value read into a 4-byte buffer.
struct RegistryReply {
  bool Fetched = false;    // ERROR_SUCCESS or ERROR_MORE_DATA: the value is there
  std::uint32_t Type = 0;
  std::uint32_t Size = 0;  // the size of the data in bytes, as reported
  std::uint8_t Data[4] = {};
};

// A REG_DWORD of exactly 4 bytes is a Boolean (any non-zero is on); a
// REG_DWORD of another size is the wrong type, as is any other type of at
// most 4 bytes; longer data cannot be fetched into the buffer at all.
inline ReadResult JudgeRegistryReply(const RegistryReply& reply) {
  if (!reply.Fetched) return {ReadStatus::GetFailed, false};
  if (reply.Type == RegDword) {
    // NOTE: Windows (and Wine) store a REG_DWORD of any length given to
    // RegSetValueEx: 0 or 2 bytes must not pass for a number.
    if (reply.Size != 4) return {ReadStatus::InvalidType, false};
    std::uint32_t number = 0;
    std::memcpy(&number, reply.Data, sizeof number);
    return {ReadStatus::Ok, number != 0};
  }
  // NOTE: the wide call reports a string's size in UTF-16 bytes; which
  // message a string earns has always been decided on its size as a narrow
  // string (up to three characters: wrong type; longer: cannot be fetched).
  const bool isString = reply.Type == RegSz || reply.Type == RegExpandSz || reply.Type == RegMultiSz;
  const std::uint32_t narrowSize = isString ? reply.Size / 2 : reply.Size;
  if (narrowSize > 4) return {ReadStatus::GetFailed, false};
  return {ReadStatus::InvalidType, false};
}

// Whether a Boolean is already stored exactly as a write would store it: a
// 4-byte REG_DWORD of that number (1 or 0), under the very name the write
// uses (the registry finds a name in any case, but keeps the case it was
// first written in). storedName is the name as the registry lists it.
inline bool StoredExactly(std::wstring_view storedName, const RegistryReply& reply, std::wstring_view name,
                          bool value) {
  if (storedName != name || !reply.Fetched || reply.Type != RegDword || reply.Size != 4) return false;
  std::uint32_t number = 0;
  std::memcpy(&number, reply.Data, sizeof number);
  return number == (value ? 1u : 0u);
}

}  // namespace wingabout
