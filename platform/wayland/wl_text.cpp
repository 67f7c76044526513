/*
 * Measures and draws text for the menu and the boxes with fontconfig and FreeType, both opened at
 * run time. Open loads the libraries, lets fontconfig choose a regular and a bold sans-serif file,
 * and sets both faces to one pixel size. Width and Draw then decode the UTF-8 alike and load one
 * glyph at a time into the face, so measured and drawn text advance together. CanvasPainter passes
 * line strokes on to the canvas.
 */
#include "platform/wayland/wl_text.h"
#include "platform/draw/font_libraries.h"
#include "platform/posix/symbols.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace wingabout::wayland {
namespace {

// The entry points of fontconfig and FreeType the text uses, loaded at the
// first menu or box: a walking fly maps neither library.
struct FontApi {
  // Taking the types from the library headers keeps the pointers in step with the declarations
  // without linking to either library.
  decltype(&FcInit) Init = nullptr;
  decltype(&FcNameParse) NameParse = nullptr;
  decltype(&FcPatternAddDouble) PatternAddDouble = nullptr;
  decltype(&FcConfigSubstitute) ConfigSubstitute = nullptr;
  decltype(&FcDefaultSubstitute) DefaultSubstitute = nullptr;
  decltype(&FcFontMatch) FontMatch = nullptr;
  decltype(&FcPatternDestroy) PatternDestroy = nullptr;
  decltype(&FcPatternGetString) PatternGetString = nullptr;
  decltype(&FcPatternGetInteger) PatternGetInteger = nullptr;
  decltype(&FT_Init_FreeType) InitFreeType = nullptr;
  decltype(&FT_Done_FreeType) DoneFreeType = nullptr;
  decltype(&FT_New_Face) NewFace = nullptr;
  decltype(&FT_Done_Face) DoneFace = nullptr;
  decltype(&FT_Set_Pixel_Sizes) SetPixelSizes = nullptr;
  decltype(&FT_Load_Char) LoadChar = nullptr;
};

// Loads both libraries once; they stay for the life of the process.
const FontApi* LoadFonts(std::string& error) {
  return draw::LoadOnce<FontApi>(error, [](FontApi& api, std::string& failure) {
    void* fc = draw::OpenLibrary("libfontconfig.so.1", failure);
    // FreeType is tried only once fontconfig is open, so the null check below covers a failure of
    // either.
    void* ft = fc ? draw::OpenLibrary("libfreetype.so.6", failure) : nullptr;
    if (!ft) return;
    const auto get = [&](void* lib, auto& fn, const char* name) { posix::BindSymbol(lib, fn, name, failure); };
    get(fc, api.Init, "FcInit");
    get(fc, api.NameParse, "FcNameParse");
    get(fc, api.PatternAddDouble, "FcPatternAddDouble");
    get(fc, api.ConfigSubstitute, "FcConfigSubstitute");
    get(fc, api.DefaultSubstitute, "FcDefaultSubstitute");
    get(fc, api.FontMatch, "FcFontMatch");
    get(fc, api.PatternDestroy, "FcPatternDestroy");
    get(fc, api.PatternGetString, "FcPatternGetString");
    get(fc, api.PatternGetInteger, "FcPatternGetInteger");
    get(ft, api.InitFreeType, "FT_Init_FreeType");
    get(ft, api.DoneFreeType, "FT_Done_FreeType");
    get(ft, api.NewFace, "FT_New_Face");
    get(ft, api.DoneFace, "FT_Done_Face");
    get(ft, api.SetPixelSizes, "FT_Set_Pixel_Sizes");
    get(ft, api.LoadChar, "FT_Load_Char");
  });
}

// The next code point of UTF-8 text; a broken sequence reads as U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  // Through unsigned char, as a plain char may be negative above 0x7f and would spoil the
  // comparisons.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(i++);
  if (lead < 0x80) return lead;
  // Counts the continuation bytes the lead byte promises; -1 marks a continuation byte standing
  // where a lead should be.
  const int more = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
  // The lead is already consumed here, so even a broken or cut-off sequence moves i on and the
  // callers' loops end.
  if (more < 0 || i + static_cast<std::size_t>(more) > text.size()) return 0xfffd;
  // The mask keeps the lead's payload bits: 0x1f, 0x0f or 0x07 for one, two or three more bytes.
  // For C3 A9 that leaves 3, and 3 << 6 | 0x29 gives U+00E9.
  char32_t cp = lead & (0x3fu >> more);
  for (int k = 0; k < more; ++k) {
    // The offending byte is not consumed; the next call reads it as a lead, so a valid character
    // after a broken one survives.
    if ((byte(i) & 0xc0) != 0x80) return 0xfffd;
    cp = (cp << 6) | (byte(i++) & 0x3f);
  }
  return cp;
}

// The file fontconfig picks for a pattern such as "sans-serif:weight=bold".
bool Match(const FontApi& fc, const char* name, double pixels, std::string& file, int& index) {
  FcPattern* pattern = fc.NameParse(reinterpret_cast<const FcChar8*>(name));
  if (!pattern) return false;
  // The size goes in before the substitutions, so the configuration's rules can take it into
  // account. FcFontMatch expects both substitutions to have been done.
  fc.PatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
  fc.ConfigSubstitute(nullptr, pattern, FcMatchPattern);
  fc.DefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc.FontMatch(nullptr, pattern, &result);
  fc.PatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  const bool ok = fc.PatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  // The path points into the match, so it is copied before the match is destroyed.
  if (ok) file = reinterpret_cast<const char*>(path);
  // One file may hold several faces; the index says which, and 0 is the first.
  if (fc.PatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  fc.PatternDestroy(match);
  return ok;
}

}  // namespace

