// The null shell's settings store: in memory, with the failures a real
// store can have played back on a test's word.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace wingabout {

// The settings store, in memory. Names compare without regard to case, as
// in the registry. A value holds a number or, to stand for data of the wrong
// type, text.
class NullSettings final : public SettingsStore {
 public:
  struct Value {
    bool IsNumber = true;
    std::uint32_t Number = 0;
    std::string Text;  // the stored data when it is not a number
  };

  bool OpenKey() override;
  bool ValueExists(std::string_view name) override;
  ReadResult ReadBool(std::string_view name) override;
  bool WriteBool(std::string_view name, bool value) override;
  void CloseKey() override;
  bool WriteLogonEntry(std::string_view programPath) override;
  void DeleteLogonEntry() override;
  LogonSwitch ReadLogonSwitch() override;
  bool Lock() override;
  void Unlock() override;

  // The stored values, by their name as last written.
  std::map<std::string, Value> Values;
  std::optional<std::string> LogonEntry;  // the command that runs at logon
  bool LogonSwitchedOff = false;          // the desktop switched the entry off
  bool KeyOpen = false;
  int OpenCount = 0;
  int CloseCount = 0;
  int WriteCount = 0;  // writes asked for, refused ones included
  int StoredCount = 0;  // writes that changed what was stored
  bool Locked = false;
  // What the store was asked, in order: "lock", "unlock", "read <name>",
  // "write <name>", "logon entry", "no logon entry".
  std::vector<std::string> Log;

  // Failures to play back, as a real store can fail.
  bool FailOpen = false;                 // the key cannot be opened or created
  std::vector<std::string> FailWrites;   // names whose write is refused
  bool FailLogonWrite = false;
  bool LockedElsewhere = false;          // another fly holds the lock for good

  void SetNumber(const std::string& name, std::uint32_t number);
  void SetText(const std::string& name, const std::string& text);
  const Value* Find(std::string_view name) const;

 private:
  std::map<std::string, Value>::iterator Lookup(std::string_view name);
};

}  // namespace wingabout
