/*
 * Turns a frame id and a position into the text of a logged call, and gathers the record's window
 * fields into one comparable value.
 */
#include "platform/null/null_record.h"

namespace wingabout {
namespace {

// "1_1", "4_2@200" or "pixels", as FrameIdOf made the id.
std::string FrameLabel(std::uint32_t id) {
  if (id == 0) return "pixels";
  // Id 20020 gives set 200 and slot 19, which at six slots a row reads "4_2@200".
  const std::uint32_t set = id / 100, slot = id % 100 - 1;
  std::string label = std::to_string(slot / 6 + 1) + "_" + std::to_string(slot % 6 + 1);
  if (set != 100) label += "@" + std::to_string(set);
  return label;
}

}  // namespace

std::string ShowFrameCall(int left, int top, std::uint32_t frameId) {
  return "ShowFrame(" + FrameLabel(frameId) + "," + std::to_string(left) + "," + std::to_string(top) + ")";
}

NullWindow NullRecord::Window() const {
  return {Left, Top, Width, Height, Visible, Topmost.value_or(false), ShownFrame};
}

}  // namespace wingabout
