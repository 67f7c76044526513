/*
 * Keeps settings and a logon entry in memory, logging requests and failing those a test marks.
 * OpenKey must succeed before values can be read or written through the store's interface;
 * CloseKey shuts them off again without dropping them. The logon entry and the lock work whether
 * or not the key is open.
 */
#include "platform/null/null_settings.h"

#include <algorithm>
#include <cctype>

namespace wingabout {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  // Both ends are given, so names of different length never match; the casts keep tolower defined
  // for negative chars.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::map<std::string, NullSettings::Value>::iterator NullSettings::Lookup(std::string_view name) {
  return std::find_if(Values.begin(), Values.end(), [&](const auto& kv) { return SameName(kv.first, name); });
}

const NullSettings::Value* NullSettings::Find(std::string_view name) const {
  for (const auto& [key, value] : Values)
    if (SameName(key, name)) return &value;
  return nullptr;
}

void NullSettings::SetNumber(const std::string& name, std::uint32_t number) {
  auto it = Lookup(name);
  // The map itself tells case apart: without the erase, storing "ontop" over "OnTop" would leave
  // two entries for one name.
  if (it != Values.end()) Values.erase(it);
  Values[name] = Value{true, number, {}};
}

void NullSettings::SetText(const std::string& name, const std::string& text) {
  auto it = Lookup(name);
  if (it != Values.end()) Values.erase(it);
  Values[name] = Value{false, 0, text};
}

bool NullSettings::OpenKey() {
  ++OpenCount;
  KeyOpen = !FailOpen;
  return KeyOpen;
}

bool NullSettings::ValueExists(std::string_view name) { return KeyOpen && Lookup(name) != Values.end(); }

ReadResult NullSettings::ReadBool(std::string_view name) {
  Log.push_back("read " + std::string(name));
  auto it = Lookup(name);
  if (!KeyOpen || it == Values.end()) return {ReadStatus::GetFailed, false};
  const Value& v = it->second;
  if (v.IsNumber) return {ReadStatus::Ok, v.Number != 0};
  // Like a 4-byte read of the registry: data longer than the buffer cannot
  // be fetched at all, shorter data of another type is the wrong type.
  // Text is stored with its terminating zero.
  return {v.Text.size() + 1 > 4 ? ReadStatus::GetFailed : ReadStatus::InvalidType, false};
}

bool NullSettings::WriteBool(std::string_view name, bool value) {
  ++WriteCount;
  Log.push_back("write " + std::string(name));
  if (!KeyOpen) return false;
  // Already stored exactly so (the same name, a number, 1 or 0): nothing to write.
  const auto same = Values.find(std::string(name));
  // Comes before the FailWrites check, so a refused name that already holds the value still
  // succeeds. The lookup is exact: a name differing only in case goes on to be stored under its
  // new spelling.
  if (same != Values.end() && same->second.IsNumber && same->second.Number == (value ? 1u : 0u)) return true;
  if (std::find(FailWrites.begin(), FailWrites.end(), name) != FailWrites.end()) return false;
  ++StoredCount;
  SetNumber(std::string(name), value ? 1u : 0u);
  return true;
}

void NullSettings::CloseKey() {
  ++CloseCount;
  KeyOpen = false;
}

bool NullSettings::WriteLogonEntry(std::string_view programPath) {
  Log.push_back("logon entry");
  if (FailLogonWrite) return false;
  LogonEntry = "\"" + std::string(programPath) + "\"";
  // Writing the entry also switches it on, so ReadLogonSwitch answers On even after an Off.
  LogonSwitchedOff = false;
  return true;
}

void NullSettings::DeleteLogonEntry() {
  Log.push_back("no logon entry");
  LogonEntry.reset();
  LogonSwitchedOff = false;
}

LogonSwitch NullSettings::ReadLogonSwitch() {
  if (!LogonEntry) return LogonSwitch::Absent;
  return LogonSwitchedOff ? LogonSwitch::Off : LogonSwitch::On;
}

bool NullSettings::Lock() {
  // Fails at once instead of waiting, also when this store is already locked, and logs only a lock
  // that was given.
  if (Locked || LockedElsewhere) return false;
  Log.push_back("lock");
  Locked = true;
  return true;
}

void NullSettings::Unlock() {
  Log.push_back("unlock");
  Locked = false;
}

}  // namespace wingabout
