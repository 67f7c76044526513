#include "platform/wayland/wl_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <vector>

namespace wingabout::wayland {
namespace {

// The next code point of UTF-8 text; a broken sequence reads as U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(i++);
  if (lead < 0x80) return lead;
  const int more = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
  if (more < 0 || i + static_cast<std::size_t>(more) > text.size()) return 0xfffd;
  char32_t cp = lead & (0x3fu >> more);
  for (int k = 0; k < more; ++k) {
    if ((byte(i) & 0xc0) != 0x80) return 0xfffd;
    cp = (cp << 6) | (byte(i++) & 0x3f);
  }
  return cp;
}

// The file fontconfig picks for a pattern such as "sans-serif:weight=bold".
bool Match(const char* name, double pixels, std::string& file, int& index) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
  if (!pattern) return false;
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  const bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  if (ok) file = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  FcPatternDestroy(match);
  return ok;
}

}  // namespace

struct WaylandText::Faces {
  FT_Library Library = nullptr;
  FT_Face Regular = nullptr;
  FT_Face Bold = nullptr;
  ~Faces() {
    if (Bold && Bold != Regular) FT_Done_Face(Bold);
    if (Regular) FT_Done_Face(Regular);
    if (Library) FT_Done_FreeType(Library);
  }
};

std::unique_ptr<WaylandText> WaylandText::Open(double scale, std::string& error) {
  // 10 points at 96 DPI times the scale, as Xft sizes the X11 program's text.
  const double pixels = 10.0 * 96.0 / 72.0 * (scale > 0 ? scale : 1.0);
  std::unique_ptr<WaylandText> text(new WaylandText);
  text->faces_ = std::make_unique<Faces>();
  Faces& f = *text->faces_;
  if (!FcInit() || FT_Init_FreeType(&f.Library) != 0) {
    error = "fontconfig or FreeType cannot start";
    return nullptr;
  }
  std::string file;
  int index = 0;
  if (!Match("sans-serif", pixels, file, index) || FT_New_Face(f.Library, file.c_str(), index, &f.Regular) != 0) {
    error = "no sans-serif font (fontconfig found " + (file.empty() ? std::string("none") : file) + ")";
    return nullptr;
  }
  if (!Match("sans-serif:weight=bold", pixels, file, index) || FT_New_Face(f.Library, file.c_str(), index, &f.Bold) != 0)
    f.Bold = f.Regular;  // a face without bold: the default item is plain
  const auto px = static_cast<FT_UInt>(std::lround(pixels));
  for (FT_Face face : {f.Regular, f.Bold}) FT_Set_Pixel_Sizes(face, 0, px);
  text->ascent_ = static_cast<int>((f.Regular->size->metrics.ascender + 63) >> 6);
  text->descent_ = static_cast<int>((-f.Regular->size->metrics.descender + 63) >> 6);
  return text;
}

WaylandText::~WaylandText() = default;

int WaylandText::Width(bool bold, std::string_view text) {
  FT_Face face = bold ? faces_->Bold : faces_->Regular;
  long advance = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (FT_Load_Char(face, NextCodePoint(text, i), FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x;
  }
  return static_cast<int>((advance + 63) >> 6);
}

void WaylandText::Draw(Canvas& canvas, bool bold, int x, int baseline, std::string_view text, Argb colour) {
  FT_Face face = bold ? faces_->Bold : faces_->Regular;
  long pen = static_cast<long>(x) << 6;
  for (std::size_t i = 0; i < text.size();) {
    if (FT_Load_Char(face, NextCodePoint(text, i), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    const int left = static_cast<int>(pen >> 6) + g->bitmap_left;
    const int top = baseline - g->bitmap_top;
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
      for (unsigned row = 0; row < bm.rows; ++row)
        for (unsigned col = 0; col < bm.width; ++col)
          canvas.Blend(left + static_cast<int>(col), top + static_cast<int>(row), colour,
                       bm.buffer[row * static_cast<unsigned>(bm.pitch) + col]);
    pen += g->advance.x;
  }
}

}  // namespace wingabout::wayland
