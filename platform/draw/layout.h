// The sizes of what a shell draws with text of its own (the popup menu, the
// message boxes), worked out from the display's scale and the font's own
// metrics, the menu's rows laid out down its face and a box's text, glyph
// and button laid out on its own. Shared by every shell
// that draws them itself (X11, Wayland); no display involved, so the unit
// tests reach every DPI.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace wingabout::draw {

// --- text layouts ---------------------------------------------------------------

// What a layout needs of a font: its ascent and descent in pixels at the
// size it was opened with.
struct FontMetrics {
  int Ascent = 0;
  int Descent = 0;
};

// The popup menu's sizes in pixels. At scale 1 with the usual 10-point sans
// face (ascent 13, descent 4) they are the 96-DPI layout the tests click by:
// border 1, padding 2, items 22 high, separators 9, text 24 from the left.
struct MenuLayout {
  int Border = 1;
  int Pad = 2;             // inside the border, above the first and below the last row
  int ItemHeight = 22;
  int SeparatorHeight = 9;
  int TextLeft = 24;       // the check column's width
  int RightPad = 24;
  int MinWidth = 140;
  // The check mark: three points relative to (0, middle of the row), and
  // the width of its strokes.
  int TickX[3] = {8, 11, 17};
  int TickY[3] = {0, 3, -4};
  int TickLine = 2;
};

// Rows fit the font with room to spare above and below, so the text of two
// neighbouring rows never touches at any DPI; the check mark grows with the
// font's ascent.
MenuLayout MenuLayoutFor(double scale, FontMetrics font);

// A popup menu's visible items laid out down its face, as every shell that
// draws its own menu (X11, Wayland) lays them out: rows of the layout's
// heights below the border and padding, as wide as the widest caption.
class MenuRows {
 public:
  struct Row {
    const MenuEntry* Item;
    int Top;
    int Height;
  };
  // `textWidth` measures an item's caption in the face it is drawn in.
  MenuRows(std::span<const MenuEntry> menu, const MenuLayout& layout, const std::function<int(const MenuEntry&)>& textWidth);
  const std::vector<Row>& Rows() const { return rows_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Whether a point is on the menu at all (its border included).
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // The selectable row under a point of the menu, or -1.
  int RowAt(int x, int y) const;
  // The next selectable row after `from` (-1: none yet) going up (-1) or
  // down (+1), wrapping; `from` itself when none other is.
  int Next(int from, int direction) const;
  const MenuEntry* Item(int row) const { return rows_[static_cast<std::size_t>(row)].Item; }

 private:
  static bool Selectable(const Row& r) { return !r.Item->IsSeparator() && r.Item->Enabled; }
  std::vector<Row> rows_;
  int width_ = 0, height_ = 0;
};

// Where the baseline of a line of text in that font goes so that the line
// sits centred in a row from `top`, `height` pixels high.
inline int CentredBaseline(int top, int height, FontMetrics font) {
  return top + (height + font.Ascent - font.Descent) / 2;
}

// The message box's sizes in pixels; at scale 1 with the usual font, the
// 96-DPI layout: margins 16, glyph 32, OK button 80 x 26, 12 above the bottom.
struct MessageLayout {
  int Margin = 16;
  int Glyph = 32;
  int GlyphGap = 12;   // between the glyph and the text
  int GlyphInset = 10;  // where the cross starts inside the glyph
  int GlyphLine = 3;
  int ButtonW = 80;
  int ButtonH = 26;
  int ButtonBottom = 12;
  int MinWidth = 220;
  int LineHeight = 19;  // one line of text, leading included
};

MessageLayout MessageLayoutFor(double scale, FontMetrics font);

// A message box's face laid out: its text cut into lines, its size, and
// where the text, the error glyph and the OK button stand in it. The text
// beside the glyph is centred on it; the box is as wide as its longest
// line, never narrower than the layout's least width.
class MessageFace {
 public:
  // `textWidth` measures a line in the regular face.
  MessageFace(const MessageLayout& layout, std::string_view text, bool error,
              const std::function<int(std::string_view)>& textWidth);
  const MessageLayout& Layout() const { return m_; }
  bool Error() const { return error_; }
  // One line at the least: text ends at LF, and a CR before it is dropped.
  const std::vector<std::string>& Lines() const { return lines_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int TextLeft() const { return textLeft_; }
  int TextTop() const { return textTop_; }
  int ButtonX() const { return buttonX_; }
  int ButtonY() const { return buttonY_; }
  // Whether a point of the box is on its OK button.
  bool OnButton(int x, int y) const;

 private:
  MessageLayout m_;
  bool error_;
  std::vector<std::string> lines_;
  int width_ = 0, height_ = 0, textLeft_ = 0, textTop_ = 0, buttonX_ = 0, buttonY_ = 0;
};

}  // namespace wingabout::draw
