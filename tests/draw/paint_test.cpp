// The faces of the menu and the message box, as a Painter is asked to draw
// them: which colour goes where, which text in which face.
#include "platform/draw/paint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/draw/fly_menu.h"

namespace wingabout::draw {
namespace {

// Keeps every call; text is 7 pixels a byte, the regular face 13 above and
// 4 below its baseline, the bold one 15 and 5 (so a wrong face shows).
class Recorder final : public Painter {
 public:
  struct Shape {
    enum Kind { Fill, Frame, Lines, Disc } kind;
    int x, y, width, height;
    Colour colour;
    std::vector<Point> points;
    int thickness = 0;
    LineEnds ends = LineEnds::Flat;
  };
  struct Words {
    std::string text;
    bool bold;
    int x, baseline;
    Colour colour;
  };
  std::vector<Shape> shapes;
  std::vector<Words> words;

  void Fill(int x, int y, int w, int h, Colour c) override { shapes.push_back({Shape::Fill, x, y, w, h, c, {}}); }
  void Frame(int x, int y, int w, int h, Colour c) override { shapes.push_back({Shape::Frame, x, y, w, h, c, {}}); }
  void Lines(std::span<const Point> p, int thickness, LineEnds ends, Colour c) override {
    shapes.push_back({Shape::Lines, 0, 0, 0, 0, c, {p.begin(), p.end()}, thickness, ends});
  }
  void Disc(int x, int y, int d, Colour c) override { shapes.push_back({Shape::Disc, x, y, d, d, c, {}}); }
  FontMetrics Metrics(bool bold) const override { return bold ? FontMetrics{15, 5} : FontMetrics{13, 4}; }
  int TextWidth(bool, std::string_view text) override { return FakeWidth(text); }
  void Text(bool bold, int x, int baseline, std::string_view text, Colour c) override {
    words.push_back({std::string(text), bold, x, baseline, c});
  }

  const Words* Find(std::string_view text) const {
    for (const Words& w : words)
      if (w.text == text) return &w;
    return nullptr;
  }
  int Count(Shape::Kind kind, Colour colour) const {
    int n = 0;
    for (const Shape& s : shapes) n += s.kind == kind && s.colour == colour;
    return n;
  }
};

TEST(PaintMenu, EachItemInItsRowWithItsInkFaceAndMarks) {
  const std::vector<MenuEntry> menu = FlyMenu();
  const MenuLayout m = MenuLayoutFor(1.0, {13, 4});
  const MenuRows rows = FlyMenuRows(menu, m);
  Recorder r;
  PaintMenu(r, m, rows, 3);  // StartUp highlighted

  // The face first, the whole menu, then the border.
  ASSERT_FALSE(r.shapes.empty());
  EXPECT_EQ(r.shapes[0].kind, Recorder::Shape::Fill);
  EXPECT_EQ(r.shapes[0].colour, Colour::Face);
  EXPECT_EQ(r.shapes[0].width, 140);
  EXPECT_EQ(r.shapes[0].height, 165);
  EXPECT_EQ(r.Count(Recorder::Shape::Frame, Colour::Shadow), m.Border);

  const struct {
    const char* caption;
    int top;
    Colour ink;
    bool bold;
    int baseline;  // centred in the row for its face's metrics
  } items[] = {
      {"About...", 3, Colour::Ink, true, 3 + 16},
      {"OnTop", 34, Colour::Ink, false, 34 + 15},
      {"StartUp", 56, Colour::HighlightText, false, 56 + 15},
      {"Add fly", 87, Colour::Ink, false, 87 + 15},
      {"Add 5 flies", 109, Colour::GreyInk, false, 109 + 15},
      {"Exit", 140, Colour::Ink, false, 140 + 15},
  };
  for (const auto& item : items) {
    SCOPED_TRACE(item.caption);
    const Recorder::Words* w = r.Find(item.caption);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->colour, item.ink);
    EXPECT_EQ(w->bold, item.bold);
    EXPECT_EQ(w->x, m.TextLeft);
    EXPECT_EQ(w->baseline, item.baseline);
  }
  EXPECT_EQ(r.Find("-"), nullptr);

