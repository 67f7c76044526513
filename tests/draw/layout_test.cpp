// The menu and message box layouts at every DPI, and the menu's rows.
#include "platform/draw/layout.h"

#include <gtest/gtest.h>

#include "tests/draw/fly_menu.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace wingabout::draw {
namespace {

// The metrics of DejaVu Sans at 10 points, as Xft opens it at these DPIs.
constexpr FontMetrics kSansAt96{13, 4};
constexpr FontMetrics kSansAt144{19, 5};
constexpr FontMetrics kSansAt192{25, 7};

TEST(MenuLayout, At96DpiItIsTheLayoutTheTestsClickBy) {
  const MenuLayout m = MenuLayoutFor(1.0, kSansAt96);
  EXPECT_EQ(m.Border, 1);
  EXPECT_EQ(m.Pad, 2);
  EXPECT_EQ(m.ItemHeight, 22);
  EXPECT_EQ(m.SeparatorHeight, 9);
  EXPECT_EQ(m.TextLeft, 24);
  EXPECT_EQ(m.RightPad, 24);
  EXPECT_EQ(m.MinWidth, 140);
  EXPECT_EQ(m.TickLine, 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m.TickX[i], MenuLayout{}.TickX[i]);
    EXPECT_EQ(m.TickY[i], MenuLayout{}.TickY[i]);
  }
}

TEST(MenuLayout, RowsLeaveRoomAroundTheTextAtEveryDpi) {
  struct Case {
    const char* what;
    double scale;
    FontMetrics font;
  };
  const Case cases[] = {
      {"96 DPI", 1.0, kSansAt96},
      {"144 DPI", 1.5, kSansAt144},
      {"192 DPI", 2.0, kSansAt192},
      // A font much larger than the scale says (a user's fontconfig rule).
      {"96 DPI, a 30-pixel font", 1.0, {24, 6}},
      {"192 DPI, a 70-pixel font", 2.0, {55, 15}},
      // Xft.dpi below 96.
      {"72 DPI", 0.75, {10, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MenuLayout m = MenuLayoutFor(c.scale, c.font);
    const int line = c.font.Ascent + c.font.Descent;
    // Text sits centred in its row: at least two blank pixels above and
    // below it, so the ink of neighbouring rows is never closer than four.
    EXPECT_GE(m.ItemHeight, line + 4);
    EXPECT_GE(m.ItemHeight, static_cast<int>(22 * c.scale));
    // The check mark stays inside its row and its column.
    for (int i = 0; i < 3; ++i) {
      EXPECT_LT(std::abs(m.TickY[i]) + m.TickLine, m.ItemHeight / 2);
      EXPECT_LT(m.TickX[i] + m.TickLine, m.TextLeft);
    }
    EXPECT_GE(m.SeparatorHeight, 3);
    EXPECT_GE(m.Border, 1);
  }
}

TEST(MenuLayout, GrowsWithTheScale) {
  const MenuLayout at96 = MenuLayoutFor(1.0, kSansAt96);
  const MenuLayout at192 = MenuLayoutFor(2.0, kSansAt192);
  EXPECT_EQ(at192.ItemHeight, 2 * at96.ItemHeight);
  EXPECT_EQ(at192.SeparatorHeight, 2 * at96.SeparatorHeight);
  EXPECT_EQ(at192.TextLeft, 2 * at96.TextLeft);
  EXPECT_EQ(at192.MinWidth, 2 * at96.MinWidth);
  EXPECT_GT(at192.TickX[2], at96.TickX[2]);
  EXPECT_GT(at192.TickLine, at96.TickLine);
}

TEST(MessageLayout, At96DpiTheFixedLayoutAndLargerAbove) {
  const MessageLayout m = MessageLayoutFor(1.0, kSansAt96);
  EXPECT_EQ(m.Margin, 16);
  EXPECT_EQ(m.Glyph, 32);
  EXPECT_EQ(m.ButtonW, 80);
  EXPECT_EQ(m.ButtonH, 26);
  EXPECT_EQ(m.ButtonBottom, 12);
  EXPECT_EQ(m.MinWidth, 220);
  EXPECT_EQ(m.LineHeight, 19);

  for (const auto& [scale, font] : {std::pair{1.0, kSansAt96}, std::pair{1.5, kSansAt144},
                                    std::pair{2.0, kSansAt192}, std::pair{1.0, FontMetrics{40, 10}}}) {
    SCOPED_TRACE(scale);
    const MessageLayout s = MessageLayoutFor(scale, font);
    const int line = font.Ascent + font.Descent;
    EXPECT_GT(s.LineHeight, line);  // lines of a message never touch
    EXPECT_GE(s.ButtonH, line + 4);  // "OK" fits its button with room
    EXPECT_EQ(s.Glyph, static_cast<int>(32 * scale));
  }
}

TEST(MessageFace, TextIsCutIntoLinesAtLineFeeds) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {""}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\n\nthree", {"one", "", "three"}},
      {"\n", {""}},
      {"a\rb\r", {"a\rb"}},  // only a CR that ends a line goes
  };
  const MessageLayout m = MessageLayoutFor(1.0, kSansAt96);
  for (const auto& c : cases) {
    const MessageFace face(m, c.text, false, [](std::string_view) { return 0; });
    EXPECT_EQ(face.Lines(), c.lines) << c.text;
  }
}

