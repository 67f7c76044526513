/*
 * Draws the menu and the message box from finished layouts, asking the painter only for font
 * metrics and text widths. Each face is filled whole first and later steps go over earlier ones,
 * so the order of calls matters. Nothing is kept between calls; a change of highlight or button
 * state means painting again.
 */
#include "platform/draw/paint.h"

#include <array>

namespace wingabout::draw {

// The palette is indexed by the enum's value, so its rows must keep the enum's order and Error
// must stay last.
static_assert(static_cast<int>(Colour::Error) + 1 == kColours, "a colour without its place in the palette");

Rgb RgbOf(Colour colour) {
  static constexpr std::array<Rgb, kColours> kPalette = {{
      {0xf0, 0xf0, 0xf0},  // Face
      {0x80, 0x80, 0x80},  // Shadow
      {0x30, 0x70, 0xc0},  // Highlight
      {0xff, 0xff, 0xff},  // HighlightText
      {0x10, 0x10, 0x10},  // Ink
      {0x90, 0x90, 0x90},  // GreyInk
      {0xd0, 0x20, 0x20},  // Error
  }};
  return kPalette[static_cast<std::size_t>(colour)];
}

void PaintMenu(Painter& painter, const MenuLayout& m, const MenuRows& rows, int highlighted) {
  const int width = rows.Width(), height = rows.Height();
  painter.Fill(0, 0, width, height, Colour::Face);
  // A thicker border is nested one-pixel frames, each inset by one more pixel on every side.
  for (int i = 0; i < m.Border; ++i) painter.Frame(i, i, width - 2 * i, height - 2 * i, Colour::Shadow);
  for (std::size_t i = 0; i < rows.Rows().size(); ++i) {
    const MenuRows::Row& row = rows.Rows()[i];
    const MenuEntry& item = *row.Item;
    if (item.IsSeparator()) {
      painter.Fill(m.Border + 4, row.Top + row.Height / 2, width - 2 * m.Border - 8, 1, Colour::Shadow);
      continue;
    }
    const bool hot = static_cast<int>(i) == highlighted;
    if (hot) painter.Fill(m.Border + 1, row.Top, width - 2 * m.Border - 2, row.Height, Colour::Highlight);
    // Grey wins over the highlight's ink, so a disabled item looks disabled in either state.
    const Colour ink = !item.Enabled ? Colour::GreyInk : hot ? Colour::HighlightText : Colour::Ink;
    // The default item is bold, so its baseline comes from the bold metrics: top 3, height 22,
    // ascent 13 and descent 4 give 3 + 31 / 2 = 18.
    painter.Text(item.Default, m.TextLeft, CentredBaseline(row.Top, row.Height, painter.Metrics(item.Default)),
                 item.Caption, ink);
    if (item.Checked) {
      const int middle = row.Top + row.Height / 2;
      const Point tick[] = {{m.TickX[0], middle + m.TickY[0]},
                            {m.TickX[1], middle + m.TickY[1]},
                            {m.TickX[2], middle + m.TickY[2]}};
      painter.Lines(tick, m.TickLine, LineEnds::Flat, ink);
    }
  }
}

void PaintMessageBox(Painter& painter, const MessageFace& face, bool pressed) {
  const MessageLayout& m = face.Layout();
  painter.Fill(0, 0, face.Width(), face.Height(), Colour::Face);
  if (face.Error()) {
    painter.Disc(m.Margin, m.Margin, m.Glyph, Colour::Error);
    // With margin 16, glyph 32 and inset 10, the cross runs from 26 to 38 inside a disc spanning
    // 16 to 48.
    const int a = m.Margin + m.GlyphInset, b = m.Margin + m.Glyph - m.GlyphInset;
    const Point down[] = {{a, a}, {b, b}}, up[] = {{a, b}, {b, a}};
    painter.Lines(down, m.GlyphLine, LineEnds::Round, Colour::HighlightText);
    painter.Lines(up, m.GlyphLine, LineEnds::Round, Colour::HighlightText);
  }
  const FontMetrics font = painter.Metrics(false);
  // TextTop is the top of the first line, while Text takes a baseline, hence the added ascent.
  int baseline = face.TextTop() + font.Ascent;
  for (const std::string& line : face.Lines()) {
    painter.Text(false, face.TextLeft(), baseline, line, Colour::Ink);
    baseline += m.LineHeight;
  }
  painter.Frame(face.ButtonX(), face.ButtonY(), m.ButtonW, m.ButtonH, pressed ? Colour::Highlight : Colour::Shadow);
  const int okWidth = painter.TextWidth(false, "OK");
  painter.Text(false, face.ButtonX() + (m.ButtonW - okWidth) / 2, CentredBaseline(face.ButtonY(), m.ButtonH, font),
               "OK", Colour::Ink);
}

}  // namespace wingabout::draw
