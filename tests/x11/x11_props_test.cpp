// The checked X property readers, over replies laid out as Xlib lays them out.
#include "platform/x11/x11_props.h"

#include <gtest/gtest.h>

#include <vector>

namespace wingabout::x11 {
namespace {

// These match X's predefined atoms, so the tests can build replies without a display to intern
// names on.
constexpr unsigned long kCardinal = 6, kWindow = 33, kString = 31, kAtom = 4;

// A format-32 reply: each item in a long, sign-extended as Xlib does on LP64.
struct Longs {
  // Reply points into this vector and copies nothing, so a Longs must outlive its reply. A
  // temporary in a call's argument lasts until that call returns.
  std::vector<long> items;
  unsigned long type = kCardinal;
  int format = 32;
  PropertyReply Reply() const {
    return {type, format, items.size(), items.empty() ? nullptr : items.data()};
  }
};

// The cast through 32 signed bits makes the top bit a sign: 4294967295 becomes -1, as it would
// arrive in a 64-bit long.
long Item(std::uint32_t v) { return static_cast<std::int32_t>(v); }

TEST(PropertyReaders, CardinalChecksTypeFormatAndCount) {
  EXPECT_EQ(ReadCardinal(Longs{{2}}.Reply(), kCardinal), 2u);
  EXPECT_EQ(ReadCardinal(Longs{{Item(4294967295u)}}.Reply(), kCardinal), 4294967295u);  // -1 from Xlib
  EXPECT_EQ(ReadCardinal(Longs{{2}, kAtom}.Reply(), kCardinal), std::nullopt);        // wrong type
  EXPECT_EQ(ReadCardinal(Longs{{}}.Reply(), kCardinal), std::nullopt);                // no items
  EXPECT_EQ(ReadCardinal(PropertyReply{}, kCardinal), std::nullopt);                  // absent
  // Four bytes are enough to hold one 32-bit number, so only the format gives this reply away.
  const char bytes[4] = {1, 0, 0, 0};
  EXPECT_EQ(ReadCardinal({kCardinal, 8, 4, bytes}, kCardinal), std::nullopt);        // wrong format
  EXPECT_EQ(ReadCardinal({kCardinal, 32, 3, nullptr}, kCardinal), std::nullopt);     // no data
}

// Zero is X's None, and X ids leave the top three bits clear, which 0xE0000001 does not.
TEST(PropertyReaders, WindowRejectsNoneAndImpossibleIds) {
  EXPECT_EQ(ReadWindow(Longs{{0x400001}, kWindow}.Reply(), kWindow), 0x400001u);
  EXPECT_EQ(ReadWindow(Longs{{0}, kWindow}.Reply(), kWindow), std::nullopt);
  EXPECT_EQ(ReadWindow(Longs{{Item(0xE0000001u)}, kWindow}.Reply(), kWindow), std::nullopt);
  EXPECT_EQ(ReadWindow(Longs{{0x400001}, kCardinal}.Reply(), kWindow), std::nullopt);
}

TEST(PropertyReaders, WindowManagerCheckNeedsTheChildToNameItself) {
  EXPECT_TRUE(WindowManagerCheckHolds(0x400001u, 0x400001u));
  EXPECT_FALSE(WindowManagerCheckHolds(0x400001u, std::nullopt));  // gone: a crashed WM's leftover
  EXPECT_FALSE(WindowManagerCheckHolds(0x400001u, 0x600002u));     // the id now belongs to someone else
  // Two absent values compare equal, so a bare comparison of the optionals would wrongly pass
  // here.
  EXPECT_FALSE(WindowManagerCheckHolds(std::nullopt, std::nullopt));
}

// The count of 12 leaves out the literal's closing zero. An empty property of the right type reads
// as empty text, not as absent, and the optional last argument cuts the text short.
TEST(PropertyReaders, TextChecksTypeFormatAndLength) {
  const char text[] = "Xft.dpi:\t96\n";
  EXPECT_EQ(ReadText({kString, 8, 12, text}, kString), "Xft.dpi:\t96\n");
  EXPECT_EQ(ReadText({kString, 8, 12, text}, kString, 3), "Xft");
  EXPECT_EQ(ReadText({kString, 8, 0, nullptr}, kString), "");
  EXPECT_EQ(ReadText({kAtom, 8, 12, text}, kString), std::nullopt);
  EXPECT_EQ(ReadText({kString, 16, 6, text}, kString), std::nullopt);
}

TEST(PropertyReaders, WorkAreaOfTheDesktopCheckedAndClipped) {
  // Each desktop takes four items: x, y, width, height. Desktop 1 starts at item 4, and its Rect
  // holds edges rather than sizes, so 24 + 696 gives the bottom edge 720.
  const std::vector<long> two = {0, 0, 1280, 720, 0, 24, 1280, 696};
  struct Case {
    const char* what;
    std::vector<long> items;
    std::uint32_t desktop;
    std::optional<Rect> area;
  };
  // Desktop 0x40000000 times four items is 2^32, which in 32 bits wraps to 0 and would return the
  // first desktop's area. Clipping works on the edges: 100 + 5000 is cut to 1280, and 50 + 5000 to
  // 720.
  const Case cases[] = {
      {"first desktop", two, 0, Rect{0, 0, 1280, 720}},
      {"second desktop", two, 1, Rect{0, 24, 1280, 720}},
      {"desktop past the list", two, 2, std::nullopt},
      {"desktop 4294967295", two, 4294967295u, std::nullopt},
      {"desktop whose offset wraps in 32 bits", two, 0x40000000u, std::nullopt},
      {"short list", {0, 0, 1280}, 0, std::nullopt},
      {"empty list", {}, 0, std::nullopt},
      {"zero width", {0, 0, 0, 720}, 0, std::nullopt},
      {"negative x", {-5, 0, 100, 100}, 0, std::nullopt},
      {"negative height", {0, 0, 100, Item(0xFFFFFFFFu)}, 0, std::nullopt},
      {"beyond X's coordinates", {40000, 0, 100, 100}, 0, std::nullopt},
      {"wholly off the screen", {1300, 0, 100, 100}, 0, std::nullopt},
      {"larger than the screen: clipped", {100, 50, 5000, 5000}, 0, Rect{100, 50, 1280, 720}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadWorkArea(Longs{c.items}.Reply(), c.desktop, kCardinal, 1280, 720), c.area) << c.what;
  EXPECT_EQ(ReadWorkArea(Longs{two, kAtom}.Reply(), 0, kCardinal, 1280, 720), std::nullopt) << "wrong type";
  EXPECT_EQ(ReadWorkArea(Longs{two, kCardinal, 16}.Reply(), 0, kCardinal, 1280, 720), std::nullopt) << "wrong format";
}

}  // namespace
}  // namespace wingabout::x11
