// The fly's marks and the stored settings kept in step: read at start-up,
// followed when another fly writes, saved at a close and at each click, with
// the logon entry beside the StartUp value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace wingabout {

// Where the values the store holds live on the form.
struct SettingMarks {
  bool& StartUp;
  bool& OnTop;
  bool& HideInFullScreen;
};

class SettingsSync {
 public:
  // The store is the shell's, asked for at each use; the program's path only
  // when a logon entry is written.
  explicit SettingsSync(Platform& platform) : shell_(platform) {}

  // Reads the stored values into the marks. A value that cannot be read
  // keeps its mark; what is wrong with it is added to `problems`.
  void Read(const SettingMarks& marks, std::vector<std::string>& problems);
  // The values go to the store, which leaves alone what it already holds;
  // the logon entry is made or removed only where StartUp changes. Throws
  // Error with the message of the value that could not be written.
  void Save(const SettingMarks& marks);
  // One clicked value, stored at once under the store's lock (StartUp's
  // logon entry first).
  void SaveClick(std::string_view name, bool value, bool startUp);

 private:
  void SaveLogonEntry(SettingsStore& store, bool startUp);

  Platform& shell_;
};

}  // namespace wingabout