struct WaylandText::Faces {
  const FontApi* Api = nullptr;
  FT_Library Library = nullptr;
  FT_Face Regular = nullptr;
  FT_Face Bold = nullptr;
  // Bold may be the same face as Regular and must then be released once only. Faces go before the
  // library that owns them, and the null checks let a half-opened set be destroyed.
  ~Faces() {
    if (Bold && Bold != Regular) Api->DoneFace(Bold);
    if (Regular) Api->DoneFace(Regular);
    if (Library) Api->DoneFreeType(Library);
  }
};

std::unique_ptr<WaylandText> WaylandText::Open(double scale, std::string& error) {
  // 10 points at 96 DPI times the scale, as Xft sizes the X11 program's text.
  const double pixels = 10.0 * 96.0 / 72.0 * (scale > 0 ? scale : 1.0);
  const FontApi* api = LoadFonts(error);
  if (!api) return nullptr;
  std::unique_ptr<WaylandText> text(new WaylandText);
  // Stored before anything is opened, so the early returns below release whatever was reached.
  text->faces_ = std::make_unique<Faces>();
  Faces& f = *text->faces_;
  f.Api = api;
  if (!api->Init() || api->InitFreeType(&f.Library) != 0) {
    error = "fontconfig or FreeType cannot start";
    return nullptr;
  }
  std::string file;
  int index = 0;
  if (!Match(*api, "sans-serif", pixels, file, index) || api->NewFace(f.Library, file.c_str(), index, &f.Regular) != 0) {
    error = "no sans-serif font (fontconfig found " + (file.empty() ? std::string("none") : file) + ")";
    return nullptr;
  }
  if (!Match(*api, "sans-serif:weight=bold", pixels, file, index) ||
      api->NewFace(f.Library, file.c_str(), index, &f.Bold) != 0)
    f.Bold = f.Regular;  // a face without bold: the default item is plain
  // FreeType takes whole pixels here: a scale of 1 gives 13.33 and so 13, a scale of 1.5 gives 20.
  const auto px = static_cast<FT_UInt>(std::lround(pixels));
  for (FT_Face face : {f.Regular, f.Bold}) api->SetPixelSizes(face, 0, px);
  // Metrics are in 64ths of a pixel; adding 63 before the shift rounds up, so 780 (12.2 pixels)
  // becomes 13. The descender is negative below the baseline, hence the sign change in the next
  // line.
  text->ascent_ = static_cast<int>((f.Regular->size->metrics.ascender + 63) >> 6);
  text->descent_ = static_cast<int>((-f.Regular->size->metrics.descender + 63) >> 6);
  return text;
}

// Defined here because destroying faces_ needs the complete Faces type.
WaylandText::~WaylandText() = default;

// Sums the advances in 64ths and rounds up once at the end, so rounding errors don't pile up glyph
// by glyph. A glyph that fails to load adds nothing, just as Draw skips it.
int WaylandText::Width(bool bold, std::string_view text) {
  FT_Face face = bold ? faces_->Bold : faces_->Regular;
  long advance = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (faces_->Api->LoadChar(face, NextCodePoint(text, i), FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x;
  }
  return static_cast<int>((advance + 63) >> 6);
}

void WaylandText::Draw(Canvas& canvas, bool bold, int x, int baseline, std::string_view text, Argb colour) {
  FT_Face face = bold ? faces_->Bold : faces_->Regular;
  // The pen stays in 64ths of a pixel and is cut to a whole pixel only to place a glyph, so
  // fractional advances are carried along.
  long pen = static_cast<long>(x) << 6;
  for (std::size_t i = 0; i < text.size();) {
    if (faces_->Api->LoadChar(face, NextCodePoint(text, i), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    const int left = static_cast<int>(pen >> 6) + g->bitmap_left;
    // bitmap_top counts upwards from the baseline while canvas rows grow downwards.
    const int top = baseline - g->bitmap_top;
    // A bitmap of another pixel mode leaves no ink, but the pen still advances. Rows are pitch
    // bytes apart, which may be more than the width.
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
      for (unsigned row = 0; row < bm.rows; ++row)
        for (unsigned col = 0; col < bm.width; ++col)
          canvas.Blend(left + static_cast<int>(col), top + static_cast<int>(row), colour,
                       bm.buffer[row * static_cast<unsigned>(bm.pitch) + col]);
    pen += g->advance.x;
  }
}

// Soft-edged strokes, each segment on its own: at these widths their ends
// and joins look the same either way.
void CanvasPainter::Lines(std::span<const draw::Point> points, int thickness, draw::LineEnds, draw::Colour colour) {
  // Starts at the second point, so an empty span or a single point draws nothing.
  for (std::size_t k = 1; k < points.size(); ++k)
    canvas_.ThickLine(points[k - 1].X, points[k - 1].Y, points[k].X, points[k].Y, thickness, ArgbOf(colour));
}

}  // namespace wingabout::wayland
