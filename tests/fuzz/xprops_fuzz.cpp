// Fuzz target: the X property readers, over replies of any type, format and
// length. Input: format selector, type selector, desktop (4 bytes), screen
// width and height (2 bytes each), then the items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/x11/x11_props.h"

using namespace wingabout::x11;

namespace {

constexpr unsigned long kCardinal = 6, kWindow = 33, kString = 31;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  const int formats[] = {8, 16, 32, 0};
  const unsigned long types[] = {kCardinal, kWindow, kString, 0};
  const int format = formats[data[0] & 3];
  const unsigned long type = types[data[1] & 3];
  std::uint32_t desktop = 0;
  std::memcpy(&desktop, data + 2, 4);
  const int screenW = data[6] | data[7] << 8, screenH = data[8] | data[9] << 8;
  data += 10;
  size -= 10;

  // Laid out as Xlib hands it over: 32-bit items widened (sign-extended) to long.
  std::vector<std::uint8_t> bytes(data, data + size);
  std::vector<short> shorts(size / 2);
  std::vector<long> longs(size / 4);
  for (std::size_t i = 0; i < shorts.size(); ++i) std::memcpy(&shorts[i], data + i * 2, 2);
  for (std::size_t i = 0; i < longs.size(); ++i) {
    std::int32_t item = 0;
    std::memcpy(&item, data + i * 4, 4);
    longs[i] = item;
  }
  PropertyReply reply{type, format, 0, nullptr};
  if (format == 8) reply = {type, format, bytes.size(), bytes.data()};
  if (format == 16) reply = {type, format, shorts.size(), shorts.data()};
  if (format == 32) reply = {type, format, longs.size(), longs.data()};
  if (reply.Items == 0) reply.Data = nullptr;

  if (const auto area = ReadWorkArea(reply, desktop, kCardinal, screenW, screenH)) {
    if (area->Left < 0 || area->Top < 0 || area->Right > screenW || area->Bottom > screenH ||
        area->Left >= area->Right || area->Top >= area->Bottom)
      std::abort();
  }
  const auto window = ReadWindow(reply, kWindow);
  if (window && (*window == 0 || *window > 0x1FFFFFFF)) std::abort();
  const auto cardinal = ReadCardinal(reply, kCardinal);
  if (cardinal && (format != 32 || type != kCardinal)) std::abort();
  const auto text = ReadText(reply, kString, 64);
  if (text && text->size() > 64) std::abort();
  WindowManagerCheckHolds(window, cardinal);
  return 0;
}
