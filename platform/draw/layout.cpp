/*
 * Turns a display scale and font metrics into pixel sizes, then places a menu's rows or a message
 * box's parts with them. The layout comes first: MenuRows and MessageFace read it in their
 * constructors, measure text through the caller's callback and store the positions. Hit tests and
 * keyboard steps use those stored positions, so a new scale or font needs new objects.
 */
#include "platform/draw/layout.h"

#include <algorithm>
#include <cmath>

namespace wingabout::draw {
namespace {

// A length of the 96-DPI layout at this scale, never below `least`.
int Scaled(int length, double scale, int least = 0) {
  return std::max(least, static_cast<int>(std::lround(length * scale)));
}

// The text's lines: each ends at LF (a last one without it too), a CR
// before the LF is dropped, and there is always one, if empty.
std::vector<std::string> MessageLines(std::string_view text) {
  std::vector<std::string> lines;
  // A final LF adds no empty line, but one in the middle does: "a\n" gives one line, "a\n\nb"
  // three.
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

}  // namespace

MenuLayout MenuLayoutFor(double scale, FontMetrics font) {
  MenuLayout m;
  const int line = font.Ascent + font.Descent;
  // The check mark was drawn for a 13-pixel ascent; it follows the font.
  const double tick = std::max(1.0, font.Ascent / 13.0);
  m.Border = Scaled(1, scale, 1);
  m.Pad = Scaled(2, scale, 1);
  const int rowPad = Scaled(2, scale, 2);
  // Ascent 13 and descent 4 at scale 1 need 21, so 22 stands; ascent 20 and descent 6 need 30 and
  // win.
  m.ItemHeight = std::max(Scaled(22, scale), line + 2 * rowPad);
  m.SeparatorHeight = Scaled(9, scale, 3);
  for (int i = 0; i < 3; ++i) {
    m.TickX[i] = Scaled(MenuLayout{}.TickX[i], tick);
    // Not Scaled, whose floor of 0 would flatten the negative third point: with ascent 26, -4
    // becomes -8.
    m.TickY[i] = static_cast<int>(std::lround(MenuLayout{}.TickY[i] * tick));
  }
  m.TickLine = Scaled(2, tick, 2);
  // Keeps the text clear of a grown check mark: with ascent 26 at scale 1, 34 + 14 = 48 replaces
  // 24.
  m.TextLeft = std::max(Scaled(24, scale), m.TickX[2] + Scaled(7, tick));
  m.RightPad = Scaled(24, scale);
  m.MinWidth = Scaled(140, scale);
  return m;
}

MessageLayout MessageLayoutFor(double scale, FontMetrics font) {
  MessageLayout m;
  const int line = font.Ascent + font.Descent;
  m.Margin = Scaled(16, scale);
  m.Glyph = Scaled(32, scale);
  m.GlyphGap = Scaled(12, scale);
  m.GlyphInset = Scaled(10, scale);
  m.GlyphLine = Scaled(3, scale, 1);
  m.ButtonW = Scaled(80, scale);
  m.ButtonH = std::max(Scaled(26, scale), line + 2 * Scaled(4, scale, 2));
  m.ButtonBottom = Scaled(12, scale);
  m.MinWidth = Scaled(220, scale);
  m.LineHeight = line + Scaled(2, scale, 2);
  return m;
}

MessageFace::MessageFace(const MessageLayout& layout, std::string_view text, bool error,
                         const std::function<int(std::string_view)>& textWidth)
    : m_(layout), error_(error), lines_(MessageLines(text)) {
  int textW = 0;
  for (const std::string& line : lines_) textW = std::max(textW, textWidth(line));
  const int glyph = error_ ? m_.Glyph : 0;
  textLeft_ = m_.Margin + (error_ ? m_.Glyph + m_.GlyphGap : 0);
  width_ = std::max(m_.MinWidth, textLeft_ + textW + m_.Margin);
  const int textH = static_cast<int>(lines_.size()) * m_.LineHeight;
  // One 19-pixel line beside a 32-pixel glyph starts at 16 + 13 / 2 = 22; text taller than the
  // glyph starts at the margin.
  textTop_ = m_.Margin + std::max(0, glyph - textH) / 2;
  height_ = m_.Margin + std::max(textH, glyph) + m_.Margin + m_.ButtonH + m_.ButtonBottom;
  buttonX_ = (width_ - m_.ButtonW) / 2;
  buttonY_ = height_ - m_.ButtonBottom - m_.ButtonH;
}

bool MessageFace::OnButton(int x, int y) const {
  return x >= buttonX_ && x < buttonX_ + m_.ButtonW && y >= buttonY_ && y < buttonY_ + m_.ButtonH;
}

MenuRows::MenuRows(std::span<const MenuEntry> menu, const MenuLayout& layout,
                   const std::function<int(const MenuEntry&)>& textWidth) {
  int top = layout.Border + layout.Pad;
  width_ = layout.MinWidth;
  for (const MenuEntry& item : menu) {
    const int height = item.IsSeparator() ? layout.SeparatorHeight : layout.ItemHeight;
    // Rows point into the caller's entries, which must stay in place while this object is used.
    rows_.push_back({&item, top, height});
    top += height;
    if (!item.IsSeparator()) width_ = std::max(width_, layout.TextLeft + textWidth(item) + layout.RightPad);
  }
  height_ = top + layout.Pad + layout.Border;
}

int MenuRows::RowAt(int x, int y) const {
  if (!Contains(x, y)) return -1;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Row& r = rows_[i];
    if (y >= r.Top && y < r.Top + r.Height) return Selectable(r) ? static_cast<int>(i) : -1;
  }
  return -1;
}

int MenuRows::Next(int from, int direction) const {
  const int n = static_cast<int>(rows_.size());
  int i = from;
  for (int tries = 0; tries < n; ++tries) {
    // With no start row, going down begins before row 0 and going up after the last. Adding n
    // keeps the remainder from going negative: of 5 rows, up from 0 gives (0 - 1 + 5) % 5 = 4. An
    // empty menu never gets here, so n is not 0.
    i = ((i < 0 ? (direction > 0 ? -1 : n) : i) + direction + n) % n;
    if (Selectable(rows_[static_cast<std::size_t>(i)])) return i;
  }
  return from;
}

}  // namespace wingabout::draw
