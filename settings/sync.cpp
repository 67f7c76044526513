#include "settings/sync.h"

#include <optional>
#include <utility>

#include "base/error.h"
#include "settings/settings.h"

namespace wingabout {
namespace {

// Closes the settings key on every way out of a read or a save.
class KeyCloser {
 public:
  explicit KeyCloser(SettingsStore& store) : store_(store) {}
  KeyCloser(const KeyCloser&) = delete;
  KeyCloser& operator=(const KeyCloser&) = delete;
  ~KeyCloser() { store_.CloseKey(); }

 private:
  SettingsStore& store_;
};

void WriteValue(SettingsStore& store, std::string_view name, bool value) {
  if (!store.WriteBool(name, value)) throw Error(FormatMessage(FailedToSetDataMessage, name));
}

}  // namespace

void SettingsSync::Read(const SettingMarks& marks, std::vector<std::string>& problems) {
  SettingsStore& store = shell_.Settings();
  bool startUpStoredOn = false;
  {
    store.OpenKey();
    KeyCloser closer(store);
    const std::pair<std::string_view, bool*> values[] = {
        {StartUpReadName, &marks.StartUp}, {OnTopValue, &marks.OnTop}, {HideInFullScreenValue, &marks.HideInFullScreen}};
    for (const auto& [name, mark] : values) {
      if (!store.ValueExists(name)) continue;
      const ReadResult read = store.ReadBool(name);
      if (name == StartUpReadName) startUpStoredOn = read.Status == ReadStatus::Ok && read.Value;
      // A value we cannot read counts as absent: its item keeps the default
      // mark, and the start-up goes on so the fly still appears.
      switch (read.Status) {
        case ReadStatus::Ok:
          *mark = read.Value;
          break;
        case ReadStatus::InvalidType:
          problems.push_back(FormatMessage(InvalidDataTypeMessage, name));
          break;
        case ReadStatus::GetFailed:
          problems.push_back(FormatMessage(FailedToGetDataMessage, name));
          break;
      }
    }
  }
  // The desktop's own start-up switch (an entry it marked off, or one it
  // deleted after we stored StartUp on, as KDE's and GNOME Tweaks' settings
  // remove an entry) is the user's word, newer than anything stored here:
  // StartUp reads as off. With nothing stored, a missing entry is a first start.
  const LogonSwitch logon = store.ReadLogonSwitch();
  if (logon == LogonSwitch::Off || (logon == LogonSwitch::Absent && startUpStoredOn)) marks.StartUp = false;
}

// The logon entry goes before the StartUp value that records it: a save cut
// short between the two (a failed write, a kill) leaves the old value, and
// the next save makes both again. Made or removed only where StartUp changes
// (or none was stored yet), so a close never undoes what the desktop's own
// start-up settings did to the entry.
void SettingsSync::Save(const SettingMarks& marks) {
  SettingsStore& store = shell_.Settings();
  store.OpenKey();
  KeyCloser closer(store);
  std::optional<bool> storedStartUp;
  if (store.ValueExists(StartUpReadName)) {
    const ReadResult read = store.ReadBool(StartUpReadName);
    if (read.Status == ReadStatus::Ok) storedStartUp = read.Value;
  }
  WriteValue(store, OnTopValue, marks.OnTop);
  if (storedStartUp != marks.StartUp) SaveLogonEntry(store, marks.StartUp);
  WriteValue(store, StartUpWriteName, marks.StartUp);
  WriteValue(store, HideInFullScreenValue, marks.HideInFullScreen);
}

// An entry the desktop switched off already says "off" in the desktop's own
// way; it stays, so the desktop's start-up settings still list it.
void SettingsSync::SaveLogonEntry(SettingsStore& store, bool startUp) {
  if (startUp) {
    if (!store.WriteLogonEntry(shell_.ProgramPath())) throw Error(FormatMessage(FailedToSetDataMessage, LogonEntryName));
  } else if (store.ReadLogonSwitch() != LogonSwitch::Off) {
    store.DeleteLogonEntry();
  }
}

// Only that value: the others stay as stored, which may be newer than what
// this fly has heard of yet.
void SettingsSync::SaveClick(std::string_view name, bool value, bool startUp) {
  SettingsStore& store = shell_.Settings();
  StoreLock lock(store);
  if (name == StartUpWriteName) SaveLogonEntry(store, startUp);
  store.OpenKey();
  KeyCloser closer(store);
  WriteValue(store, name, value);
}

}  // namespace wingabout
