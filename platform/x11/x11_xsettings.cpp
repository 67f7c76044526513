/*
 * Walks the property's bytes once, front to back, and picks two integer settings out of the list.
 * The first byte chooses the byte order; a bounds-checked cursor then takes the header and each
 * entry, and a read that would pass the end fails without moving. Entries carry no total length,
 * so unwanted ones must be consumed in full to reach the next.
 */
#include "platform/x11/x11_xsettings.h"

#include <string_view>

namespace wingabout::x11 {
namespace {

// A cursor over the property's bytes in the byte order its first byte names.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, bool msbFirst) : bytes_(bytes), msb_(msbFirst) {}
  bool Skip(std::size_t n) {
    // at_ never passes the size, so this subtraction cannot wrap, whereas at_ + n could for a huge
    // length where size_t is 32 bits.
    if (n > bytes_.size() - at_) return false;
    at_ += n;
    return true;
  }
  bool Card8(std::uint32_t& v) { return Read(1, v); }
  bool Card16(std::uint32_t& v) { return Read(2, v); }
  bool Card32(std::uint32_t& v) { return Read(4, v); }
  // n bytes as text, then the padding to a multiple of 4.
  bool Text(std::size_t n, std::string_view& text) {
    if (n > bytes_.size() - at_) return false;
    // A view into the property's bytes, not a copy: it lasts only as long as they do.
    text = std::string_view(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    // Length 5 skips 3 bytes; the outer % 4 makes length 8 skip none instead of 4.
    return Skip((4 - n % 4) % 4);
  }

 private:
  bool Read(std::size_t n, std::uint32_t& v) {
    if (n > bytes_.size() - at_) return false;
    v = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t b = bytes_[at_ + i];
      // Bytes 01 02 give 258 with the most significant first, 513 otherwise.
      v |= msb_ ? b << (8 * (n - 1 - i)) : b << (8 * i);
    }
    at_ += n;
    return true;
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool msb_;
};

enum : std::uint32_t { kInteger = 0, kString = 1, kColor = 2 };

}  // namespace

XSettingsScale ReadXSettingsScale(std::span<const std::uint8_t> bytes) {
  XSettingsScale scale;
  if (bytes.empty() || bytes[0] > 1) return scale;
  Reader r(bytes, bytes[0] == 1);
  std::uint32_t serial = 0, count = 0;
  if (!r.Skip(4) || !r.Card32(serial) || !r.Card32(count)) return scale;
  // An overstated count does no harm: the first read past the end returns.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t type = 0, nameLength = 0, changed = 0;
    std::string_view name;
    if (!r.Card8(type) || !r.Skip(1) || !r.Card16(nameLength) || !r.Text(nameLength, name) || !r.Card32(changed))
      return scale;
    if (type == kInteger) {
      std::uint32_t raw = 0;
      if (!r.Card32(raw)) return scale;
      const auto value = static_cast<std::int32_t>(raw);
      // 1 to 10000 DPI, as Xft.dpi is read; -1 is the daemon's "not set".
      if (name == "Xft/DPI") {
        // 98304 gives 96.0. An out-of-range value also clears what an earlier entry of that name
        // set.
        if (value >= 1024 && value <= 10000 * 1024)
          scale.Dpi = value / 1024.0;
        else
          scale.Dpi.reset();
      } else if (name == "Gdk/WindowScalingFactor") {
        if (value >= 1 && value <= 8)
          scale.WindowScale = value;
        else
          scale.WindowScale.reset();
      }
    } else if (type == kString) {
      std::uint32_t length = 0;
      std::string_view text;
      if (!r.Card32(length) || !r.Text(length, text)) return scale;
    } else if (type == kColor) {
      if (!r.Skip(8)) return scale;
    } else {
      return scale;  // a type no daemon writes: the rest cannot be found
    }
  }
  return scale;
}

}  // namespace wingabout::x11