  // One highlight, over StartUp's whole row inside the border.
  ASSERT_EQ(r.Count(Recorder::Shape::Fill, Colour::Highlight), 1);
  for (const auto& s : r.shapes)
    if (s.colour == Colour::Highlight) {
      EXPECT_EQ(s.y, 56);
      EXPECT_EQ(s.height, 22);
      EXPECT_GT(s.x, 0);
      EXPECT_LT(s.x + s.width, 140);
    }
  // Three separators, a pixel high, in their rows; one check mark, in
  // OnTop's row and its check column.
  int separators = 0, ticks = 0;
  for (const auto& s : r.shapes) {
    if (s.kind == Recorder::Shape::Fill && s.colour == Colour::Shadow) {
      ++separators;
      EXPECT_EQ(s.height, 1);
      EXPECT_TRUE(s.y == 29 || s.y == 82 || s.y == 135) << s.y;
    }
    if (s.kind == Recorder::Shape::Lines) {
      ++ticks;
      EXPECT_EQ(s.colour, Colour::Ink);
      EXPECT_EQ(s.ends, LineEnds::Flat);
      for (const Point& p : s.points) {
        EXPECT_GT(p.Y, 34);
        EXPECT_LT(p.Y, 56);
        EXPECT_LT(p.X, m.TextLeft);
      }
    }
  }
  EXPECT_EQ(separators, 3);
  EXPECT_EQ(ticks, 1);
}

TEST(PaintMenu, NothingHighlightedNoHighlight) {
  const std::vector<MenuEntry> menu = FlyMenu();
  const MenuLayout m = MenuLayoutFor(1.0, {13, 4});
  Recorder r;
  PaintMenu(r, m, FlyMenuRows(menu, m), -1);
  EXPECT_EQ(r.Count(Recorder::Shape::Fill, Colour::Highlight), 0);
  for (const auto& w : r.words) EXPECT_NE(w.colour, Colour::HighlightText) << w.text;
}

TEST(PaintMessageBox, GlyphOnlyForErrorsTextLineByLineOkInItsButton) {
  const MessageLayout m = MessageLayoutFor(1.0, {13, 4});
  for (const bool error : {false, true})
    for (const bool pressed : {false, true}) {
      SCOPED_TRACE(std::string(error ? "error" : "plain") + (pressed ? ", pressed" : ""));
      const MessageFace face(m, "first\nsecond", error, FakeWidth);
      Recorder r;
      PaintMessageBox(r, face, pressed);
      ASSERT_FALSE(r.shapes.empty());
      EXPECT_EQ(r.shapes[0].colour, Colour::Face);
      EXPECT_EQ(r.shapes[0].width, face.Width());
      EXPECT_EQ(r.shapes[0].height, face.Height());
      // The glyph: a red disc in the margin with a white cross on it.
      EXPECT_EQ(r.Count(Recorder::Shape::Disc, Colour::Error), error ? 1 : 0);
      EXPECT_EQ(r.Count(Recorder::Shape::Lines, Colour::HighlightText), error ? 2 : 0);
      for (const auto& s : r.shapes) {
        if (s.kind == Recorder::Shape::Disc) {
          EXPECT_EQ(s.x, m.Margin);
          EXPECT_EQ(s.width, m.Glyph);
        }
        if (s.kind == Recorder::Shape::Lines) {
          EXPECT_EQ(s.ends, LineEnds::Round);
          for (const Point& p : s.points) {
            EXPECT_GT(p.X, m.Margin);
            EXPECT_LT(p.X, m.Margin + m.Glyph);
          }
        }
      }
      // Each line once, one line's height below the other.
      const Recorder::Words* first = r.Find("first");
      const Recorder::Words* second = r.Find("second");
      ASSERT_NE(first, nullptr);
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(first->x, face.TextLeft());
      EXPECT_EQ(first->baseline, face.TextTop() + 13);
      EXPECT_EQ(second->baseline - first->baseline, m.LineHeight);
      // The button's outline shows whether it is held; OK centred in it.
      EXPECT_EQ(r.Count(Recorder::Shape::Frame, pressed ? Colour::Highlight : Colour::Shadow), 1);
      EXPECT_EQ(r.Count(Recorder::Shape::Frame, pressed ? Colour::Shadow : Colour::Highlight), 0);
      const Recorder::Words* ok = r.Find("OK");
      ASSERT_NE(ok, nullptr);
      EXPECT_EQ(ok->x, face.ButtonX() + (m.ButtonW - 14) / 2);
      EXPECT_GE(ok->baseline - 13, face.ButtonY());
      EXPECT_LE(ok->baseline + 4, face.ButtonY() + m.ButtonH);
    }
}

}  // namespace
}  // namespace wingabout::draw