// At 96 DPI, the box the e2e tests click: the glyph's column, the text
// centred beside the glyph or below the margin, the OK button centred 12
// pixels above the bottom.
TEST(MessageFace, SizeAndPlacesFollowTheTextAndTheGlyph) {
  struct Case {
    const char* what;
    std::string text;
    bool error;
    int width, height, textLeft, textTop;
  };
  const Case cases[] = {
      // 16 + 19 + 16 + 26 + 12 high; the least width.
      {"a short plain line", "Hello", false, 220, 89, 16, 16},
      // The glyph (32) is taller than one line (19): the line is centred on it.
      {"a short error", "Hello", true, 220, 102, 60, 22},
      // 186 pixels of text after the glyph's column: 60 + 186 + 16.
      {"a long error line", std::string(186 / 6, 'x'), true, 262, 102, 60, 22},
      // Three lines (57) are taller than the glyph: they start at the margin.
      {"three error lines", "a\nb\nc", true, 220, 16 + 57 + 16 + 26 + 12, 60, 16},
      // The longest line sets the width.
      {"lines of two lengths", "short\nthe longest line of all the text", false, 16 + 32 * 6 + 16, 108, 16, 16},
  };
  const MessageLayout m = MessageLayoutFor(1.0, kSansAt96);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MessageFace face(m, c.text, c.error, [](std::string_view line) { return static_cast<int>(line.size()) * 6; });
    EXPECT_EQ(face.Width(), c.width);
    EXPECT_EQ(face.Height(), c.height);
    EXPECT_EQ(face.TextLeft(), c.textLeft);
    EXPECT_EQ(face.TextTop(), c.textTop);
    EXPECT_EQ(face.ButtonX(), (c.width - 80) / 2);
    EXPECT_EQ(face.ButtonY(), c.height - 12 - 26);
    EXPECT_TRUE(face.OnButton(face.ButtonX(), face.ButtonY()));
    EXPECT_TRUE(face.OnButton(face.ButtonX() + 79, face.ButtonY() + 25));
    EXPECT_FALSE(face.OnButton(face.ButtonX() - 1, face.ButtonY()));
    EXPECT_FALSE(face.OnButton(face.ButtonX() + 80, face.ButtonY()));
    EXPECT_FALSE(face.OnButton(face.ButtonX(), face.ButtonY() + 26));
  }
}

// The rows every shell's menu is drawn and clicked by: at 96 DPI the
// fly's menu is 165 pixels high, separators and a disabled item never take
// a click or the highlight, and the arrow keys wrap past them.
TEST(MenuRows, SeparatorsAndDisabledItemsAreSkippedByClicksAndKeys) {
  const std::vector<MenuEntry> menu = FlyMenu();
  const MenuLayout m = MenuLayoutFor(1.0, kSansAt96);
  const MenuRows rows = FlyMenuRows(menu, m);
  ASSERT_EQ(rows.Rows().size(), 9u);
  EXPECT_EQ(rows.Height(), 6 * 22 + 3 * 9 + 6);
  EXPECT_EQ(rows.Width(), m.MinWidth);
  const struct {
    int x, y, row;
  } points[] = {
      {30, 3, 0},      // About...
      {30, 25 + 4, -1},  // the separator under it
      {30, 34 + 10, 2},  // OnTop
      {30, 120, -1},     // Add 5 flies, disabled
      {30, 150, 8},      // Exit
      {30, 162, -1},     // the padding under it
      {-1, 10, -1}, {30, 165, -1}, {140, 10, -1},  // outside
  };
  for (const auto& p : points) EXPECT_EQ(rows.RowAt(p.x, p.y), p.row) << p.x << "," << p.y;
  const struct {
    int from, direction, next;
  } steps[] = {
      {-1, 1, 0}, {0, 1, 2}, {3, 1, 5}, {5, 1, 8}, {8, 1, 0},  // down, past separators and the disabled item
      {-1, -1, 8}, {8, -1, 5}, {2, -1, 0}, {0, -1, 8},         // up, wrapping
  };
  for (const auto& s : steps) EXPECT_EQ(rows.Next(s.from, s.direction), s.next) << s.from << " " << s.direction;
}

}  // namespace
}  // namespace wingabout::draw
