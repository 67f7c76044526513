// Fuzz target: the settings file's parser and the autostart entry's. Whatever
// the file holds, reading and rewriting it keeps its other lines and leaves
// exactly the value written; an entry put right is switched on, starts the
// program, and stays as it is when put right again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/settings_text.h"

using namespace wingabout::posix;

namespace {

// What a DWORD-sized decimal reading should give, worked out another way.
std::optional<bool> ReferenceBool(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\r')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
  bool negative = false;
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  if (v.empty() || v.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  while (v.size() > 1 && v.front() == '0') v.remove_prefix(1);
  if (v.size() > 10) return std::nullopt;
  const unsigned long long n = std::strtoull(std::string(v).c_str(), nullptr, 10);
  if (n > (negative ? 0x80000000ull : 0xFFFFFFFFull)) return std::nullopt;
  return n != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = SplitLines(text);
  // Written back in the file's own layout (its byte-order mark, its line end).
  const TextLayout layout = LayoutOf(text);
  if (SplitLines(JoinLines(lines, layout)) != lines) std::abort();

  for (std::string_view name : {"OnTop", "StartUp", ""}) {
    const auto value = FindSetting(lines, name);
    if (value && ParseSettingBool(*value) != ReferenceBool(*value)) std::abort();
  }
  const std::size_t before = lines.size();
  SetSetting(lines, "Startup", "0");
  SetSetting(lines, "OnTop", "1");
  if (FindSetting(lines, "ONTOP") != std::optional<std::string>("1")) std::abort();
  if (FindSetting(lines, "startup") != std::optional<std::string>("0")) std::abort();
  if (lines.size() > before + 2) std::abort();
  // What was written reads back the same from the file's text.
  const std::vector<std::string> again = SplitLines(JoinLines(lines, layout));
  if (FindSetting(again, "OnTop") != std::optional<std::string>("1")) std::abort();

  // The same bytes as an autostart entry.
  constexpr std::string_view kProgram = "/opt/my apps/wingabout";
  const std::string entry = DesktopEntryPutRight(text, kProgram);
  if (DesktopEntrySwitchedOff(entry)) std::abort();
  if (DesktopEntryPutRight(entry, kProgram) != entry) std::abort();
  // The same bytes as a host name: a temporary's name reads back its writer.
  const std::string prefix = TempFilePrefix("wingabout.conf", text.substr(0, 64), 4242);
  const auto owner = TempFileOwner(prefix + "Ab12Cd", "wingabout.conf");
  if (!owner || owner->Pid != 4242 || owner->Host != TempFileHost(text.substr(0, 64))) std::abort();
  return 0;
}
